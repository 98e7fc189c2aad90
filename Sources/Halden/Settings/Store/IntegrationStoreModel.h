#pragma once

#include "Halden/Settings/SettingsSection.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ConfigManager;
class KanataRuntime;

// The integration store's state and actions: the chosen category and search text, the cards they leave, the
// installed count, installing and disabling (only the integration's enabled flag), and the way to each section.
class IntegrationStoreModel {
public:
    using Navigate = std::function<void(SettingsSection)>;

    IntegrationStoreModel(ConfigManager& configManager, KanataRuntime& kanata, Navigate onNavigateToSettings);

    // None stands for "All".
    std::optional<IntegrationCategory> selectedCategory;
    QString searchQuery;

    // The catalogue entries this system can run, in catalogue order.
    static QList<IntegrationDescriptor> offeredDescriptors();
    // The offered entries the category and the search leave, in catalogue order.
    QList<IntegrationDescriptor> filteredDescriptors() const;
    static QList<IntegrationDescriptor> filtered(const QList<IntegrationDescriptor>& catalogue,
                                                 std::optional<IntegrationCategory> category, const QString& query);
    // Installed entries of the offered catalogue, whatever the filter.
    int installedCount() const;
    static int catalogueSize();
    // "3 of 17 integrations installed."
    QString countLine() const;
    bool isInstalled(const IntegrationDescriptor& descriptor) const;

    // Flips the integration's enabled flag. Switching the keyboard on also starts its set-up and opens its section.
    void toggleInstall(const IntegrationDescriptor& descriptor);
    // Opens the integration's section, when it has one.
    void configure(const IntegrationDescriptor& descriptor);
    static std::optional<SettingsSection> settingsSection(const QString& integrationId);

private:
    ConfigManager& m_config;
    KanataRuntime& m_kanata;
    Navigate m_navigate;
};
