// The palette without a filter mode: the empty palette and the ranked general search.
#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/Config/SearchSources.h"

#include "HaldenCore/Web/WebURL.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

ScoreTuple fixedScore(int total) { return ScoreTuple{0, 0, total, total}; }

CommandItem makeItem(const QString& id, const QString& title, const std::optional<QString>& subtitle,
                     const QString& icon, CommandItem::Category category, const QString& moduleId, const QString& actionId) {
    CommandItem item;
    item.id = id;
    item.title = title;
    item.subtitle = subtitle;
    if (!icon.isEmpty()) item.iconSystemName = icon;
    item.category = category;
    item.moduleId = moduleId;
    item.actionId = actionId;
    return item;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// One for each thread: the scan threads rank their own rows.
const QCollator& titleCollator() {
    thread_local const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

bool ranksBefore(const CommandItem& ai, const ScoreTuple& a, const CommandItem& bi, const ScoreTuple& b) {
    if (a.total != b.total) return a.total > b.total;
    if (a.fuzzy != b.fuzzy) return a.fuzzy > b.fuzzy;
    if (a.frecency != b.frecency) return a.frecency > b.frecency;
    const int byTitle = titleCollator().compare(ai.title, bi.title);
    if (byTitle != 0) return byTitle < 0;
    return ai.id < bi.id;
}



} // namespace

// --- scoring helpers ------------------------------------------------------------------------------------------------

std::optional<int> PaletteViewModel::matchScore(const FuzzyMatcher::PreparedQuery& query, const CommandItem& item) const {
    std::optional<int> best = FuzzyMatcher::score(query, item.title);
    auto consider = [&](std::optional<int> s) {
        if (s && (!best || *s > *best)) best = s;
    };
    if (item.alias) consider(FuzzyMatcher::score(query, *item.alias));
    std::optional<int> bestKeyword;
    for (const QString& keyword : item.keywords)
        if (auto s = FuzzyMatcher::score(query, keyword); s && (!bestKeyword || *s > *bestKeyword)) bestKeyword = s;
    if (bestKeyword) consider(*bestKeyword - 30);
    return best;
}

bool PaletteViewModel::canMatchItem(const FuzzyMatcher::PreparedQuery& query, const CommandItem& item) {
    if (FuzzyMatcher::canMatch(query, item.title)) return true;
    if (item.alias && FuzzyMatcher::canMatch(query, *item.alias)) return true;
    for (const QString& keyword : item.keywords)
        if (FuzzyMatcher::canMatch(query, keyword)) return true;
    return false;
}

std::optional<int> PaletteViewModel::tokenisedScore(const QString& lowercasedCandidate,
                                                    const QList<FuzzyMatcher::PreparedQuery>& tokens) {
    if (tokens.isEmpty()) return std::nullopt;
    int sum = 0;
    for (const auto& token : tokens) {
        if (!FuzzyMatcher::canMatch(token, lowercasedCandidate)) return std::nullopt;
        const auto s = FuzzyMatcher::score(token, lowercasedCandidate, true);
        if (!s) return std::nullopt;
        sum += *s;
    }
    return sum;
}

int PaletteViewModel::clipboardAgePenalty(const CommandItem& item) const {
    if (item.category != CommandItem::Category::clipboard || !item.detailMetadata) return 0;
    bool ok = false;
    const double copiedAt = item.detailMetadata->value(QStringLiteral("copiedAtEpoch")).toDouble(&ok);
    if (!ok) return 0;
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const qint64 periods = std::max<qint64>(qint64((now - copiedAt) / (12 * 3600)), 0);
    return -int(std::min<qint64>(periods, 30));
}

void PaletteViewModel::applyGeneralResults(QList<RankedEntry> entries, int resultCap) {
    std::optional<QString> remembered;
    if (m_userMovedSelection && m_selectedIndex >= 0 && m_selectedIndex < m_results.size())
        remembered = m_results[m_selectedIndex].id;
    const qsizetype keep = std::min<qsizetype>(entries.size(), resultCap + 3);
    std::partial_sort(entries.begin(), entries.begin() + keep, entries.end(),
                      [](const RankedEntry& a, const RankedEntry& b) { return ranksBefore(a.first, a.second, b.first, b.second); });
    m_results.clear();
    m_results.reserve(keep);
    m_explorerScoresById.clear();
    for (qsizetype i = 0; i < keep; ++i) {
        m_results.append(entries[i].first);
        m_explorerScoresById.insert(entries[i].first.id, entries[i].second);
    }
    int index = -1;
    if (remembered)
        for (int i = 0; i < m_results.size(); ++i)
            if (m_results[i].id == *remembered) { index = i; break; }
    if (index >= 0) m_selectedIndex = index;
    else if (m_userMovedSelection) m_selectedIndex = std::clamp(m_selectedIndex, 0, std::max(int(m_results.size()) - 1, 0));
    else m_selectedIndex = 0;
    if (isFuzzyExplorerMode()) annotateExplorerScores();
}

QList<PaletteViewModel::RankedEntry> PaletteViewModel::scoredFileItems(const QList<FileIndexHit>& hits,
                                                                         const QList<FuzzyMatcher::PreparedQuery>& tokens) const {
    QList<RankedEntry> out;
    QSet<QString> usedNames;
    const QString home = QDir::homePath();
    for (const FileIndexHit& hit : hits) {
        if (out.size() >= 3) break;
        const QFileInfo info(hit.path);
        const QString name = info.fileName();
        if (name.isEmpty() || usedNames.contains(name.toLower())) continue;
        usedNames.insert(name.toLower());
        QString parent = info.path();
        if (parent.startsWith(home)) parent = QStringLiteral("~") + parent.mid(home.size());
        CommandItem item = makeItem(QStringLiteral("file.") + hit.path, name, parent, hit.isFolder ? QStringLiteral("folder") : QStringLiteral("doc"),
                                    CommandItem::Category::file, QStringLiteral("fileSearch"),
                                    (hit.isFolder ? QStringLiteral("file.folder.") : QStringLiteral("file.open.")) + hit.path);
        item.filePath = hit.path;
        ScoreTuple s;
        s.fuzzy = tokenisedScore(info.completeBaseName().toLower(), tokens).value_or(0);
        s.frecency = std::clamp(m_frecency->score(item.id), 0, std::max(s.fuzzy, 0));
        s.total = s.fuzzy + s.frecency;
        out.append({item, s});
    }
    return out;
}

// --- the empty palette ----------------------------------------------------------------------------------------------

void PaletteViewModel::emptyPaletteResults() {
    EmptyPalette& cached = m_emptyPalette;
    const auto& disabled = m_config.search.disabledGeneralSources;
    if (!cached.valid || cached.itemsGeneration != m_itemsGeneration || cached.frecencyGeneration != m_frecencyGeneration ||
        cached.disabledSources != disabled) {
        std::vector<std::pair<int, int>> scored; // (score, index in allItems)
        prepareFrecencies(); // every item's, for the keystrokes that follow too
        for (int i = 0; i < m_allItems.size(); ++i) {
            if (!allowsInGeneralSearch(m_config.search, m_allItems.at(i))) continue;
            if (const int s = itemFrecency(i); s > 0) scored.push_back({s, i});
        }
        // Highest score first; equal scores keep the items' order.
        const auto keep = std::min<std::size_t>(scored.size(), generalResultCap);
        std::partial_sort(scored.begin(), scored.begin() + qsizetype(keep), scored.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        cached = EmptyPalette{m_itemsGeneration, m_frecencyGeneration, disabled, {}, true};
        for (std::size_t k = 0; k < keep; ++k) cached.rows.append(scored[k].second);
    }
    m_results.clear();
    for (int index : cached.rows) m_results.append(m_allItems.at(index));
}

// --- the general search ---------------------------------------------------------------------------------------------

int PaletteViewModel::itemFrecency(int index) const {
    if (m_itemFrecency.size() != size_t(m_allItems.size())) m_itemFrecency.assign(size_t(m_allItems.size()), -1);
    int& cached = m_itemFrecency[size_t(index)];
    if (cached < 0) cached = std::max(m_frecency->score(m_allItems.at(index).id), 0); // only its positive part counts
    return cached;
}

void PaletteViewModel::prepareFrecencies() const {
    if (m_frecenciesPrepared) return;
    for (int i = 0; i < m_allItems.size(); ++i) itemFrecency(i);
    m_frecenciesPrepared = true;
}

std::optional<ScoreTuple> PaletteViewModel::scoreGeneralItem(int index, std::optional<int> fuzzy, const QString& normalisedQuery,
                                                             const PaletteItemText* text, bool clipboard) const {
    if (!fuzzy) return std::nullopt;
    ScoreTuple s;
    s.fuzzy = *fuzzy;
    s.frecency = s.fuzzy < 0 ? 0 : std::clamp(itemFrecency(index), 0, s.fuzzy);
    // The query is never empty: an item without an alias has an empty normalised one, which never equals it.
    const bool aliasMatches = text ? QLatin1StringView(text->normalisedAlias.data(), qsizetype(text->normalisedAlias.size())) == normalisedQuery
                                   : m_allItems.at(index).alias && FuzzyMatcher::normalised(*m_allItems.at(index).alias) == normalisedQuery;
    const int aliasBonus = aliasMatches ? 100 : 0;
    if (text && !clipboard) {
        s.bonus = aliasBonus;
        s.total = s.fuzzy + s.frecency + s.bonus;
        return s;
    }
    const CommandItem& item = m_allItems.at(index);
    const int agePenalty = std::min(clipboardAgePenalty(item), 0);
    const int correction = item.category == CommandItem::Category::clipboard &&
                                   FuzzyMatcher::normalised(item.title) == normalisedQuery
                               ? -(s.fuzzy + s.frecency)
                               : 0;
    s.bonus = aliasBonus + agePenalty + correction;
    s.total = s.fuzzy + s.frecency + s.bonus;
    return s;
}

namespace {

bool hasNonAsciiText(const CommandItem& item) {
    auto outside = [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80; });
    };
    return outside(item.title) || (item.alias && outside(*item.alias)) || std::any_of(item.keywords.cbegin(), item.keywords.cend(), outside);
}

double secondsNow() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// When a clipboard row's age penalty next grows (every 12 hours, up to 30); never for other rows.
double agePenaltyChangesAt(const CommandItem& item) {
    constexpr double never = std::numeric_limits<double>::infinity();
    if (item.category != CommandItem::Category::clipboard || !item.detailMetadata) return never;
    bool ok = false;
    const double copiedAt = item.detailMetadata->value(QStringLiteral("copiedAtEpoch")).toDouble(&ok);
    if (!ok) return never;
    const double period = 12 * 3600;
    const double periods = std::max(std::floor((secondsNow() - copiedAt) / period), 0.0);
    return periods >= 30 ? never : copiedAt + (periods + 1) * period;
}

} // namespace

