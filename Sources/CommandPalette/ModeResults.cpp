// The palette while a filter mode is active: what each mode shows and in which order.
#include "CommandPalette/PaletteViewModel.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace {

using Category = CommandItem::Category;
using PaletteModes::Scored;
using PaletteModes::ordered;

bool isCommandCategory(Category c) {
    return c == Category::command || c == Category::window || c == Category::ai || c == Category::system;
}

const QString googleTemplate = QStringLiteral("https://www.google.com/search?q={query}");

} // namespace

void PaletteViewModel::buildModeResults(FilterMode mode, const QString& q) {
    // Asked first, so an installed provider takes over its mode even where a builder for it exists
    // below.
    if (PaletteModeProvider* provider = modeProvider(mode)) return buildProviderMode(*provider, q);
    if (mode == FilterMode::file()) return buildFileMode(q);
    if (mode == FilterMode::clipboard()) return buildClipboardMode(q);
    if (mode == FilterMode::web()) return buildWebMode(q);
    if (mode == FilterMode::command()) return buildCommandMode(q);
    if (mode == FilterMode::app()) return buildAppMode(q);
    if (mode == FilterMode::ai()) return buildAIMode(q);
    setResults({}); // a mode whose provider is not installed
}

// The provider's first answer comes within this call; later ones while the search is still the palette's.
void PaletteViewModel::buildProviderMode(PaletteModeProvider& provider, const QString& q) {
    // Each provider search gets a new number, by which an answer to an earlier search can be
    // recognised as stale.
    const quint64 id = ++m_modeSearchId;
    const FilterMode mode = provider.mode();
    // Noted before m_results is cleared, while the selected row can still be looked up.
    const std::optional<QString> selectedBefore = selectedItem() ? std::optional(selectedItem()->id) : std::nullopt;
    m_results.clear();
    QPointer<PaletteViewModel> self = this;
    // The number alone does not settle it: changing to a mode such as files does not raise it, so
    // the active mode and the query text are compared too.
    auto current = [self, id, mode, q] {
        return self && self->m_modeSearchId == id && self->m_activeFilterMode == mode && self->queryText() == q;
    };
    // The flag sits behind a shared pointer so that copies of this callback agree on which answer
    // was the first. self is used unchecked here, so deliver may run only while current() holds.
    auto deliver = [self, first = std::make_shared<bool>(true), selectedBefore, q](const PaletteModeAnswer& answer) {
        self->applyModeAnswer(answer, std::exchange(*first, false), selectedBefore, q);
    };
    provider.search(PaletteModeSearch(*this, q, current, deliver));
}

// Later answers replace the rows, announce themselves with changed() and do not touch the
// selection. The first one emits nothing itself and sets the selection: with "b" selected before
// and rows a, b, c, keepSelection gives index 1; if "b" is gone, or keepSelection is off, it is 0.
void PaletteViewModel::applyModeAnswer(const PaletteModeAnswer& answer, bool first, const std::optional<QString>& selectedBefore,
                                        const QString& query) {
    m_results = answer.rows;
    m_emptyLine = answer.emptyLine.isEmpty() ? PaletteModes::noMatchLine(query) : answer.emptyLine;
    for (auto it = answer.explorerScores.cbegin(); it != answer.explorerScores.cend(); ++it) m_explorerScoresById.insert(it.key(), it.value());
    if (!first) return Q_EMIT changed();
    m_selectedIndex = 0;
    if (answer.keepSelection && selectedBefore)
        for (int i = 0; i < m_results.size(); ++i)
            if (m_results[i].id == *selectedBefore) { m_selectedIndex = i; break; }
}

