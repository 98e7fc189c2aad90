// The palette while a filter mode is active: what each mode shows and in which order.
#include "CommandPalette/PaletteViewModel.h"

#include <QCollator>
#include <QUuid>

#include <algorithm>

namespace {

using Category = CommandItem::Category;

bool isCommandItem(const CommandItem& i) {
    return i.category == Category::command || i.category == Category::window || i.category == Category::ai ||
           i.category == Category::system || i.moduleId == QLatin1String("github");
}

struct Scored {
    CommandItem item;
    ScoreTuple score;
};

// Highest total first; equal totals keep their order.
QList<CommandItem> ordered(QList<Scored>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Scored& a, const Scored& b) { return a.score.total > b.score.total; });
    QList<CommandItem> out;
    out.reserve(list.size());
    for (const Scored& s : list) out.append(s.item);
    return out;
}

CommandItem settingsHint(const QString& id, const QString& title, const QString& subtitle, const QString& icon) {
    CommandItem item;
    item.id = id;
    item.title = title;
    item.subtitle = subtitle;
    item.iconSystemName = icon;
    item.category = Category::system;
    item.moduleId = QStringLiteral("quorlin");
    item.actionId = QStringLiteral("settings.open");
    return item;
}

const QString googleTemplate = QStringLiteral("https://www.google.com/search?q={query}");

struct SubCommand {
    const char* word;
    const char* title;
    const char* icon;
};
const SubCommand subCommands[] = {
    {"open", "Open in File Manager", "folder"},
    {"pull", "Git Pull", "arrow.down.circle"},
    {"push", "Git Push", "arrow.up.circle"},
    {"commit", "Git Commit & Push", "checkmark.circle"},
};

} // namespace

int PaletteViewModel::titleScoreOrNone(const QString& q, const CommandItem& item, bool* matched) const {
    const auto s = FuzzyMatcher::score(q, item.title);
    *matched = s.has_value();
    return s.value_or(0);
}

void PaletteViewModel::buildModeResults(FilterMode mode, const QString& q) {
    switch (mode) {
    case FilterMode::file: return buildFileMode(q);
    case FilterMode::clipboard: return buildClipboardMode(q);
    case FilterMode::web: return buildWebMode(q);
    case FilterMode::github: return buildGitHubMode(q);
    case FilterMode::whatsapp: return buildWhatsAppMode(q);
    case FilterMode::timer: return buildTimerMode(q);
    case FilterMode::timeTracking: return buildTimeTrackingMode(q);
    case FilterMode::obsidian: return buildObsidianMode(q);
    case FilterMode::betterDisplay: return buildFilteredModuleMode(QStringLiteral("betterDisplay"), q);
    case FilterMode::homeAssistant: return buildFilteredModuleMode(QStringLiteral("homeAssistant"), q);
    case FilterMode::command: return buildCommandMode(q);
    case FilterMode::app: return buildAppMode(q);
    case FilterMode::ai: return buildAIMode(q);
    }
}

