/*
 * Holds the palette's state and turns typed text into result rows. Text comes in through
 * handleSearchInput(), which may switch the mode, then setSearchText() and updateResults(), which
 * pick a builder for the mode and emit changed() for the views to redraw. Work that finishes
 * later, such as chat answers, conversions and searches, is kept apart from newer state by
 * counters: starting or leaving something moves the counter, and an answer carrying an older
 * number is dropped. History is read and written through PaletteFiles and merged back on the
 * application's thread. reset() brings everything back to the empty query and skips the costly
 * part when nothing has changed since the last reset.
 */
#include "CommandPalette/PaletteViewModel.h"

#include <QtConcurrent/QtConcurrentRun>

#include "CommandPalette/PaletteFiles.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Notifications.h"
#include "Platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

AIChatMessage::AIChatMessage(const QString& role_, const QString& content_)
    : id(QUuid::createUuid().toString(QUuid::WithoutBraces)), role(role_), content(content_) {}

// --- construction ---------------------------------------------------------------------------------------------------

PaletteViewModel::PaletteViewModel(QObject* parent)
    : PaletteViewModel([] { return ConfigManager::shared().config(); }, std::make_unique<FrecencyTracker>(),
                       standardHistoryPath(), parent) {
    // The injected-source constructor reads its source once and has no such observer, so there a
    // later change needs a call of refreshConfig().
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { refreshConfig(); });
}

PaletteViewModel::PaletteViewModel(ConfigSource config, std::unique_ptr<FrecencyTracker> tracker,
                                   const QString& historyPath, QObject* parent)
    : QObject(parent), m_configSource(std::move(config)), m_frecency(std::move(tracker)), m_historyPath(historyPath) {
    // A null tracker is replaced by one without a path, so the rest of the class can use
    // m_frecency without a check.
    if (!m_frecency) m_frecency = std::make_unique<FrecencyTracker>(QString(), nullptr);
    // Connected before anyone outside can connect, so the count has already moved when other
    // listeners run. reset() relies on it to notice changes made while its own signal is being
    // handled.
    connect(this, &PaletteViewModel::changed, this, [this] { ++m_changes; });
    connect(m_frecency.get(), &FrecencyTracker::loaded, this, [this] { forgetFrecencies(); });
    refreshConfig();
    for (QTimer* t : {&m_fileSearchDebounce, &m_autoDeepSearchFallback, &m_pendingWindowCommand}) t->setSingleShot(true);
    m_fileSearchDebounce.setInterval(fileSearchDelayMs);
    m_autoDeepSearchFallback.setInterval(autoDeepSearchDelayMs);
    connect(&m_fileSearchDebounce, &QTimer::timeout, this, [this] { if (m_fileSearchWork) m_fileSearchWork(); });
    connect(&m_autoDeepSearchFallback, &QTimer::timeout, this, [this] { if (m_autoDeepWork) m_autoDeepWork(); });
    connect(&m_pendingWindowCommand, &QTimer::timeout, this, [this] {
        // The slot is emptied before the work runs, so work that schedules another command does
        // not have it wiped afterwards.
        if (auto work = std::exchange(m_pendingWindowWork, nullptr)) work();
    });
    loadHistory();
}

PaletteViewModel::~PaletteViewModel() = default;

QString PaletteViewModel::standardHistoryPath() { return AppPaths::file(QStringLiteral("palette-history.json")); }

void PaletteViewModel::refreshConfig() {
    if (m_configSource) m_config = m_configSource();
}

void PaletteViewModel::setFileSearch(std::shared_ptr<PaletteFileSearch> fileSearch) {
    m_fileSearch = std::move(fileSearch);
    if (!m_fileSearch) return;
    // The file search is shared and may outlive the model, so the callback holds a guarded pointer
    // instead of `this`.
    QPointer<PaletteViewModel> self = this;
    m_fileSearch->setOnResults([self](QList<CommandItem> items) { if (self) self->onFileSearchResults(items); });
}

void PaletteViewModel::installModeProvider(std::shared_ptr<PaletteModeProvider> provider) {
    if (!provider) return;
    // A second provider for the same mode replaces the first in the map.
    const FilterMode mode = provider->mode();
    m_modeProviders[mode] = std::move(provider);
}