// Lists command-like items. With a query they are matched and ranked by score; without one they
// are grouped by category.
void PaletteViewModel::buildCommandMode(const QString& q) {
    QSet<QString> commandModules;
    // A provider can name a module whose rows belong among the commands, whatever their category.
    for (const auto& [mode, provider] : m_modeProviders)
        if (auto module = provider->commandRowsModule()) commandModules.insert(*module);
    auto isCommandItem = [&](const CommandItem& i) { return isCommandCategory(i.category) || commandModules.contains(i.moduleId); };
    QList<CommandItem> rows;
    if (!q.isEmpty()) {
        const FuzzyMatcher::PreparedQuery prepared(q);
        QList<Scored> scored;
        for (const CommandItem& item : std::as_const(m_allItems)) {
            if (!isCommandItem(item)) continue;
            const auto fuzzy = matchScore(prepared, item);
            if (!fuzzy) continue;
            const int frecency = m_frecency->score(item.id);
            scored.append({item, {*fuzzy, frecency, 0, *fuzzy + frecency + clipboardAgePenalty(item)}});
        }
        rows = ordered(scored);
        for (const Scored& s : scored) m_explorerScoresById.insert(s.item.id, s.score);
        m_emptyLine = PaletteModes::noMatchLine(q, QStringLiteral("command"));
    } else {
        // Web is ranked although isCommandCategory leaves it out, because such rows can come in
        // through a provider's module. A category not listed here gets rank 5 and goes last; the
        // stable sort keeps the gathered order within a rank.
        static const QList<Category> order{Category::window, Category::command, Category::web, Category::ai, Category::system};
        QList<CommandItem> items;
        for (const CommandItem& item : std::as_const(m_allItems))
            if (isCommandItem(item)) items.append(item);
        auto rank = [](const CommandItem& i) {
            const qsizetype r = order.indexOf(i.category);
            return r < 0 ? order.size() : r;
        };
        std::stable_sort(items.begin(), items.end(), [&](const CommandItem& a, const CommandItem& b) { return rank(a) < rank(b); });
        rows = items;
    }
    setResults(rows);
}

void PaletteViewModel::buildAppMode(const QString& q) {
    QList<Scored> scored;
    for (const CommandItem& item : std::as_const(m_allItems)) {
        if (item.category != Category::app) continue;
        if (q.isEmpty()) {
            scored.append({item, {}});
            continue;
        }
        // A match is reported through the flag and not through the score, so an item that matches
        // with a score of 0 is still listed.
        bool matched = false;
        const int s = PaletteModes::titleScore(q, item, &matched);
        if (!matched) continue;
        const int frecency = m_frecency->score(item.id);
        // The last number is the total: a title score of 40 with a frecency of 15 gives 55.
        // Without a query all numbers stay at their defaults.
        scored.append({item, {s, frecency, 0, s + frecency}});
    }
    m_emptyLine = q.isEmpty() ? QStringLiteral("No applications found.") : PaletteModes::noMatchLine(q, QStringLiteral("app"));
    setResults(ordered(scored));
}

void PaletteViewModel::buildAIMode(const QString& q) {
    QList<Scored> scored;
    for (const CommandItem& item : std::as_const(m_allItems)) {
        if (item.category != Category::ai) continue;
        if (q.isEmpty()) {
            scored.append({item, {}});
            continue;
        }
        bool matched = false;
        const int s = PaletteModes::titleScore(q, item, &matched);
        // Unlike in the app mode, frecency is not counted here; the total is the title score
        // alone.
        if (matched) scored.append({item, {s, 0, 0, s}});
    }
    // Return with no row selected asks the AI the text typed.
    m_emptyLine = q.isEmpty() ? QStringLiteral("No AI actions. Type a question and press Enter to ask the AI.")
                              : PaletteModes::noMatchLine(q, QStringLiteral("AI action")) + QStringLiteral(" Press Enter to ask the AI.");
    setResults(ordered(scored));
}

