#pragma once

#include "Halden/Settings/SettingsSection.h"
#include "Halden/Settings/SettingsSidebar.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class ConfigManager;
class QNPageStackHost;
class QNSettingsPageNavigation;
class QScrollArea;
class QVBoxLayout;
class SearchFieldView;
class SettingsHighlightState;

// The settings window's content: the sidebar (search field and grouped sections) and the detail area (the
// selected section's pane or the search results, under the page stack panes push onto). It follows
// "com.quorlin.settingsSectionRequested" while it lives.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int navigateHighlightDelayMs = 150;

    SettingsView(ConfigManager& configManager, std::optional<SettingsSection> selectedSection = std::nullopt,
                 QWidget* parent = nullptr);

    SettingsSection selectedSection() const { return m_selectedSection; }
    void setSelectedSection(SettingsSection section);

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    std::optional<quint16> shortcutKeyCode() const { return m_shortcutKeyCode; }
    ModifierSet shortcutModifiers() const { return m_shortcutModifiers; }
    void setSearchShortcut(std::optional<quint16> keyCode, ModifierSet modifiers);
    // The trimmed query is not empty, or a key combination is captured.
    bool isSearchActive() const;

    // The sections the sidebar lists, in case order, read from the configuration now.
    QList<SettingsSection> visibleSections() const;

    // What a chosen search result does: end the search, select the section, mark the row 0.15 s later.
    void navigate(SettingsSection section, const std::optional<QString>& highlightId);
    // A section request's object: obeyed when it is a text naming a listed section, else ignored.
    void handleSectionRequest(const QVariant& object);

    SettingsHighlightState* highlightState() const { return m_highlightState; }
    QNSettingsPageNavigation* pageNavigation() const { return m_pageNavigation; }
    QNPageStackHost* pageStackHost() const { return m_host; }
    // The base layer: the selected section's pane (an empty area where none exists) or the search results.
    QWidget* currentPane() const;
    QList<SidebarRow*> sidebarRows() const;
    QScrollArea* sidebarScrollArea() const { return m_sidebarScroll; }
    SearchFieldView* searchField() const { return m_searchField; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Scrolls the sidebar so that the selected section's row is in view (once the sidebar is laid out).
    void revealSelectedRow();
    void rebuildSidebar();
    void rebuildBase();
    void endSearch();
    void onConfigChanged();

    ConfigManager& m_configManager;
    SettingsHighlightState* m_highlightState;
    QNSettingsPageNavigation* m_pageNavigation;
    SettingsSection m_selectedSection;
    QString m_searchQuery;
    std::optional<quint16> m_shortcutKeyCode;
    ModifierSet m_shortcutModifiers;
    QList<SettingsSection> m_lastVisible;
    bool m_baseShowsSearch = false;
    SettingsSection m_baseSection = SettingsSection::general;

    SearchFieldView* m_searchField = nullptr;
    QScrollArea* m_sidebarScroll = nullptr;
    SidebarList* m_sidebarColumn = nullptr;
    QVBoxLayout* m_sidebarLayout = nullptr;
    QNPageStackHost* m_host = nullptr;
};
