/*
 * Keeps the current search and shows its matches, or a "No Results" card when there are none. A
 * changed search or configuration leads to rebuild(), which queries the index afresh and hands the
 * groups to the list; an activated row travels back through activate() to the navigation callback.
 */
#include "Halden/Settings/SettingsSearchResultsPane.h"

#include "Halden/Settings/SettingsSearchResultsList.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QVBoxLayout>

SettingsSearchResultsPane::SettingsSearchResultsPane(ConfigManager& configManager, Navigate onNavigate, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_onNavigate(std::move(onNavigate)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Search Results"));
    m_noResults = new QNSettingsCard;
    m_noResults->addWidget(new QNSettingsRow(QStringLiteral("magnifyingglass"), QNColors::textMuted,
                                             QStringLiteral("No Results"), QStringLiteral("No settings match your search.")));
    pane->addContent(m_noResults);
    m_list = new SettingsSearchResultsList([this](const SettingsSearchResult& row) { activate(row); });
    pane->addContent(m_list);
    // The stretch takes up spare height, so a short result list stays at the top.
    pane->contentLayout()->addStretch(1);
    layout->addWidget(pane);
    connect(&m_configManager, &ConfigManager::configChanged, this, [this] { rebuild(); });
    // Must come after both m_noResults and m_list are created, because rebuild() uses them.
    rebuild();
}

void SettingsSearchResultsPane::setSearch(const QString& query, std::optional<quint16> keyCode, ModifierSet modifiers) {
    // An unchanged search skips the query; configuration changes call rebuild() directly and so
    // are not held back here.
    if (query == m_query && keyCode == m_keyCode && modifiers == m_modifiers) return;
    m_query = query;
    m_keyCode = keyCode;
    m_modifiers = modifiers;
    rebuild();
}

void SettingsSearchResultsPane::activate(const SettingsSearchResult& row) {
    // Rows with their own shortcut carry a highlight target, and so does "Shortcut Profiles": the explorer
    // brings its card to the top.
    const bool marks = row.rawKeyCode || row.id == QLatin1String("shortcuts.profiles");
    // Other rows, including a numbered family with only member combinations, pass no target: their
    // section opens without a highlight.
    if (m_onNavigate) m_onNavigate(row.section, marks ? std::optional<QString>(row.id) : std::nullopt);
}

QWidget* SettingsSearchResultsPane::noResultsCard() const { return m_noResults; }

void SettingsSearchResultsPane::rebuild() {
    m_groups = SettingsSearchIndex::groupedResults(m_query, m_keyCode, m_modifiers, m_configManager.config(),
                                                  m_configManager.shortcutOverrides());
    // Exactly one of card and list is shown. The list receives empty groups too, which clears its
    // old rows.
    m_noResults->setVisible(m_groups.isEmpty());
    m_list->setVisible(!m_groups.isEmpty());
    m_list->setGroups(m_groups);
}