// Splits the query into an optional type filter and the remaining text. The filter narrows the
// entries first, then the text, if there is any, ranks what is left.
void PaletteViewModel::buildClipboardMode(const QString& q) {
    const auto [filter, rest] = parseClipboardFilter(q);
    m_activeClipboardFilter = filter;
    QList<CommandItem> admitted;
    for (const CommandItem& item : std::as_const(m_allItems)) {
        if (item.category != Category::clipboard) continue;
        if (filter) {
            const auto type = item.detailMetadata ? std::optional(item.detailMetadata->value(QStringLiteral("contentType")))
                                                  : std::nullopt;
            // Looking up a missing key yields an empty string, so contains() is what tells an
            // entry without a content type from one whose type is empty. The former is passed to
            // admits as none.
            const bool hasKey = item.detailMetadata && item.detailMetadata->contains(QStringLiteral("contentType"));
            if (!ClipboardTypeFilters::admits(*filter, hasKey ? type : std::nullopt)) continue;
        }
        admitted.append(item);
    }
    if (!rest.isEmpty()) {
        m_isClipboardSearchIdle = false;
        QList<Scored> scored;
        for (const CommandItem& item : admitted) {
            bool matched = false;
            const int s = PaletteModes::titleScore(rest, item, &matched);
            if (!matched) continue;
            const int frecency = m_frecency->score(item.id);
            const int age = clipboardAgePenalty(item);
            // The age penalty is added to the total, so it moves an entry down only when it is
            // negative.
            scored.append({item, {s, frecency, age, s + frecency + age}});
        }
        // Cut after the ordering, so the best 100 remain. With 250 matches, 150 are not shown, yet
        // the loop below records the scores of all 250.
        QList<CommandItem> rows = ordered(scored).mid(0, 100);
        for (const Scored& s : scored) m_explorerScoresById.insert(s.item.id, s.score);
        m_emptyLine = PaletteModes::noMatchLine(rest, QStringLiteral("clipboard entry"));
        m_results = rows;
        // The rows were assigned directly, so the selection is kept and only brought into range:
        // index 7 with 3 rows becomes 2, and with no rows it becomes 0.
        m_selectedIndex = std::clamp(m_selectedIndex, 0, std::max(int(rows.size()) - 1, 0));
        return;
    }
    m_isClipboardSearchIdle = !isFuzzyExplorerMode();
    m_emptyLine = filter ? QStringLiteral("No %1 in the clipboard history.").arg(ClipboardTypeFilters::displayName(*filter).toLower())
                         : QStringLiteral("The clipboard history is empty.");
    const QList<CommandItem> rows = admitted.mid(0, 100);
    // When the same entries are already listed, nothing is replaced.
    if (!resultsMatchById(rows)) setResults(rows);
}

void PaletteViewModel::buildFileMode(const QString& q) {
    // Rows of another category are left over from a different list, where the selected index meant
    // something else.
    if (!m_results.isEmpty() && m_results.first().category != Category::file) m_selectedIndex = 0;
    // Inside a folder the text is used as typed: neither the deep search nor a file filter is
    // parsed from it, and what an earlier search left of both is cleared before the folder is
    // loaded.
    if (m_folderScopePath) {
        m_activeCustomFileFilter.reset();
        m_isDeepFileSearchMode = false;
        cancelFileSearchWork();
        m_folderScopeQuery = q;
        m_isFileSearchIdle = q.isEmpty();
        m_emptyLine = q.trimmed().isEmpty() ? QStringLiteral("This folder is empty.") : PaletteModes::noMatchLine(q);
        loadFolderContents();
        return;
    }
    const auto [deep, rest] = parseDeepFileSearchQuery(q);
    m_isDeepFileSearchMode = deep;
    // The filter is parsed from what the deep-search parsing left over, so the text finally
    // searched, s, has been through both steps.
    const auto [filter, s] = parseFileFilter(rest);
    m_activeCustomFileFilter = filter;
    // Both timers may still be waiting on behalf of the previous text; they are stopped before
    // this query schedules anything of its own.
    m_fileSearchDebounce.stop();
    m_autoDeepSearchFallback.stop();
    // Stays none without a filter, which keeps "no filter" distinct from a filter that lists no
    // extensions.
    std::optional<QSet<QString>> extensions;
    if (filter) extensions = QSet<QString>(filter->extensions.begin(), filter->extensions.end());
    if (!s.isEmpty()) {
        m_isFileSearchIdle = false;
        scheduleFileSearch(s, extensions, deep);
    } else {
        // With the text gone, a running search has no query left to answer, so it is cancelled
        // before the recent files are loaded.
        if (m_fileSearch) m_fileSearch->cancelAll();
        m_isFileSearchIdle = !isFuzzyExplorerMode();
        m_emptyLine = QStringLiteral("No recent files.");
        loadRecentFiles(extensions);
    }
}

