/*
 * Builds the settings content and keeps the sidebar, the search field and the detail area in step.
 * Row clicks, search edits, section requests and configuration changes act on a few state fields:
 * the selected section, the query, the captured shortcut and the list of visible sections.
 * rebuildBase compares the first three with what the detail area holds and replaces the pane only
 * when it no longer fits. Search outranks the section: while one is active, a new selection
 * changes the marked row and the title but leaves the results up. endSearch changes state alone,
 * so its callers follow it with rebuildBase.
 */
#include "Halden/Settings/SettingsView.h"

#include "Halden/Settings/SearchFieldView.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/SettingsPanes.h"
#include "Halden/Settings/SettingsSearchResultsPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The sidebar column on the window background.
class SidebarPanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QNColors::bg(this));
    }
};

} // namespace

SettingsView::SettingsView(ConfigManager& configManager, std::optional<SettingsSection> selectedSection, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_highlightState(new SettingsHighlightState(this)),
      m_pageNavigation(new QNSettingsPageNavigation(this)),
      m_selectedSection(selectedSection.value_or(SettingsSection::general)) {
    setMinimumSize(650, 450);
    SettingsHighlightState::install(this, m_highlightState);
    QNSettingsPageNavigation::install(this, m_pageNavigation);

    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto* sidebar = new SidebarPanel;
    sidebar->setFixedWidth(SidebarList::panelWidth);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(8, 10, 8, 8);
    sidebarLayout->setSpacing(8);
    m_searchField = new SearchFieldView;
    sidebarLayout->addWidget(m_searchField);
    auto* scroll = m_sidebarScroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus); // the rows take the focus and the keys, and scroll it to the row
    HaldenScrollInjector::configure(scroll);
    m_sidebarColumn = new SidebarList;
    m_sidebarColumn->setAutoFillBackground(false);
    m_sidebarLayout = new QVBoxLayout(m_sidebarColumn);
    // The slim scroller lies over the column: the rows end before it.
    m_sidebarLayout->setContentsMargins(0, 0, HaldenScroller::extent, 0);
    m_sidebarLayout->setSpacing(2);
    // The column already has its layout here; a scroll area does not show a widget whose layout is
    // added afterwards.
    scroll->setWidget(m_sidebarColumn);
    haldenScrollStyle(scroll);
    sidebarLayout->addWidget(scroll, 1);
    split->addWidget(sidebar);

    m_host = new QNPageStackHost(m_pageNavigation);
    split->addWidget(m_host, 1);

    connect(m_searchField, &SearchFieldView::queryEdited, this, &SettingsView::setSearchQuery);
    connect(m_searchField, &SearchFieldView::shortcutEdited, this, &SettingsView::setSearchShortcut);
    connect(&m_configManager, &ConfigManager::configChanged, this, &SettingsView::onConfigChanged);
    NotificationCenter::shared().observe(Notifications::settingsSectionRequested, this,
                                         [this](const QVariantMap& info) { handleSectionRequest(info.value(QStringLiteral("object"))); });

    // Stored first because rebuildSidebar reads m_lastVisible, not the configuration.
    m_lastVisible = visibleSections();
    rebuildSidebar();
    rebuildBase();
}

QList<SettingsSection> SettingsView::visibleSections() const {
    return SettingsSections::visibleSections(m_configManager.config());
}

bool SettingsView::isSearchActive() const {
    return !SettingsSearchIndex::trimmedQuery(m_searchQuery).isEmpty() || m_shortcutKeyCode.has_value();
}

// Returns early if the section is already selected, so a caller that has just ended a search must
// call rebuildBase itself. Otherwise pushed pages are dismissed, as they belong to the section
// being left.
void SettingsView::setSelectedSection(SettingsSection section) {
    if (section == m_selectedSection) return;
    m_selectedSection = section;
    m_pageNavigation->dismissAll();
    for (SidebarRow* row : sidebarRows()) row->setSelected(row->section() == section);
    revealSelectedRow();
    if (!isSearchActive()) rebuildBase();
    // rebuildBase sets the title too, but it is skipped during a search.
    m_host->setSectionTitle(SettingsSections::title(section));
}

void SettingsView::setSearchQuery(const QString& query) {
    if (query == m_searchQuery) return;
    // Read before the query changes, to tell the start of a search from further typing: with no
    // shortcut captured, going from "" to "a" dismisses the pushed pages, going from "a" to "ab"
    // does not.
    const bool wasActive = isSearchActive();
    m_searchQuery = query;
    m_searchField->setQuery(query);
    if (!wasActive && isSearchActive()) m_pageNavigation->dismissAll();
    rebuildBase();
}

void SettingsView::setSearchShortcut(std::optional<quint16> keyCode, ModifierSet modifiers) {
    const bool wasActive = isSearchActive();
    m_shortcutKeyCode = keyCode;
    // Modifiers count only together with a key; without one they are dropped, so no half-filled
    // shortcut is kept.
    m_shortcutModifiers = keyCode ? modifiers : ModifierSet();
    // The field is written only when it differs, so a shortcut it has just reported is not set on
    // it again.
    if (m_searchField->shortcutKeyCode() != m_shortcutKeyCode || m_searchField->shortcutModifiers() != m_shortcutModifiers)
        m_searchField->setShortcut(m_shortcutKeyCode, m_shortcutModifiers);
    if (!wasActive && isSearchActive()) m_pageNavigation->dismissAll();
    rebuildBase();
}

// Clears both kinds of search in the state and in the field, but leaves the results pane in place
// until rebuildBase runs.
void SettingsView::endSearch() {
    m_searchQuery.clear();
    m_searchField->setQuery({});
    m_shortcutKeyCode.reset();
    m_shortcutModifiers = {};
    m_searchField->setShortcut(std::nullopt, {});
}

