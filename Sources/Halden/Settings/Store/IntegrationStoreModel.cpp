/*
 * Serves the integration store from two sources: the fixed catalogue of descriptors and the
 * enabled flags in the configuration. Every listing starts from offeredDescriptors(); the filter
 * then narrows it by the public category and query, while the counts ignore both. Installed state
 * is not kept here but read from the configuration on each call, so a change made elsewhere shows
 * at the next query. Changes go back through updateConfig, and navigation goes through a callback
 * that may be empty.
 */
#include "Halden/Settings/Store/IntegrationStoreModel.h"

#include "Halden/Settings/Keyboard/KeyboardPane.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "HaldenCore/Config/ConfigManager.h"

#include <QHash>

IntegrationStoreModel::IntegrationStoreModel(ConfigManager& configManager, KanataRuntime& kanata, Navigate onNavigateToSettings)
    : m_config(configManager), m_kanata(kanata), m_navigate(std::move(onNavigateToSettings)) {}

QList<IntegrationDescriptor> IntegrationStoreModel::offeredDescriptors() {
    QList<IntegrationDescriptor> offered;
    for (const IntegrationDescriptor& d : HaldenConfig::integrations())
        if (SettingsSections::isOfferedHere(d.id)) offered << d;
    return offered;
}

QList<IntegrationDescriptor> IntegrationStoreModel::filteredDescriptors() const {
    return filtered(offeredDescriptors(), selectedCategory, searchQuery);
}

QList<IntegrationDescriptor> IntegrationStoreModel::filtered(const QList<IntegrationDescriptor>& catalogue,
                                                             std::optional<IntegrationCategory> category, const QString& query) {
    // Lower-cased, not trimmed: one space matches every description.
    const QString needle = query.toLower();
    QList<IntegrationDescriptor> kept;
    for (const IntegrationDescriptor& d : catalogue) {
        // An unset category skips this test, so the "All" choice drops nothing here.
        if (category && d.category != *category) continue;
        // One hit in the name, the description or the category's raw value is enough: "Git"
        // becomes "git" and keeps an entry named "GitHub".
        if (!needle.isEmpty() && !d.name.toLower().contains(needle) && !d.description.toLower().contains(needle) &&
            !Json::rawValue(d.category).toLower().contains(needle))
            continue;
        kept << d;
    }
    return kept;
}

int IntegrationStoreModel::installedCount() const {
    const HaldenConfig config = m_config.config();
    int count = 0;
    // Each enabled entry adds 1. Going through the offered list keeps the count from exceeding
    // catalogueSize(), even when an entry not offered here is enabled.
    for (const IntegrationDescriptor& d : offeredDescriptors()) count += config.isIntegrationEnabled(d.id);
    return count;
}

int IntegrationStoreModel::catalogueSize() { return int(offeredDescriptors().size()); }

QString IntegrationStoreModel::countLine() const {
    return QStringLiteral("%1 of %2 integrations installed.").arg(installedCount()).arg(catalogueSize());
}

bool IntegrationStoreModel::isInstalled(const IntegrationDescriptor& descriptor) const {
    return m_config.config().isIntegrationEnabled(descriptor.id);
}

void IntegrationStoreModel::toggleInstall(const IntegrationDescriptor& descriptor) {
    // Read before the update, because the test below needs the state from before the flip.
    const bool wasEnabled = isInstalled(descriptor);
    m_config.updateConfig([&](HaldenConfig& c) { c.setIntegrationEnabled(descriptor.id, !wasEnabled); });
    // The runtime ignores a start while it is busy with another keyboard task.
    if (!wasEnabled && descriptor.id == KeyboardIntegrationConfig::descriptor().id) {
        m_kanata.setUpKeyboard();
        if (m_navigate) m_navigate(SettingsSections::keyboard);
    }
}

void IntegrationStoreModel::configure(const IntegrationDescriptor& descriptor) {
    const std::optional<SettingsSection> section = settingsSection(descriptor.id);
    if (section && m_navigate) m_navigate(*section);
}

std::optional<SettingsSection> IntegrationStoreModel::settingsSection(const QString& integrationId) {
    // An empty id never matches, even if a section without an integration reports an empty one.
    for (const SettingsSection section : SettingsSections::allCases())
        if (!integrationId.isEmpty() && SettingsSections::integrationId(section) == integrationId) return section;
    return std::nullopt;
}