// Produces one of three lists: a hint for each configured site when nothing is typed, a single row
// when a site is chosen but no search text follows, and otherwise one row that searches for the
// text.
void PaletteViewModel::buildWebMode(const QString& q) {
    const auto [site, r] = parseWebSiteFilter(q);
    m_activeWebSite = site;
    // Nothing to search yet: the site hints stand in for the list (they would otherwise never show).
    m_isWebSearchIdle = r.isEmpty() && !isFuzzyExplorerMode();
    QList<CommandItem> rows;
    // Fills what these rows share. The caller picks the id and action: "web.hint." with
    // "web.select." for the listed sites, "web.search." with "web.open." once a site or a text is
    // given.
    auto siteItem = [](const WebSearchSite& s, const QString& id, const QString& title, const QString& subtitle, const QString& action) {
        CommandItem item;
        item.id = id;
        item.title = title;
        item.subtitle = subtitle;
        item.iconSystemName = s.iconName;
        item.iconImagePath = s.iconImagePath;
        item.category = Category::web;
        item.moduleId = QStringLiteral("webSearch");
        item.actionId = action;
        item.webSearchTrigger = s.trigger;
        return item;
    };
    if (q.isEmpty()) {
        for (const WebSearchSite& s : m_config.webSearch.sites) {
            CommandItem item = siteItem(s, QStringLiteral("web.hint.") + s.trigger, QStringLiteral("Search ") + s.displayName + QStringLiteral("..."),
                                        QStringLiteral("Type to search ") + s.displayName, QStringLiteral("web.select.") + s.trigger);
            item.shortcutHint = shownHint(s.shortcutHint());
            rows.append(item);
        }
    } else if (site && r.isEmpty()) {
        CommandItem item = siteItem(*site, QStringLiteral("web.search.") + site->trigger, QStringLiteral("Search ") + site->displayName + QStringLiteral("..."),
                                    QStringLiteral("Type to search ") + site->displayName, QStringLiteral("web.open.") + site->trigger);
        item.shortcutHint = shownHint(site->shortcutHint());
        rows.append(item);
    } else {
        // r can be empty here only when no site was recognised, because a site without text was
        // handled above. The whole query is then the search text.
        const QString w = r.isEmpty() ? q : r;
        WebSearchSite chosen;
        if (site) {
            chosen = *site;
        } else {
            // Without a chosen site a Google entry is put together on the spot. Its random id does
            // not reach the row, which is built from the trigger: typing "cats" gives the row id
            // "web.search.google.cats" and the action "web.open.google.cats".
            chosen.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            chosen.trigger = QStringLiteral("google");
            chosen.displayName = QStringLiteral("Google");
            chosen.urlTemplate = googleTemplate;
            chosen.iconName = QStringLiteral("magnifyingglass");
        }
        QString subtitle = chosen.urlTemplate;
        subtitle.replace(WebSearchSite::queryPlaceholder, QStringLiteral("…"));
        rows.append(siteItem(chosen, QStringLiteral("web.search.") + chosen.trigger + QLatin1Char('.') + w,
                             QStringLiteral("Search ") + chosen.displayName + QStringLiteral(" for \"") + w + QLatin1Char('"'), subtitle,
                             QStringLiteral("web.open.") + chosen.trigger + QLatin1Char('.') + w));
    }
    setResults(rows);
}
