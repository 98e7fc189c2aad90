/*
 * Answers what is typed in the palette's GitHub mode and opens the views behind its rows. A search
 * first tries to read the text as repository words plus an action; only if that gives no answer
 * does it rank the repositories by title and past use. Tab on a repository opens its action list,
 * and running a commit row opens the message view. The module is reached through three callbacks
 * bound in install, each of which may be unset or outlive the module, so each use has a fallback.
 */
#include "CommandPalette/Integrations/GitHubPaletteMode.h"

#include "CommandPalette/FuzzyMatcher.h"
#include "CommandPalette/Integrations/GitHubModule.h"
#include "CommandPalette/Integrations/GitHubPaletteViews.h"
#include "CommandPalette/PaletteViewModel.h"
#include "HaldenCore/Palette/ActionPayload.h"
#include "HaldenCore/Palette/ModuleRow.h"

#include <algorithm>

namespace {

struct SubCommand {
    const char* word;
    const char* title;
    const char* icon;
};
// The first entry that starts with the typed word is taken, so the order decides ties: "p" and
// "pu" mean pull, and push needs at least "pus". The word also becomes part of the row's id and,
// except for "open", of its action id.
const SubCommand subCommands[] = {
    {"open", "Open in File Manager", "folder"},
    {"pull", "Git Pull", "arrow.down.circle"},
    {"push", "Git Push", "arrow.up.circle"},
    {"commit", "Git Commit & Push", "checkmark.circle"},
};

// Compares case-sensitively, so callers lower both sides first. An empty word list matches any
// title.
bool containsAll(const QString& title, const QStringList& words) {
    return std::all_of(words.begin(), words.end(), [&](const QString& w) { return title.contains(w); });
}

} // namespace