// The pointer is borrowed from the map, which shares ownership; null means that no provider is
// installed for the mode.
PaletteModeProvider* PaletteViewModel::modeProvider(FilterMode mode) const {
    const auto it = m_modeProviders.find(mode);
    return it == m_modeProviders.end() ? nullptr : it->second.get();
}

QList<PaletteModeProvider*> PaletteViewModel::modeProviders() const {
    QList<PaletteModeProvider*> providers;
    for (const auto& [mode, provider] : m_modeProviders) providers.append(provider.get());
    return providers;
}

// --- derived state --------------------------------------------------------------------------------------------------

QString PaletteViewModel::queryText() const {
    // The leading brace stays in m_searchText as the mark of explorer mode and is cut off here, so
    // the searches do not see it.
    if (isFuzzyExplorerMode()) return m_searchText.mid(1);
    return m_searchText;
}

bool PaletteViewModel::isFuzzyExplorerMode() const {
    return m_config.general.enableFuzzyExplorer && m_searchText.startsWith(QLatin1Char('{'));
}

bool PaletteViewModel::hasOpenSubView() const {
    return m_isAIChatMode || m_openWithFilePath || !m_subViews.empty();
}

std::optional<CommandItem> PaletteViewModel::selectedItem() const {
    // The index can be 0 while there are no results, so the bounds have to be checked here.
    if (m_selectedIndex < 0 || m_selectedIndex >= m_results.size()) return std::nullopt;
    return m_results[m_selectedIndex];
}

QList<CommandItem> PaletteViewModel::allSelectedItems() const {
    // The set has no order, so the indices are sorted to return the items as they stand in the
    // list; indices beyond the results are left out.
    QList<int> indices = m_multiSelectedIndices.values();
    std::sort(indices.begin(), indices.end());
    QList<CommandItem> items;
    for (int i : indices)
        if (i >= 0 && i < m_results.size()) items.append(m_results[i]);
    return items;
}

QString PaletteViewModel::folderScopeBreadcrumb() const {
    if (!m_folderScopePath) return {};
    const QString home = QDir::homePath();
    if (m_folderScopePath->startsWith(home)) return QStringLiteral("~") + m_folderScopePath->mid(home.size());
    return *m_folderScopePath;
}

// --- typed input ----------------------------------------------------------------------------------------------------

void PaletteViewModel::setSearchText(const QString& text) {
    m_searchText = text;
    updateResults();
}

void PaletteViewModel::setActiveFilterMode(std::optional<FilterMode> mode) {
    if (m_activeFilterMode != mode) m_activeFilterMode = mode;
}

// Looks for a mode's trigger at the start of the text. Character triggers are tried before word
// triggers, and within each group the first match wins. Once a mode is active the text is taken as
// it is, so a trigger typed inside a mode is plain text.
void PaletteViewModel::handleSearchInput(const QString& text) {
    if (m_activeFilterMode) return setSearchText(text);
    const SearchConfig& search = m_config.search;
    const bool explorer = m_config.general.enableFuzzyExplorer && text.startsWith(QLatin1Char('{'));
    const QString work = explorer ? text.mid(1) : text;

    std::optional<FilterMode> matched;
    QString rest;
    for (FilterMode mode : FilterModes::characterTriggered()) {
        const QString trigger = FilterModes::trigger(mode, search);
        if (!trigger.isEmpty() && work.startsWith(trigger)) {
            matched = mode;
            rest = work.mid(trigger.size());
            break;
        }
    }
    if (!matched) {
        const QString lowered = work.toLower();
        for (FilterMode mode : FilterModes::wordTriggered()) {
            if (!FilterModes::triggerIsOpen(mode, m_config)) continue;
            const QString trigger = FilterModes::trigger(mode, search).trimmed().toLower();
            // A word trigger counts only with a space behind it and in any case: with the trigger
            // "gh", "GH abc" opens the mode with "abc", while "ghost" stays a plain query.
            if (!trigger.isEmpty() && lowered.startsWith(trigger + QLatin1Char(' '))) {
                matched = mode;
                rest = work.mid(trigger.size() + 1);
                break;
            }
        }
    }
    if (!matched) return setSearchText(text);
    // The mode has to be set before the text, because setSearchText() builds the results at once
    // and reads the mode. In explorer mode the brace goes back in front of the rest; without it
    // the trigger would also end explorer mode.
    setActiveFilterMode(matched);
    setSearchText(explorer ? QStringLiteral("{") + rest : rest);
    // The text now lacks the trigger that was typed, and the revision records that the model
    // changed it. setSearchText() emitted before these two counters moved, hence the second
    // signal.
    ++textFieldRevision;
    ++focusTrigger;
    Q_EMIT changed();
}

