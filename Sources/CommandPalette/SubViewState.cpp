// The views over the search: the folder scope, Open With and the modes' own views.
#include "CommandPalette/PaletteViewModel.h"

#include "CommandPalette/PaletteSubView.h"

// Goes one level deeper: the current scope, if there is one, is pushed so that exitFolderScope can
// return to it. Drilling into A, then B, then C leaves C as the scope with A and B on the stack.
void PaletteViewModel::drillIntoFolder(const QString& path) {
    if (m_folderScopePath) m_folderScopeStack.append(*m_folderScopePath);
    m_folderScopePath = path;
    m_folderScopeQuery.clear();
    setActiveFilterMode(FilterMode::file());
    setSearchText(QString());
    ++textFieldRevision;
    ++focusTrigger;
    loadFolderContents();
}

// Undoes one drill, not all of them: with C open over A and B it returns to B and loads its
// contents again. The scope itself is cleared only when the stack is empty.
void PaletteViewModel::exitFolderScope() {
    if (!m_folderScopeStack.isEmpty()) {
        m_folderScopePath = m_folderScopeStack.takeLast();
        m_folderScopeQuery.clear();
        setActiveFilterMode(FilterMode::file());
        setSearchText(QString());
        loadFolderContents();
        return;
    }
    m_folderScopePath.reset();
    m_folderScopeQuery.clear();
    setActiveFilterMode(FilterMode::file());
    setSearchText(QString());
}

void PaletteViewModel::enterOpenWith(const QString& path) {
    m_openWithFilePath = path;
    openWithSearch.clear();
    openWithSelectedIndex = 0;
    // The full list is kept here and filteredOpenWithApps() narrows it on each call; without
    // fileActions it is empty.
    m_openWithApps = fileActions ? fileActions->compatibleApps(path) : QList<PaletteFileActions::App>{};
    Q_EMIT changed();
}

void PaletteViewModel::exitOpenWith() {
    m_openWithFilePath.reset();
    openWithSearch.clear();
    m_openWithApps.clear();
    openWithSelectedIndex = 0;
    Q_EMIT changed();
}

QList<PaletteFileActions::App> PaletteViewModel::filteredOpenWithApps() const {
    if (openWithSearch.isEmpty()) return m_openWithApps;
    QList<PaletteFileActions::App> out;
    for (const auto& app : m_openWithApps)
        if (app.name.contains(openWithSearch, Qt::CaseInsensitive)) out.append(app);
    return out;
}

void PaletteViewModel::openSubView(std::shared_ptr<PaletteSubView> view) {
    if (!view) return;
    // Asked before the view is moved into the stack, and stored beside it, so closeSubView can
    // list these rows again without asking the view.
    auto rows = view->rows();
    if (rows) {
        m_selectedIndex = 0;
        m_results = *rows;
    }
    m_subViews.push_back({std::move(view), std::move(rows)});
    ++m_subViewRevision;
    Q_EMIT changed();
}

void PaletteViewModel::closeSubView() {
    if (m_subViews.empty()) return;
    // Read before the pop destroys the entry. openSubView left m_results alone for a view without
    // rows, so closing one has nothing to restore.
    const bool listedRows = m_subViews.back().rows.has_value();
    m_subViews.pop_back();
    ++m_subViewRevision;
    if (!listedRows) return Q_EMIT changed();
    for (auto below = m_subViews.rbegin(); below != m_subViews.rend(); ++below) {
        if (!below->rows) continue;
        m_selectedIndex = 0;
        m_results = *below->rows;
        return Q_EMIT changed();
    }
    updateResults();
}

PaletteSubView* PaletteViewModel::subView() const { return m_subViews.empty() ? nullptr : m_subViews.back().view.get(); }

bool PaletteViewModel::subViewListsRows() const { return !m_subViews.empty() && m_subViews.back().rows.has_value(); }

// Providers are asked in the order of m_modeProviders, and the first to accept the row ends the
// loop.
bool PaletteViewModel::modeTakesRun(const CommandItem& row) {
    for (const auto& [mode, provider] : m_modeProviders)
        if (provider->runRow(*this, row)) return true;
    return false;
}