void PaletteViewModel::buildCommandMode(const QString& q) {
    QList<CommandItem> rows;
    if (!q.isEmpty()) {
        const FuzzyMatcher::PreparedQuery prepared(q);
        QList<Scored> scored;
        for (const CommandItem& item : m_allItems) {
            if (!isCommandItem(item)) continue;
            const auto fuzzy = matchScore(prepared, item);
            if (!fuzzy) continue;
            const int frecency = m_frecency->score(item.id);
            scored.append({item, {*fuzzy, frecency, 0, *fuzzy + frecency + clipboardAgePenalty(item)}});
        }
        rows = ordered(scored);
        for (const Scored& s : scored) m_explorerScoresById.insert(s.item.id, s.score);
    } else {
        static const QList<Category> order{Category::window, Category::command, Category::web, Category::ai, Category::system};
        QList<CommandItem> items;
        for (const CommandItem& item : m_allItems)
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
    for (const CommandItem& item : m_allItems) {
        if (item.category != Category::app) continue;
        if (q.isEmpty()) {
            scored.append({item, {}});
            continue;
        }
        bool matched = false;
        const int s = titleScoreOrNone(q, item, &matched);
        if (!matched) continue;
        const int frecency = m_frecency->score(item.id);
        scored.append({item, {s, frecency, 0, s + frecency}});
    }
    setResults(ordered(scored));
}

void PaletteViewModel::buildAIMode(const QString& q) {
    QList<Scored> scored;
    for (const CommandItem& item : m_allItems) {
        if (item.category != Category::ai) continue;
        if (q.isEmpty()) {
            scored.append({item, {}});
            continue;
        }
        bool matched = false;
        const int s = titleScoreOrNone(q, item, &matched);
        if (matched) scored.append({item, {s, 0, 0, s}});
    }
    setResults(ordered(scored));
}

void PaletteViewModel::buildClipboardMode(const QString& q) {
    const auto [filter, rest] = parseClipboardFilter(q);
    m_activeClipboardFilter = filter;
    QList<CommandItem> admitted;
    for (const CommandItem& item : m_allItems) {
        if (item.category != Category::clipboard) continue;
        if (filter) {
            const auto type = item.detailMetadata ? std::optional(item.detailMetadata->value(QStringLiteral("contentType")))
                                                  : std::nullopt;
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
            const int s = titleScoreOrNone(rest, item, &matched);
            if (!matched) continue;
            const int frecency = m_frecency->score(item.id);
            const int age = clipboardAgePenalty(item);
            scored.append({item, {s, frecency, age, s + frecency + age}});
        }
        QList<CommandItem> rows = ordered(scored).mid(0, 100);
        for (const Scored& s : scored) m_explorerScoresById.insert(s.item.id, s.score);
        m_results = rows;
        m_selectedIndex = std::clamp(m_selectedIndex, 0, std::max(int(rows.size()) - 1, 0));
        return;
    }
    m_isClipboardSearchIdle = !isFuzzyExplorerMode();
    const QList<CommandItem> rows = admitted.mid(0, 100);
    if (!resultsMatchById(rows)) setResults(rows);
}

void PaletteViewModel::buildFileMode(const QString& q) {
    if (!m_results.isEmpty() && m_results.first().category != Category::file) m_selectedIndex = 0;
    if (m_folderScopePath) {
        m_activeCustomFileFilter.reset();
        m_isDeepFileSearchMode = false;
        cancelFileSearchWork();
        m_folderScopeQuery = q;
        m_isFileSearchIdle = q.isEmpty();
        loadFolderContents();
        return;
    }
    const auto [deep, rest] = parseDeepFileSearchQuery(q);
    m_isDeepFileSearchMode = deep;
    const auto [filter, s] = parseFileFilter(rest);
    m_activeCustomFileFilter = filter;
    m_fileSearchDebounce.stop();
    m_autoDeepSearchFallback.stop();
    std::optional<QSet<QString>> extensions;
    if (filter) extensions = QSet<QString>(filter->extensions.begin(), filter->extensions.end());
    if (!s.isEmpty()) {
        m_isFileSearchIdle = false;
        scheduleFileSearch(s, extensions, deep);
    } else {
        if (m_fileSearch) m_fileSearch->cancelAll();
        m_isFileSearchIdle = !isFuzzyExplorerMode();
        loadRecentFiles(extensions);
    }
}

void PaletteViewModel::buildWebMode(const QString& q) {
    const auto [site, r] = parseWebSiteFilter(q);
    m_activeWebSite = site;
    // Nothing to search yet: the site hints stand in for the list (they would otherwise never show).
    m_isWebSearchIdle = r.isEmpty() && !isFuzzyExplorerMode();
    QList<CommandItem> rows;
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
            item.shortcutHint = s.shortcutHint();
            rows.append(item);
        }
    } else if (site && r.isEmpty()) {
        CommandItem item = siteItem(*site, QStringLiteral("web.search.") + site->trigger, QStringLiteral("Search ") + site->displayName + QStringLiteral("..."),
                                    QStringLiteral("Type to search ") + site->displayName, QStringLiteral("web.open.") + site->trigger);
        item.shortcutHint = site->shortcutHint();
        rows.append(item);
    } else {
        const QString w = r.isEmpty() ? q : r;
        WebSearchSite chosen;
        if (site) {
            chosen = *site;
        } else {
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

void PaletteViewModel::buildGitHubMode(const QString& q) {
    if (!m_config.github.enabled) {
        setResults({settingsHint(QStringLiteral("github.enable.settings"), QStringLiteral("Enable GitHub Integration"),
                                 QStringLiteral("Open Settings → Advanced and enable GitHub Integration"),
                                 QStringLiteral("chevron.left.forwardslash.chevron.right"))});
        return;
    }
    QList<CommandItem> repos;
    for (const CommandItem& item : m_allItems)
        if (item.moduleId == QLatin1String("github")) repos.append(item);

    const QStringList words = q.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2) {
        const QString last = words.last().toLower();
        const SubCommand* chosen = nullptr;
        for (const SubCommand& sc : subCommands)
            if (QString::fromLatin1(sc.word).startsWith(last)) { chosen = &sc; break; }
        if (chosen) {
            const QString repoText = words.mid(0, words.size() - 1).join(QLatin1Char(' ')).trimmed().toLower();
            const QStringList repoWords = repoText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QList<std::pair<CommandItem, QString>> candidates;
            for (const CommandItem& repo : repos) {
                const auto path = githubLocalPathProvider ? githubLocalPathProvider(repo.title) : std::nullopt;
                if (!path) continue;
                const QString title = repo.title.toLower();
                if (std::all_of(repoWords.begin(), repoWords.end(), [&](const QString& w) { return title.contains(w); }))
                    candidates.append({repo, *path});
            }
            if (candidates.isEmpty()) {
                QList<std::tuple<int, CommandItem, QString>> fuzzy;
                for (const CommandItem& repo : repos) {
                    const auto path = githubLocalPathProvider ? githubLocalPathProvider(repo.title) : std::nullopt;
                    const auto s = FuzzyMatcher::score(repoText, repo.title);
                    if (path && s && *s > 44) fuzzy.append({*s, repo, *path});
                }
                std::stable_sort(fuzzy.begin(), fuzzy.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
                for (qsizetype i = 0; i < std::min<qsizetype>(fuzzy.size(), 3); ++i)
                    candidates.append({std::get<1>(fuzzy[i]), std::get<2>(fuzzy[i])});
            }
            QList<CommandItem> rows;
            const QString word = QString::fromLatin1(chosen->word);
            for (const auto& [repo, path] : candidates) {
                CommandItem item;
                item.id = QStringLiteral("github.inline.") + repo.title + QLatin1Char('.') + word;
                item.title = QString::fromUtf8(chosen->title) + QStringLiteral(" — ") + repo.title;
                item.subtitle = path;
                item.iconSystemName = QString::fromLatin1(chosen->icon);
                item.category = Category::command;
                item.moduleId = QStringLiteral("github");
                item.actionId = word == QLatin1String("open") ? QStringLiteral("github.open-local.") + path
                                                              : QStringLiteral("github.") + word + QLatin1Char('.') + path;
                rows.append(item);
            }
            setResults(rows);
            return;
        }
    }
    QList<CommandItem> rows;
    const QString trigger = m_config.search.githubTrigger.trimmed().toLower();
    for (const CommandItem& item : m_allItems)
        if (item.moduleId != QLatin1String("github") && item.alias && item.alias->toLower() == trigger) rows.append(item);
    QList<Scored> scored;
    const QStringList lowerWords = q.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (q.isEmpty()) {
        for (const CommandItem& repo : repos) scored.append({repo, {0, m_frecency->score(repo.id), 0, m_frecency->score(repo.id)}});
    } else {
        for (const CommandItem& repo : repos) {
            const QString title = repo.title.toLower();
            if (std::all_of(lowerWords.begin(), lowerWords.end(), [&](const QString& w) { return title.contains(w); })) {
                bool matched = false;
                const int s = titleScoreOrNone(q, repo, &matched);
                const int f = m_frecency->score(repo.id);
                scored.append({repo, {s, f, 1000, s + f + 1000}});
            }
        }
        if (scored.isEmpty()) {
            for (const CommandItem& repo : repos) {
                bool matched = false;
                const int s = titleScoreOrNone(q, repo, &matched);
                if (!matched) continue;
                const int f = m_frecency->score(repo.id);
                scored.append({repo, {s, f, 0, s + f}});
            }
        }
    }
    rows += ordered(scored);
    for (const Scored& s : scored) m_explorerScoresById.insert(s.item.id, s.score);
    setResults(rows);
}

void PaletteViewModel::buildWhatsAppMode(const QString& q) {
    if (!m_config.whatsapp.enabled) {
        setResults({settingsHint(QStringLiteral("whatsapp.enable.settings"), QStringLiteral("Enable WhatsApp Integration"),
                                 QStringLiteral("Open Settings → Advanced and enable WhatsApp Integration"), QStringLiteral("message.fill"))});
        return;
    }
    QList<Scored> scored;
    QList<CommandItem> contacts;
    for (const CommandItem& item : m_allItems)
        if (item.moduleId == QLatin1String("whatsapp")) contacts.append(item);
    const QString lowered = q.toLower();
    for (const CommandItem& c : contacts)
        if (q.isEmpty() || c.title.toLower().contains(lowered)) scored.append({c, {0, 0, 0, m_frecency->score(c.id)}});
    if (scored.isEmpty() && !q.isEmpty()) {
        for (const CommandItem& c : contacts) {
            bool matched = false;
            const int s = titleScoreOrNone(q, c, &matched);
            if (matched) scored.append({c, {s, 0, 0, s + m_frecency->score(c.id)}});
        }
    }
    setResults(ordered(scored));
}

void PaletteViewModel::buildTimerMode(const QString& q) {
    setResults(timerModule ? timerModule->searchItems(q) : QList<CommandItem>{});
}

void PaletteViewModel::buildTimeTrackingMode(const QString& q) {
    const std::optional<QString> remembered = selectedItem() ? std::optional(selectedItem()->id) : std::nullopt;
    m_results = timeTrackingModule ? timeTrackingModule->searchItems(q) : QList<CommandItem>{};
    m_selectedIndex = 0;
    if (remembered)
        for (int i = 0; i < m_results.size(); ++i)
            if (m_results[i].id == *remembered) { m_selectedIndex = i; break; }
}

void PaletteViewModel::buildObsidianMode(const QString& q) {
    ++m_obsidianSearchId;
    m_obsidianContentSearchDelay.stop();
    m_isObsidianContentSearching = false;
    if (!obsidianModule || !obsidianModule->isEnabled() || !obsidianModule->hasVaultFiles()) return setResults({});
    QList<Scored> scored;
    if (!q.isEmpty()) {
        for (const CommandItem& note : obsidianModule->filenameSearch(q)) {
            bool matched = false;
            const int s = titleScoreOrNone(q, note, &matched);
            scored.append({note, {s, 0, 0, s + m_frecency->score(note.id)}});
        }
        setResults(ordered(scored));
        if (obsidianModule->cliAvailable()) {
            m_isObsidianContentSearching = true;
            startObsidianContentSearch(q);
        }
        return;
    }
    for (const CommandItem& note : obsidianModule->recentFiles(20)) scored.append({note, {0, 0, 0, m_frecency->score(note.id)}});
    setResults(ordered(scored));
}

void PaletteViewModel::buildFilteredModuleMode(const QString& moduleId, const QString& q) {
    QList<CommandItem> all;
    for (const CommandItem& item : m_allItems)
        if (item.moduleId == moduleId) all.append(item);
    if (all.isEmpty() && moduleId == QLatin1String("homeAssistant")) {
        setResults({settingsHint(QStringLiteral("homeAssistant.notConfigured"), QStringLiteral("Home Assistant not configured"),
                                 QStringLiteral("Open Settings to enable the integration and add your URL and access token"),
                                 QStringLiteral("house"))});
        return;
    }
    // Without anything to apply here the display module offers no rows: say so, and where to look why.
    if (all.isEmpty() && moduleId == QLatin1String("betterDisplay")) {
        setResults({settingsHint(QStringLiteral("betterDisplay.nothingToApply"), QStringLiteral("No display profiles to apply here"),
                                 QStringLiteral("Open Settings → Display to see what can be controlled and to add profiles"),
                                 QStringLiteral("display"))});
        return;
    }
    QList<CommandItem> rows;
    for (const CommandItem& item : all) {
        const QString& text = item.subtitle ? *item.subtitle : item.title;
        if (q.isEmpty() || item.title.contains(q, Qt::CaseInsensitive) || text.contains(q, Qt::CaseInsensitive)) rows.append(item);
    }
    setResults(rows);
}