std::pair<bool, QString> PaletteViewModel::parseDeepFileSearchQuery(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {false, QString()};
    // The double mark is tested first, since the single test would match it too and leave one mark
    // in the query. "!! notes" and "!notes" both give true with "notes", and plain "notes" gives
    // false.
    if (trimmed.startsWith(QLatin1String("!!"))) return {true, trimmed.mid(2).trimmed()};
    if (trimmed.startsWith(QLatin1Char('!'))) return {true, trimmed.mid(1).trimmed()};
    return {false, trimmed};
}

namespace {
// Trim, take the first word lower-cased; the rest after the first space, trimmed.
std::pair<QString, QString> firstWord(const QString& text) {
    const QString trimmed = text.trimmed();
    // Splits at the first space: "PDF  yearly report" gives "pdf" and "yearly report". A single
    // word gives an empty rest.
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    if (space < 0) return {trimmed.toLower(), QString()};
    return {trimmed.left(space).toLower(), trimmed.mid(space + 1).trimmed()};
}
} // namespace

// On a match the alias is stripped from the query; without one the whole trimmed text is the
// query, first word included. The clipboard and web parsers below follow the same contract.
std::pair<std::optional<CustomFileTypeFilter>, QString> PaletteViewModel::parseFileFilter(const QString& text) const {
    const auto [word, rest] = firstWord(text);
    for (const CustomFileTypeFilter& f : m_config.finder.fileTypeFilters)
        if (f.alias.toLower() == word) return {f, rest};
    return {std::nullopt, text.trimmed()};
}

std::pair<std::optional<ClipboardTypeFilter>, QString> PaletteViewModel::parseClipboardFilter(const QString& text) const {
    const auto [word, rest] = firstWord(text);
    if (auto f = ClipboardTypeFilters::fromRawValue(word)) return {f, rest};
    return {std::nullopt, text.trimmed()};
}

std::pair<std::optional<WebSearchSite>, QString> PaletteViewModel::parseWebSiteFilter(const QString& text) const {
    const auto [word, rest] = firstWord(text);
    for (const WebSearchSite& s : m_config.webSearch.sites)
        if (s.trigger.toLower() == word) return {s, rest};
    return {std::nullopt, text.trimmed()};
}

// --- the dispatcher -------------------------------------------------------------------------------------------------

void PaletteViewModel::applySelectionKey() {
    // The control character keeps the mode's key and the text apart, so that two different pairs
    // cannot run together into one key. Text that normalises to the same string keeps the key, and
    // with it the selected row; this also lets the selection survive when new items arrive for an
    // unchanged query.
    const QString key = (m_activeFilterMode ? FilterModes::key(*m_activeFilterMode) : QString()) + QChar(0x0001) +
                        FuzzyMatcher::normalised(m_searchText);
    if (m_selectionQuery == key) return;
    m_selectionQuery = key;
    m_userMovedSelection = false;
    m_selectedIndex = 0;
}

void PaletteViewModel::cancelFileSearchWork() {
    if (m_fileSearch) m_fileSearch->cancelAll();
    m_fileSearchDebounce.stop();
    m_autoDeepSearchFallback.stop();
}

void PaletteViewModel::resetSearchState() {
    cancelFileSearchWork();
    m_activeCustomFileFilter.reset();
    m_activeClipboardFilter.reset();
    m_activeWebSite.reset();
    m_multiSelectedIndices.clear();
    m_isFileSearchIdle = m_isClipboardSearchIdle = m_isWebSearchIdle = false;
}