// The search ends first so that setSelectedSection sees none and builds the section's pane. The
// rebuildBase after it covers the case where the section was already selected and
// setSelectedSection returned early; otherwise it finds the right pane and does nothing.
void SettingsView::navigate(SettingsSection section, const std::optional<QString>& highlightId) {
    endSearch();
    setSelectedSection(section);
    rebuildBase();
    if (!highlightId) return;
    QPointer<SettingsHighlightState> state = m_highlightState;
    const QString id = *highlightId;
    // The id is captured by value because the caller's reference need not last until the timer
    // fires. Tied to this view, the timer is dropped if the view is destroyed first.
    QTimer::singleShot(navigateHighlightDelayMs, this, [state, id] {
        if (state) state->highlight(id);
    });
}

void SettingsView::handleSectionRequest(const QVariant& object) {
    if (object.typeId() != QMetaType::QString) return;
    const auto section = SettingsSections::fromRawValue(object.toString());
    // Checked before anything changes, so an unknown or unlisted section leaves a running search
    // as it was.
    if (!section || !visibleSections().contains(*section)) return;
    endSearch();
    setSelectedSection(*section);
    rebuildBase();
}

void SettingsView::onConfigChanged() {
    const QList<SettingsSection> visible = visibleSections();
    // Most settings do not affect the list; the rows, and with them the keyboard focus, are
    // replaced only when it differs.
    if (visible == m_lastVisible) return;
    m_lastVisible = visible;
    rebuildSidebar();
    // Runs after the rebuild so that the selection is marked on the new rows.
    if (!visible.contains(m_selectedSection)) setSelectedSection(SettingsSection::integrationStore);
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A reveal asked for while the view was hidden did nothing, so it is asked for again here.
    revealSelectedRow();
}

void SettingsView::revealSelectedRow() {
    // The column settles its geometry after the current event: look then.
    QPointer<SettingsView> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible()) return;
        for (SidebarRow* row : self->sidebarRows())
            if (row->isSelected()) self->m_sidebarScroll->ensureWidgetVisible(row, 0, 8);
    });
}

QList<SidebarRow*> SettingsView::sidebarRows() const { return m_sidebarColumn->rows(); }

void SettingsView::rebuildSidebar() {
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The widget leaves the column at once, while deleteLater keeps it alive until control returns
    // to the event loop, in case one of its own signals led here.
    while (QLayoutItem* item = m_sidebarLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const QList<SettingsSection> visible = m_lastVisible;
    for (SettingsSidebarGroup group : SettingsSidebarGroups::allCases()) {
        QList<SettingsSection> listed;
        // Rows follow the group's own order; the visible list only filters. A group with nothing
        // left gets neither header nor gap.
        for (SettingsSection s : SettingsSidebarGroups::sections(group))
            if (visible.contains(s)) listed << s;
        if (listed.isEmpty()) continue;
        m_sidebarLayout->addWidget(new SidebarGroupHeader(SettingsSidebarGroups::header(group)));
        for (SettingsSection s : listed) {
            auto* row = new SidebarRow(s, m_sidebarColumn);
            row->setSelected(s == m_selectedSection);
            // A click always shows the section's pane, leaving any search.
            connect(row, &QAbstractButton::clicked, this, [this, s] {
                endSearch();
                setSelectedSection(s);
                // Needed when the clicked row was already selected: setSelectedSection then
                // returns early and the results would stay up.
                rebuildBase();
            });
            m_sidebarLayout->addWidget(row);
        }
    }
    // Takes the spare height, keeping the rows together at the top.
    m_sidebarLayout->addStretch(1);
}

// Makes the detail area match the state. m_baseShowsSearch and m_baseSection record what it holds,
// so repeated calls are cheap and an unchanged pane is kept.
void SettingsView::rebuildBase() {
    const bool search = isSearchActive();
    // Further typing updates the results pane in place instead of building a new one for each key.
    if (search && m_baseShowsSearch) {
        if (auto* results = qobject_cast<SettingsSearchResultsPane*>(m_host->pane()))
            results->setSearch(m_searchQuery, m_shortcutKeyCode, m_shortcutModifiers);
        return;
    }
    // The pane check matters on the first call: the recorded section starts as general, which
    // would otherwise pass for already shown when general is selected.
    if (!search && !m_baseShowsSearch && m_host->pane() && m_baseSection == m_selectedSection) return;
    m_baseShowsSearch = search;
    m_baseSection = m_selectedSection;
    m_host->setSectionTitle(SettingsSections::title(m_selectedSection));
    if (search) {
        auto* results = new SettingsSearchResultsPane(
            m_configManager, [this](SettingsSection s, const std::optional<QString>& id) { navigate(s, id); });
        // Filled before it goes into the host, so it does not appear empty first.
        results->setSearch(m_searchQuery, m_shortcutKeyCode, m_shortcutModifiers);
        m_host->setPane(results);
        return;
    }
    // The callback lets a pane switch to another section; outside a search that replaces the very
    // pane that called it.
    QWidget* pane = SettingsPanes::detailPane(m_selectedSection,
                                              {m_configManager, [this](SettingsSection s) { setSelectedSection(s); }});
    // A section without a pane shows an empty detail area.
    if (!pane) pane = new QWidget;
    pane->setObjectName(QStringLiteral("settingsDetailPane.") + SettingsSections::rawValue(m_selectedSection));
    m_host->setPane(pane);
}

QWidget* SettingsView::currentPane() const { return m_host->pane(); }