std::vector<GeneralScanMemory::Ranked> PaletteViewModel::rankedGeneralItems(const FuzzyMatcher::PreparedQuery& prepared,
                                                                            const QString& normalisedQuery) {
    const SearchConfig& search = m_config.search;
    GeneralScanMemory& memory = m_generalScans;
    memory.useState(m_itemsGeneration, search.disabledGeneralSources);
    if (const auto* kept = memory.ranked(prepared.chars, normalisedQuery, m_frecencyGeneration, secondsNow())) return kept->best;

    using Ranked = GeneralScanMemory::Ranked;
    const QList<CommandItem>& items = m_allItems; // read-only below: the chunks share it across threads
    const bool everySource = search.disabledGeneralSources.isEmpty();
    const bool ascii = prepared.isAscii;
    // A query that extends a kept one looks only at the items that could match that one: characters in order only
    // narrow as the query grows, and text outside ASCII only matches where an item has such text.
    const GeneralScanMemory::Scan* narrowed = memory.narrowest(prepared.chars);
    const std::size_t count = narrowed ? narrowed->candidates.size() : std::size_t(items.size());
    const std::shared_ptr<const PaletteItemTable> table = readyItemTexts();
    const quint64 queryMask = ascii ? PaletteItemTexts::mask(prepared.asciiBytes) : 0;
    // Each chunk keeps its own best rows: the best of all are among them (the order is total), so only those few
    // are ranked again once the chunks are done.
    const std::size_t keep = std::size_t(generalResultCap + 3);
    auto ranksFirst = [this](const Ranked& a, const Ranked& b) {
        return ranksBefore(m_allItems.at(a.index), a.score, m_allItems.at(b.index), b.score);
    };
    auto keepBest = [&](std::vector<Ranked>& rows) {
        const std::size_t kept = std::min(rows.size(), keep);
        std::partial_sort(rows.begin(), rows.begin() + qsizetype(kept), rows.end(), ranksFirst);
        rows.resize(kept);
    };
    struct Chunk {
        std::vector<int> candidates;
        std::vector<Ranked> best;
        double validUntil = std::numeric_limits<double>::infinity();
    };
    auto scanChunk = [&](std::size_t begin, std::size_t end, Chunk& out) {
        for (std::size_t k = begin; k < end; ++k) {
            const int i = narrowed ? narrowed->candidates[k] : int(k);
            if (!narrowed && !everySource && !allowsInGeneralSearch(search, items[i])) continue;
            // The packed key first: most items are turned away by it without their texts or the item being read.
            const PaletteItemKey* key = table ? &table->keys[size_t(i)] : nullptr;
            const PaletteItemText* text = key && key->ascii ? &table->texts[size_t(i)] : nullptr;
            std::optional<int> fuzzy;
            if (ascii && text) {
                if (queryMask & ~key->mask) continue;
                const PaletteItemTexts::Match m = PaletteItemTexts::matchTexts(prepared, *text);
                if (!m.possible) continue;
                fuzzy = m.score;
            } else {
                const CommandItem& item = items[i];
                if (ascii ? !canMatchItem(prepared, item) : table ? text != nullptr : !hasNonAsciiText(item)) continue;
                fuzzy = matchScore(prepared, item);
            }
            out.candidates.push_back(i);
            const bool clipboard = key ? key->clipboard : items[i].category == CommandItem::Category::clipboard;
            if (auto s = scoreGeneralItem(i, fuzzy, normalisedQuery, text, clipboard)) {
                out.best.push_back({i, *s});
                // Clipboard rows lose a point every 12 hours: the ranking holds until the next such change.
                if (clipboard) out.validUntil = std::min(out.validUntil, agePenaltyChangesAt(items[i]));
            }
        }
        keepBest(out.best);
    };
    // Long lists are scanned in chunks on the kept workers; the uses are looked up first, so the chunks only read.
    constexpr std::size_t chunkSize = 4096;
    const std::size_t chunks = std::max<std::size_t>((count + chunkSize - 1) / chunkSize, 1);
    std::vector<Chunk> parts(chunks);
    if (chunks > 1) prepareFrecencies(); // once per list and uses
    ScanWorkers::shared().run(chunks, [&](std::size_t c) { scanChunk(c * chunkSize, std::min(count, (c + 1) * chunkSize), parts[c]); });

    GeneralScanMemory::Scan scan{prepared.chars, {}, normalisedQuery, m_frecencyGeneration, std::numeric_limits<double>::infinity(), {}, true};
    std::size_t candidates = 0;
    for (const Chunk& part : parts) candidates += part.candidates.size();
    scan.candidates.reserve(candidates);
    for (Chunk& part : parts) {
        scan.candidates.insert(scan.candidates.end(), part.candidates.begin(), part.candidates.end());
        scan.best.insert(scan.best.end(), part.best.begin(), part.best.end());
        scan.validUntil = std::min(scan.validUntil, part.validUntil);
    }
    keepBest(scan.best);
    std::vector<Ranked> best = scan.best;
    memory.remember(std::move(scan));
    return best;
}