// Rebuilds m_results for the current mode and text. Each way out emits changed(), so callers need
// not do so for the results alone. The selection key is applied first, before any early return, so
// a new query starts at the first row.
void PaletteViewModel::updateResults() {
    ++m_generalFileSearchGeneration; // outdates a running general file search
    applySelectionKey();
    // While a sub-view or the chat is open the results are not this query's to replace, so they
    // stay as they are.
    if (!m_subViews.empty() || m_isAIChatMode) {
        Q_EMIT changed();
        return;
    }
    const QString q = queryText();
    const bool explorer = isFuzzyExplorerMode();
    m_explorerScoresById.clear();
    m_emptyLine.clear();

    // A task line takes over the whole list with its single row. If the provider makes no item of
    // it, the text goes on as a normal query.
    if (!m_activeFilterMode && q.toLower().startsWith(QLatin1String("task ")) && taskCreationItemProvider) {
        if (auto item = taskCreationItemProvider(q)) {
            m_results = {*item};
            m_selectedIndex = 0;
            m_fuzzyExplorerScores.clear();
            Q_EMIT changed();
            return;
        }
    }
    // Applies without a mode only; a mode with an empty query still goes to its own builder, which
    // decides what to list.
    if (!m_activeFilterMode && FuzzyMatcher::normalised(q).isEmpty()) {
        resetSearchState();
        if (explorer) m_results.clear();
        else emptyPaletteResults();
        // The upper bound is raised to 0 because an empty list would give -1, and std::clamp
        // requires the bounds in order.
        m_selectedIndex = std::clamp(m_selectedIndex, 0, std::max(int(m_results.size()) - 1, 0));
    } else {
        // File mode keeps its type filter, deep flag and running search, and drops what belongs to
        // the clipboard and web modes. The other branch does the reverse, so no filter or idle
        // flag of one mode leaks into the next.
        if (m_activeFilterMode == FilterMode::file()) {
            m_activeClipboardFilter.reset();
            m_isClipboardSearchIdle = false;
            m_activeWebSite.reset();
            m_isWebSearchIdle = false;
            m_multiSelectedIndices.clear();
        } else {
            m_activeCustomFileFilter.reset();
            m_isFileSearchIdle = false;
            m_isDeepFileSearchMode = false;
            cancelFileSearchWork();
            // Multi-selection is a matter of the clipboard mode: the file branch, this one and the
            // empty query all clear it.
            if (m_activeFilterMode != FilterMode::clipboard()) {
                m_activeClipboardFilter.reset();
                m_isClipboardSearchIdle = false;
                m_multiSelectedIndices.clear();
            }
            if (m_activeFilterMode != FilterMode::web()) {
                m_activeWebSite.reset();
                m_isWebSearchIdle = false;
            }
        }
        if (m_activeFilterMode) buildModeResults(*m_activeFilterMode, q);
        else buildGeneralResults(q);
    }
    // Runs after the builders, because the scores are laid out in the order of the finished rows.
    if (explorer) annotateExplorerScores();
    else m_fuzzyExplorerScores.clear();
    Q_EMIT changed();
}

void PaletteViewModel::setItems(QList<CommandItem> items) {
    // Written only where a hint goes, so a list held elsewhere too is copied only then.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (const auto& hint = std::as_const(items)[i].shortcutHint; hint && !shownHint(hint)) items[i].shortcutHint.reset();
    m_allItems = std::move(items);
    // Moves with each new list, together with the dropped text table below, so that data made for
    // the old list can be told apart.
    ++m_itemsGeneration;
    // Made off the main thread from a copy of the list; keystrokes match through the strings until it is ready.
    m_itemTexts.reset();
    // The lambda holds its own list and never touches the model. Assigning the future drops the
    // previous one, so a table still being made for an older list is never picked up.
    m_itemTextsJob = QtConcurrent::run([items = m_allItems] {
        return std::make_shared<const PaletteItemTable>(PaletteItemTexts::table(items));
    });
    // Must come before updateResults(), which would otherwise rank the new items with scores
    // cached for the old ones.
    forgetFrecencies();
    updateResults();
}