// "<repository words> <action>": the action on the clones whose names hold every word, else on the three best
// fuzzy matches. None when the last word starts no action.
std::optional<PaletteModeAnswer> GitHubPaletteMode::inlineActions(const QList<CommandItem>& repos, const QString& q) const {
    const QStringList words = q.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A single word is a plain search, so "pull" alone looks for repositories of that name.
    if (words.size() < 2) return std::nullopt;
    const QString last = words.last().toLower();
    const SubCommand* chosen = nullptr;
    // A beginning is enough: "app c" asks for a commit on "app". Once an action is chosen, an
    // answer is returned even if no clone matches, and search() then does not fall back to ranking
    // titles.
    for (const SubCommand& sc : subCommands)
        if (QString::fromLatin1(sc.word).startsWith(last)) { chosen = &sc; break; }
    if (!chosen) return std::nullopt;
    const QString repoText = words.mid(0, words.size() - 1).join(QLatin1Char(' ')).trimmed().toLower();
    const QStringList repoWords = repoText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<std::pair<CommandItem, QString>> candidates;
    for (const CommandItem& repo : repos) {
        // An empty std::function throws when called, hence the test; without the callback no
        // repository counts as cloned.
        const auto path = m_localPath ? m_localPath(repo.title) : std::nullopt;
        if (path && containsAll(repo.title.toLower(), repoWords)) candidates.append({repo, *path});
    }
    if (candidates.isEmpty()) {
        QList<std::tuple<int, CommandItem, QString>> fuzzy;
        for (const CommandItem& repo : repos) {
            const auto path = m_localPath ? m_localPath(repo.title) : std::nullopt;
            const auto s = FuzzyMatcher::score(repoText, repo.title);
            // The limit is exclusive: a score of 44 is dropped and 45 is kept.
            if (path && s && *s > 44) fuzzy.append({*s, repo, *path});
        }
        // Highest score first, with equal scores left in the palette's order. Scores of 60, 80, 50
        // and 80 give the two 80s and then the 60.
        std::stable_sort(fuzzy.begin(), fuzzy.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
        for (qsizetype i = 0; i < std::min<qsizetype>(fuzzy.size(), 3); ++i)
            candidates.append({std::get<1>(fuzzy[i]), std::get<2>(fuzzy[i])});
    }
    PaletteModeAnswer answer;
    answer.emptyLine = PaletteModes::noMatchLine(repoText, QStringLiteral("cloned repository")); // actions need a clone
    const QString word = QString::fromLatin1(chosen->word);
    for (const auto& [repo, path] : candidates) {
        CommandItem item;
        item.id = QStringLiteral("github.inline.") + repo.title + QLatin1Char('.') + word;
        item.title = QString::fromUtf8(chosen->title) + QStringLiteral(" — ") + repo.title;
        item.subtitle = path;
        item.iconSystemName = QString::fromLatin1(chosen->icon);
        item.category = CommandItem::Category::command;
        item.moduleId = GitHubModule::moduleId;
        // "open" needs its own prefix because "github.open." is followed by a web address in the
        // repository rows, while here the argument is a folder.
        item.actionId = word == QLatin1String("open") ? QStringLiteral("github.open-local.") + path
                                                      : QStringLiteral("github.") + word + QLatin1Char('.') + path;
        answer.rows.append(item);
    }
    return answer;
}

void GitHubPaletteMode::search(const PaletteModeSearch& search) {
    const PaletteViewModel& palette = search.palette();
    const HaldenConfig& config = palette.config();
    const QString& q = search.query();
    if (!config.github.enabled) {
        search.answer({{settingsHintRow(QStringLiteral("github.enable.settings"), QStringLiteral("Enable GitHub Integration"),
                                                   QStringLiteral("Open Settings → Advanced and enable GitHub Integration"),
                                                   QStringLiteral("chevron.left.forwardslash.chevron.right"))}});
        return;
    }
    QList<CommandItem> repos;
    for (const CommandItem& item : palette.allItems())
        if (item.moduleId == GitHubModule::moduleId) repos.append(item);
    if (auto actions = inlineActions(repos, q)) return search.answer(*actions);

    PaletteModeAnswer answer;
    // Rows of other modules whose alias equals this mode's trigger come before the repositories,
    // whatever the query is. They are not ranked and get no entry in explorerScores.
    const QString trigger = config.search.trigger(GitHubConfig::paletteEntry()).trimmed().toLower();
    for (const CommandItem& item : palette.allItems())
        if (item.moduleId != GitHubModule::moduleId && item.alias && item.alias->toLower() == trigger) answer.rows.append(item);
    QList<PaletteModes::Scored> scored;
    const QStringList lowerWords = q.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (q.isEmpty()) {
        // With nothing typed, past use alone sets the score. In each entry the fourth number is
        // the sum of the first three.
        for (const CommandItem& repo : repos) scored.append({repo, {0, palette.frecency(repo.id), 0, palette.frecency(repo.id)}});
    } else {
        for (const CommandItem& repo : repos) {
            // Titles holding every typed word, in any order, form the first pass. A title score of
            // 50 and a frecency of 7 give 50 + 7 + 1000 = 1057.
            if (!containsAll(repo.title.toLower(), lowerWords)) continue;
            const int s = PaletteModes::titleScore(q, repo);
            const int f = palette.frecency(repo.id);
            scored.append({repo, {s, f, 1000, s + f + 1000}});
        }
        // The looser title match runs only when the first pass found nothing, so its rows never
        // mix with exact ones. Here `matched` decides whether a row stays, not the score; 50 and 7
        // now give 57.
        if (scored.isEmpty()) {
            for (const CommandItem& repo : repos) {
                bool matched = false;
                const int s = PaletteModes::titleScore(q, repo, &matched);
                if (!matched) continue;
                const int f = palette.frecency(repo.id);
                scored.append({repo, {s, f, 0, s + f}});
            }
        }
    }
    answer.rows += PaletteModes::ordered(scored);
    for (const PaletteModes::Scored& s : scored) answer.explorerScores.insert(s.item.id, s.score);
    answer.emptyLine = emptyLine(!repos.isEmpty(), q);
    search.answer(answer);
}

QString GitHubPaletteMode::emptyLine(bool anyRepository, const QString& query) const {
    const Fetching fetching = m_fetchState ? m_fetchState() : Fetching{};
    if (fetching.problem) return fetching.problem->text(QStringLiteral("Check the token in Settings > GitHub."));
    // Tested before the running fetch: while a refresh runs over a list that is already there, an
    // empty result means that the words matched nothing, not that the list is still loading.
    if (anyRepository) return PaletteModes::noMatchLine(query, QStringLiteral("repository"));
    if (fetching.running) return QStringLiteral("Loading repositories…");
    return QStringLiteral("No repositories yet. Add a token or a project folder in Settings > GitHub.");
}

std::optional<QString> GitHubPaletteMode::commandRowsModule() const { return GitHubModule::moduleId; }

const QList<PaletteShortcuts::ShortcutEntry>& GitHubPaletteMode::shortcuts() {
    static const QList<PaletteShortcuts::ShortcutEntry> table{
        {QStringLiteral("Repo Actions"), {QStringLiteral("Tab")}},
        {QStringLiteral("Run Action N"), {QStringLiteral("Ctrl"), QStringLiteral("1-9")}},
        {QStringLiteral("Run Selected"), {QStringLiteral("Enter")}},
        {QStringLiteral("Back to Repos"), {QStringLiteral("Esc")}},
    };
    return table;
}

// The dot that ends "github.open." keeps "github.open-local." rows out. The title is passed on as
// the repository's name, which works because the module's repository rows use the full name as
// their title.
bool GitHubPaletteMode::tabOnRow(PaletteViewModel& palette, const CommandItem& row) {
    if (row.moduleId != GitHubModule::moduleId) return false;
    if (!row.actionId.startsWith(QLatin1String("github.open.")) && !row.actionId.startsWith(QLatin1String("github.repo.")))
        return false;
    palette.openSubView(std::make_shared<GitHubRepositoryActions>(row.title, m_subCommands ? m_subCommands(row.title) : QList<CommandItem>{}));
    return true;
}

// A payload with a line break already carries its message, so no view is opened for it; otherwise
// running the finished commit would ask for the message again.
bool GitHubPaletteMode::runRow(PaletteViewModel& palette, const CommandItem& row) {
    const auto path = ActionPayload::after(row.actionId, GitHubCommitMessage::actionPrefix);
    if (!path || path->contains(QLatin1Char('\n'))) return false; // with its message it commits
    palette.openSubView(std::make_shared<GitHubCommitMessage>(*path));
    return true;
}

// The callbacks hold the module weakly, so the palette does not keep it alive. Each call locks it
// for its own duration; once the module is gone they give no path, no actions and an idle state
// without a problem. The fetch state is read anew on each call, not stored at installation.
void GitHubPaletteMode::install(PaletteViewModel& palette, std::weak_ptr<GitHubModule> module) {
    auto localPath = [module](const QString& repo) {
        const auto m = module.lock();
        return m ? m->localPath(repo) : std::nullopt;
    };
    auto subCommands = [module](const QString& repo) {
        const auto m = module.lock();
        return m ? m->subCommands(repo) : QList<CommandItem>{};
    };
    auto fetchState = [module] {
        const auto m = module.lock();
        return m ? Fetching{m->isFetching(), m->lastFetchProblem()} : Fetching{};
    };
    palette.installModeProvider(std::make_shared<GitHubPaletteMode>(localPath, subCommands, fetchState));
}