void PaletteViewModel::buildGeneralResults(const QString& q) {
    const QString t = q.trimmed();
    if (auto url = WebURL::exactWebURLString(t)) {
        m_results = {makeItem(QStringLiteral("web.openURL.") + *url, QStringLiteral("Open ") + *url,
                              QStringLiteral("Open exact URL in configured browser"), QStringLiteral("globe"),
                              CommandItem::Category::web, QStringLiteral("webSearch"), QStringLiteral("web.openURL.") + *url)};
        m_selectedIndex = 0;
        return;
    }
    if (t.isEmpty()) {
        m_results.clear();
        m_selectedIndex = 0;
        return;
    }
    const FuzzyMatcher::PreparedQuery prepared(t);
    const QString normalisedQuery = FuzzyMatcher::normalised(t);
    const SearchConfig& search = m_config.search;

    // Module items are ranked by index, and only the few that can be shown are copied: the general file search
    // adds at most 3 rows later, so the best cap + 3 items are all it can ever need.
    const std::vector<GeneralScanMemory::Ranked> best = rankedGeneralItems(prepared, normalisedQuery);
    QList<RankedEntry> entries;
    for (const GeneralScanMemory::Ranked& r : best) entries.append({m_allItems.at(r.index), r.score});

    if (auto domain = WebURL::bareDomainURLString(t))
        entries.append({makeItem(QStringLiteral("web.openURL.") + *domain, QStringLiteral("Open ") + *domain,
                                 QStringLiteral("Open website in configured browser"), QStringLiteral("globe"),
                                 CommandItem::Category::web, QStringLiteral("webSearch"), QStringLiteral("web.openURL.") + *domain),
                        fixedScore(2000)});

    if (search.isGeneralSourceEnabled(GeneralSearchSource::calculator()) && m_config.calculator.enabled) {
        std::optional<double> value;
        if (calculator) value = calculator->evaluateValue(t, m_config.calculator.decimalSeparatorMode(), calculatorAnswer);
        if (value) {
            const QString formatted = calculator->formatResult(*value);
            entries.append({makeItem(QStringLiteral("calculator.result.") + t, QStringLiteral("= ") + formatted,
                                     t + QStringLiteral(" · Tab / Shift+Enter → ANS"), QStringLiteral("number.circle"),
                                     CommandItem::Category::command, QStringLiteral("calculator"),
                                     QStringLiteral("calculator.copy.") + formatted),
                            fixedScore(2000)});
        } else if (auto r = converter ? converter->evaluate(t, m_config.calculator.autoConvert) : std::nullopt) {
            entries.append({makeItem(QStringLiteral("conversion.result.") + t, QStringLiteral("= ") + r->display, t,
                                     QStringLiteral("arrow.left.arrow.right.circle"), CommandItem::Category::command,
                                     QStringLiteral("calculator"),
                                     QStringLiteral("calculator.copy.") + r->formattedValue + QLatin1Char(' ') + r->unitSymbol),
                            fixedScore(2000)});
        } else {
            triggerCurrencyConversion(t);
        }
    }

    if (search.isGeneralSourceEnabled(GeneralSearchSource::web())) {
        for (const WebSearchSite& site : m_config.webSearch.sites) {
            if (!site.isSearchSite() || site.displayName.compare(t, Qt::CaseInsensitive) != 0) continue;
            CommandItem item = makeItem(QStringLiteral("web.select.") + site.trigger,
                                        QStringLiteral("Search ") + site.displayName + QStringLiteral("..."),
                                        QStringLiteral("Press Enter to search ") + site.displayName, site.iconName,
                                        CommandItem::Category::web, QStringLiteral("webSearch"),
                                        QStringLiteral("web.select.") + site.trigger);
            item.iconImagePath = site.iconImagePath;
            item.shortcutHint = shownHint(site.shortcutHint());
            item.webSearchTrigger = site.trigger;
            entries.append({item, fixedScore(2000)});
            break;
        }
        const auto [site, rest] = parseWebSiteFilter(t);
        if (!site) {
            CommandItem item = makeItem(QStringLiteral("web.search.google.") + t, QStringLiteral("Search the web for ") + quoted(t),
                                        QStringLiteral("Open in configured browser"), QStringLiteral("globe"),
                                        CommandItem::Category::web, QStringLiteral("webSearch"), QStringLiteral("web.open.google.") + t);
            item.webSearchTrigger = QStringLiteral("google");
            entries.append({item, fixedScore(20)});
        } else if (!rest.isEmpty()) {
            CommandItem item = makeItem(QStringLiteral("web.search.") + site->trigger + QLatin1Char('.') + rest,
                                        QStringLiteral("Search ") + site->displayName + QStringLiteral(" for ") + quoted(rest),
                                        site->displayName, site->iconName, CommandItem::Category::web, QStringLiteral("webSearch"),
                                        QStringLiteral("web.open.") + site->trigger + QLatin1Char('.') + rest);
            item.iconImagePath = site->iconImagePath;
            item.webSearchTrigger = site->trigger;
            entries.append({item, fixedScore(1000)});
        } else {
            CommandItem item = makeItem(QStringLiteral("web.search.") + site->trigger,
                                        QStringLiteral("Search ") + site->displayName + QStringLiteral("..."),
                                        QStringLiteral("Type to search ") + site->displayName, site->iconName,
                                        CommandItem::Category::web, QStringLiteral("webSearch"), QStringLiteral("web.open.") + site->trigger);
            item.iconImagePath = site->iconImagePath;
            item.shortcutHint = shownHint(site->shortcutHint());
            item.webSearchTrigger = site->trigger;
            entries.append({item, fixedScore(1000)});
        }
    }

    if (search.isGeneralSourceEnabled(GeneralSearchSource::ai()) && m_config.aiProcessing.enabled &&
        m_config.aiProcessing.enableAIChatInPalette && aiChatProvider)
        entries.append({makeItem(QStringLiteral("ai.chat.") + t, QStringLiteral("Ask AI: ") + quoted(t),
                                 QStringLiteral("Get an instant answer"), QStringLiteral("sparkles"), CommandItem::Category::ai,
                                 QStringLiteral("aiChat"), QStringLiteral("ai.chat.") + t),
                        fixedScore(15)});

    for (const auto& [mode, provider] : m_modeProviders) {
        const std::optional<GeneralSearchSource> source = provider->generalSource();
        if (!source || !search.isGeneralSourceEnabled(*source)) continue;
        for (const PaletteGeneralSuggestion& s : provider->generalSuggestions(t)) entries.append({s.row, fixedScore(s.total)});
    }

    const QString lowered = t.toLower();
    for (const FilterMode& mode : FilterModes::enteredFromGeneralSearch(m_config)) {
        const QString trigger = FilterModes::trigger(mode, search).trimmed().toLower();
        if (trigger.isEmpty()) continue;
        int total = 0;
        if (lowered == trigger) total = 3000;
        else if (!lowered.isEmpty() && lowered.size() < trigger.size() && trigger.startsWith(lowered)) total = 1500;
        if (!total) continue;
        const QString key = FilterModes::key(mode);
        const QString name = FilterModes::displayName(mode);
        entries.append({makeItem(QStringLiteral("mode.enter.") + key, QStringLiteral("Search ") + name + QStringLiteral("…"),
                                 QStringLiteral("Type \"") + trigger + QStringLiteral(" \" or press Enter to enter ") + name +
                                     QStringLiteral(" mode"),
                                 FilterModes::iconName(mode), CommandItem::Category::system, QStringLiteral("filter"),
                                 QStringLiteral("mode.enter.") + key),
                        fixedScore(total)});
    }

    applyGeneralResults(entries, generalResultCap);
    m_emptyLine = PaletteModes::noMatchLine(t);

    if (search.isGeneralSourceEnabled(GeneralSearchSource::files()) &&
        t.size() >= SearchConfig::clampedFileSearchMinLength(search.generalFileSearchMinLength))
        startGeneralFileSearch(t, entries);
}