std::optional<QString> PaletteViewModel::shownHint(const std::optional<QString>& hint) const {
    // Without a check installed every hint counts as registered and is shown.
    if (!hint || !isShortcutRegistered || isShortcutRegistered(*hint)) return hint;
    return std::nullopt;
}

std::shared_ptr<const PaletteItemTable> PaletteViewModel::readyItemTexts() {
    // Never waits: the result is fetched only from a finished job and then kept. Until then the
    // caller gets null and has to match without the table.
    if (!m_itemTexts && m_itemTextsJob.isValid() && m_itemTextsJob.isFinished()) m_itemTexts = m_itemTextsJob.result();
    return m_itemTexts;
}

std::optional<QString> PaletteViewModel::emptyResultsLine() const {
    if (!m_results.isEmpty() || m_emptyLine.isEmpty() || m_isAIChatMode || !m_subViews.empty()) return std::nullopt;
    return m_emptyLine;
}

// Neither emits nor clamps the index; both are left to the caller.
void PaletteViewModel::setResults(const QList<CommandItem>& items, bool selectFirst) {
    m_results = items;
    if (selectFirst) m_selectedIndex = 0;
}

void PaletteViewModel::annotateExplorerScores() {
    m_fuzzyExplorerScores.clear();
    // A row without a score gets the default value, which keeps this list the same length as
    // m_results so that one index serves both.
    for (const CommandItem& item : m_results) m_fuzzyExplorerScores.append(m_explorerScoresById.value(item.id));
}

// Compares ids and their order, not the rest of the rows, so a changed title alone still counts as
// a match.
bool PaletteViewModel::resultsMatchById(const QList<CommandItem>& items) const {
    if (items.size() != m_results.size()) return false;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].id != m_results[i].id) return false;
    return true;
}

// --- selection ------------------------------------------------------------------------------------------------------

void PaletteViewModel::setSelectedIndex(int index) {
    // Takes the index unchecked and, unlike moveSelection(), does not mark the selection as moved
    // by the user.
    if (index == m_selectedIndex) return;
    m_selectedIndex = index;
    Q_EMIT changed();
}

void PaletteViewModel::moveSelection(int delta) {
    const bool browsing = m_historyIndex >= 0;
    // With nothing typed and the first row selected, Up has nowhere to go in the list and steps
    // into the history instead. Once browsing, single steps up and down keep walking the history.
    const bool atTopOfEmpty = m_selectedIndex == 0 && m_searchText.isEmpty() && !m_commandHistory.isEmpty();
    if (!hasOpenSubView() && delta == -1 && !m_activeFilterMode && (browsing || atTopOfEmpty))
        return navigateHistory(HistoryDirection::older);
    if (delta == 1 && browsing) return navigateHistory(HistoryDirection::newer);
    if (m_results.isEmpty()) return;
    // Larger steps stop at the ends: from row 3 of 5 a delta of 5 gives min(8, 4), so row 4. When
    // the row does not change, nothing is marked or emitted.
    const int index = std::max(std::min(m_selectedIndex + delta, int(m_results.size()) - 1), 0);
    if (index == m_selectedIndex) return;
    m_selectedIndex = index;
    m_userMovedSelection = true;
    Q_EMIT changed();
}

// Records the use and returns the item; running it is left to the caller. The cached scores are
// dropped because the new use changes the ranking.
std::optional<CommandItem> PaletteViewModel::executeSelected() {
    auto item = selectedItem();
    if (item) {
        m_frecency->recordUsage(item->id);
        forgetFrecencies();
    }
    return item;
}

namespace {
// Items without a type give nullopt, and two such items compare equal, so untyped rows can be
// selected together.
std::optional<QString> contentType(const CommandItem& item) {
    if (!item.detailMetadata) return std::nullopt;
    const auto it = item.detailMetadata->constFind(QStringLiteral("contentType"));
    if (it == item.detailMetadata->cend()) return std::nullopt;
    return *it;
}
} // namespace

