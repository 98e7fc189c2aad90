#pragma once

#include "Halden/Settings/SettingsSearchIndex.h"

#include <QWidget>

#include <functional>

class ConfigManager;
class QNSettingsCard;
class SettingsSearchResultsList;

// The detail area while a search is active: matching rows grouped by section; clicking one navigates to it.
// The pane is built once; a keystroke only hands the list its new rows.
class SettingsSearchResultsPane : public QWidget {
    Q_OBJECT
public:
    using Navigate = std::function<void(SettingsSection, const std::optional<QString>&)>;

    SettingsSearchResultsPane(ConfigManager& configManager, Navigate onNavigate, QWidget* parent = nullptr);

    // The current search; the pane re-evaluates on every change and on every configuration change.
    void setSearch(const QString& query, std::optional<quint16> keyCode, ModifierSet modifiers);
    const QList<std::pair<SettingsSection, QList<SettingsSearchResult>>>& groupedResults() const { return m_groups; }
    // What a click on the row does.
    void activate(const SettingsSearchResult& row);
    SettingsSearchResultsList* list() const { return m_list; }
    // The "No Results" card, shown while nothing matches.
    QWidget* noResultsCard() const;

private:
    void rebuild();

    ConfigManager& m_configManager;
    Navigate m_onNavigate;
    QString m_query;
    std::optional<quint16> m_keyCode;
    ModifierSet m_modifiers;
    QList<std::pair<SettingsSection, QList<SettingsSearchResult>>> m_groups;
    QNSettingsCard* m_noResults;
    SettingsSearchResultsList* m_list;
};