void PaletteViewModel::toggleMultiSelect(int i) {
    if (i < 0 || i >= m_results.size()) return;
    // remove() reports whether the row was selected, so this one call both tests and toggles off.
    if (m_multiSelectedIndices.remove(i)) return Q_EMIT changed();
    const auto type = contentType(m_results[i]);
    // All selected rows share one type, because a row of another type is refused here and in
    // rangeSelect(). One valid member is therefore enough to compare with, hence the break.
    for (int member : std::as_const(m_multiSelectedIndices)) {
        if (member < 0 || member >= m_results.size()) continue; // rows replaced outside the engine: ignored
        if (contentType(m_results[member]) != type) return;
        break;
    }
    m_multiSelectedIndices.insert(i);
    Q_EMIT changed();
}

// Replaces the selection with the rows between the anchor and `i`. The anchor is the lowest
// selected row, or the highlighted one if none is selected: with 4 and 6 selected, a click on 2
// gives 2 to 4 and drops 6. The types are checked over the whole range first, so a mixed range
// leaves the old selection untouched.
void PaletteViewModel::rangeSelect(int i) {
    if (i < 0 || i >= m_results.size()) return;
    int anchor = m_selectedIndex;
    if (!m_multiSelectedIndices.isEmpty()) anchor = *std::min_element(m_multiSelectedIndices.begin(), m_multiSelectedIndices.end());
    if (anchor < 0 || anchor >= m_results.size()) return;
    const int lo = std::min(i, anchor), hi = std::max(i, anchor);
    const auto type = contentType(m_results[lo]);
    for (int r = lo; r <= hi; ++r)
        if (contentType(m_results[r]) != type) return;
    m_multiSelectedIndices.clear();
    for (int r = lo; r <= hi; ++r) m_multiSelectedIndices.insert(r);
    Q_EMIT changed();
}

void PaletteViewModel::clearMultiSelect() {
    if (m_multiSelectedIndices.isEmpty()) return;
    m_multiSelectedIndices.clear();
    Q_EMIT changed();
}

// Packs the selection into one action id for the first item's module: entries a and b give
// "clipboard.pasteMulti.a,b", in list order. Items without an entryId are left out of the id but
// still count as used.
std::optional<std::pair<QString, QString>> PaletteViewModel::executeMultiSelected() {
    if (m_multiSelectedIndices.isEmpty()) return std::nullopt;
    const QList<CommandItem> items = allSelectedItems();
    if (items.isEmpty()) return std::nullopt;
    QStringList ids;
    for (const CommandItem& item : items) {
        if (item.detailMetadata && item.detailMetadata->contains(QStringLiteral("entryId")))
            ids.append(item.detailMetadata->value(QStringLiteral("entryId")));
    }
    for (const CommandItem& item : items) m_frecency->recordUsage(item.id);
    forgetFrecencies();
    return std::pair{items.first().moduleId, QStringLiteral("clipboard.pasteMulti.") + ids.join(QLatin1Char(','))};
}

// --- history --------------------------------------------------------------------------------------------------------

void PaletteViewModel::recordHistory(const QString& query) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return;
    // A repeated query moves to the newest place instead of appearing twice. Recording also ends
    // browsing, since the indices have just shifted.
    m_commandHistory.removeAll(trimmed);
    m_commandHistory.append(trimmed);
    while (m_commandHistory.size() > historyLimit) m_commandHistory.removeFirst();
    m_historyIndex = -1;
    m_historyStash.clear();
    saveHistory();
}

// An index of -1 means not browsing, 0 is the oldest query. With three queries, going older walks
// 2, 1, 0 and stays at 0; going newer from 2 leaves the history and brings back the text stashed
// on entry.
void PaletteViewModel::navigateHistory(HistoryDirection direction) {
    if (m_commandHistory.isEmpty()) return;
    const int last = int(m_commandHistory.size()) - 1;
    if (direction == HistoryDirection::older) {
        if (m_historyIndex == -1) {
            m_historyStash = m_searchText;
            m_historyIndex = last;
        } else if (m_historyIndex > 0) {
            --m_historyIndex;
        }
    } else {
        if (m_historyIndex >= last) {
            m_historyIndex = -1;
            const QString stash = std::exchange(m_historyStash, QString());
            setSearchText(stash);
            ++textFieldRevision;
            return Q_EMIT changed();
        }
        ++m_historyIndex;
    }
    if (m_historyIndex >= 0 && m_historyIndex <= last) {
        setSearchText(m_commandHistory[m_historyIndex]);
        ++textFieldRevision;
        // setSearchText() emitted before the revision moved, so the change is told again.
        Q_EMIT changed();
    }
}

void PaletteViewModel::loadHistory() {
    // Without a path the history lives in memory alone, and saveHistory() writes nothing.
    if (m_historyPath.isEmpty()) {
        m_historyLoaded = true;
        return;
    }
    QPointer<PaletteViewModel> self = this;
    const QString path = m_historyPath;
    PaletteFiles::runSerially([self, path] {
        QStringList history;
        // At most a hundred queries.
        constexpr qint64 maxBytes = 1024 * 1024;
        // A file that cannot be read leaves the history empty; so does malformed JSON, whose
        // document yields an empty array.
        if (const auto bytes = RegularFile::read(path, maxBytes)) {
            const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
            for (const QJsonValue& v : doc.array())
                if (v.isString()) history.append(v.toString());
        }
        // Posted to the application rather than to the model, since the model may be gone by then.
        // The guarded pointer is checked there and not on the worker.
        QMetaObject::invokeMethod(qApp, [self, history] {
            if (!self || self->m_historyLoaded) return;
            self->m_historyLoaded = true;
            // Queries recorded before the file arrived stay the newest.
            QStringList merged = history;
            // Removing before appending keeps each query once: a file with a, b and a session that
            // recorded a gives b, a.
            for (const QString& q : std::as_const(self->m_commandHistory)) {
                merged.removeAll(q);
                merged.append(q);
            }
            while (merged.size() > historyLimit) merged.removeFirst();
            self->m_commandHistory = merged;
        }, Qt::QueuedConnection);
    });
}

void PaletteViewModel::waitForHistoryLoad() {
    // The order matters: the worker has to finish before its merge is posted, and only a posted
    // merge can be delivered by the next line.
    PaletteFiles::waitForWrites();
    QCoreApplication::sendPostedEvents(qApp);
}

void PaletteViewModel::saveHistory() {
    if (m_historyPath.isEmpty()) return;
    QJsonArray array;
    for (const QString& q : std::as_const(m_commandHistory)) array.append(q);
    // Encoded here, so the worker gets finished bytes and does not read the history while it may
    // be changing.
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    const QString path = m_historyPath;
    PaletteFiles::runSerially([path, bytes] { PaletteFiles::writeAtomically(path, bytes); });
}

// --- reset and sub-modes --------------------------------------------------------------------------------------------

void PaletteViewModel::schedulePendingWindowCommand(int delayMs, std::function<void()> work) {
    // There is one slot: a new command replaces a waiting one, and start() begins the delay again.
    m_pendingWindowWork = std::move(work);
    m_pendingWindowCommand.start(delayMs);
}

void PaletteViewModel::reset() {
    // Must be compared before anything below changes the state. At rest the rebuild and the signal
    // are skipped, which makes repeated resets cheap.
    const bool atRest = m_atRest && *m_atRest == restState();
    m_pendingWindowCommand.stop();
    m_pendingWindowWork = nullptr;
    m_autoDeepSearchFallback.stop();
    // Moving both ids marks a conversion or mode search still on its way as outdated.
    ++m_currencyConversionId;
    ++m_modeSearchId;
    // Cleared before the text, so that the rebuild runs for the general empty query and not for
    // the mode being left.
    m_activeFilterMode.reset();
    if (!atRest) setSearchText(QString()); // at rest the results are the empty query's already
    m_selectedIndex = 0;
    m_userMovedSelection = false;
    // Forgetting the key makes the next updateResults() start at the first row even if the text is
    // the same as before.
    m_selectionQuery.reset();
    m_historyIndex = -1;
    m_historyStash.clear();
    m_activeCustomFileFilter.reset();
    m_isFileSearchIdle = m_isDeepFileSearchMode = false;
    m_activeClipboardFilter.reset();
    m_isClipboardSearchIdle = false;
    m_activeWebSite.reset();
    m_isWebSearchIdle = false;
    exitAIChatMode();
    if (!m_subViews.empty()) ++m_subViewRevision;
    m_subViews.clear();
    m_multiSelectedIndices.clear();
    m_fuzzyExplorerScores.clear();
    m_openWithFilePath.reset();
    openWithSearch.clear();
    m_openWithApps.clear();
    openWithSelectedIndex = 0;
    showShortcutHelp = false;
    m_folderScopePath.reset();
    m_folderScopeStack.clear();
    m_folderScopeQuery.clear();
    if (atRest) return;
    const quint64 before = m_changes;
    Q_EMIT changed();
    // A change told while the views followed this one leaves the model no longer at rest.
    if (m_changes == before + 1) m_atRest = restState();
    else m_atRest.reset();
}

// Keeps the typed text, which is then searched again without the mode; the folder scope is dropped
// with it.
void PaletteViewModel::exitFilterMode() {
    m_activeFilterMode.reset();
    m_folderScopePath.reset();
    m_folderScopeStack.clear();
    m_folderScopeQuery.clear();
    updateResults();
}

void PaletteViewModel::enterAIChatMode(const QString& query) {
    // The new number is captured by the queued call and by the provider's callback, and both give
    // up when it no longer matches. A follow-up question while the chat is open keeps the earlier
    // messages, which are passed to the provider along with the new one.
    const quint64 turn = ++m_aiChatTurn; // cancels any running turn
    if (!m_isAIChatMode) {
        m_aiChatHistory.clear();
        m_isAIChatMode = true;
    }
    m_aiChatHistory.append(AIChatMessage(QStringLiteral("user"), query));
    m_aiChatError.reset();
    m_aiChatNeedsProvider = false;
    m_isAIChatLoading = true;
    m_results.clear();
    m_selectedIndex = 0;
    Q_EMIT changed();
    QPointer<PaletteViewModel> self = this;
    // Queued, so this method returns with the loading state already told before the provider is
    // called.
    QMetaObject::invokeMethod(this, [self, turn] {
        if (!self || self->m_aiChatTurn != turn) return;
        if (!self->aiChatProvider) {
            self->m_aiChatError = noAIProviderMessage;
            self->m_aiChatNeedsProvider = true;
            self->m_isAIChatLoading = false;
            return Q_EMIT self->changed();
        }
        self->aiChatProvider(self->m_aiChatHistory, [self, turn](std::optional<QString> answer, QString error) {
            // The answer may come after the chat was closed, another question was asked or the
            // model was deleted; in each case it is dropped without touching any state.
            if (!self || self->m_aiChatTurn != turn) return;
            if (answer) self->m_aiChatHistory.append(AIChatMessage(QStringLiteral("assistant"), *answer));
            else self->m_aiChatError = error;
            self->m_isAIChatLoading = false;
            Q_EMIT self->changed();
        });
    }, Qt::QueuedConnection);
}

// Does not emit, so the caller has to tell the change. Moving the turn makes a late answer miss,
// which keeps it out of the cleared history.
void PaletteViewModel::exitAIChatMode() {
    ++m_aiChatTurn;
    m_isAIChatMode = false;
    m_aiChatHistory.clear();
    m_aiChatError.reset();
    m_aiChatNeedsProvider = false;
    m_isAIChatLoading = false;
}

void PaletteViewModel::refreshFileSearch() {
    if (m_activeFilterMode != FilterMode::file()) return;
    const QString text = m_searchText;
    // Passing through the empty text makes the second call build the search afresh. Both steps
    // emit changed(), and for a non-empty query the selection returns to the first row.
    setSearchText(QString());
    setSearchText(text);
}

void PaletteViewModel::refreshClipboardItems() {
    if (onRefreshItems) onRefreshItems();
}

// Called when scores may have changed: after the tracker has loaded, after a recorded use and when
// the items are replaced.
void PaletteViewModel::forgetFrecencies() {
    m_itemFrecency.clear();
    m_frecenciesPrepared = false;
    ++m_frecencyGeneration;
}
