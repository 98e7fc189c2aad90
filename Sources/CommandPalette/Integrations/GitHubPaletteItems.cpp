// The GitHub module's palette entries and a repository's sub-commands.
#include "CommandPalette/Integrations/GitHubModule.h"

namespace {

const QString codeIcon = QStringLiteral("chevron.left.forwardslash.chevron.right");

// Builds the rows of this module in one place, so that each carries the moduleId by which
// GitHubPaletteMode::search picks repositories out of the palette's items. The actionId packs verb
// and argument into one string: "github.pull." followed by the clone's folder, or "github.open."
// followed by a web address.
CommandItem githubItem(const QString& id, const QString& title, const std::optional<QString>& subtitle, const QString& icon,
                       CommandItem::Category category, const std::optional<QString>& hint, const QString& actionId) {
    CommandItem item;
    item.id = id;
    item.title = title;
    item.subtitle = subtitle;
    item.iconSystemName = icon;
    item.category = category;
    item.shortcutHint = hint;
    item.moduleId = GitHubModule::moduleId;
    item.actionId = actionId;
    return item;
}

// Sub-command keys inside the palette's own panel use Ctrl.
QString hint(int digit) { return QStringLiteral("Ctrl+%1").arg(digit); }

} // namespace

QString GitHubModule::webAddress(const QString& fullName) {
    return QStringLiteral("https://") + webHost + QLatin1Char('/') + fullName;
}

// The fetched list wins: clones get rows of their own only while m_cachedAPIRepos is empty, and
// otherwise show up just as the "local clone" mark that makeItem adds. The rows are a snapshot of
// m_cachedAPIRepos and m_localPaths, so a change to either stays out of the palette until this
// runs again. With both empty the list becomes empty.
void GitHubModule::rebuildCachedItems() {
    QList<CommandItem> items;
    if (!m_cachedAPIRepos.isEmpty()) {
        items.reserve(m_cachedAPIRepos.size());
        for (const GitHubAPIRepo& repo : m_cachedAPIRepos) items.append(makeItem(repo));
    } else {
        // QMap keeps its keys in ascending order of their characters.
        for (auto it = m_localPaths.cbegin(); it != m_localPaths.cend(); ++it)
            items.append(githubItem(QStringLiteral("github.local.") + it.key(), it.key(), QStringLiteral("local clone"), codeIcon,
                                    CommandItem::Category::web, std::nullopt,
                                    QStringLiteral("github.open.") + webAddress(it.key())));
    }
    m_cachedRepos = items;
}

// The subtitle joins the known facts in a fixed order: a private C++ repository with 12 stars and
// a clone reads "C++ · ★ 12 · private · local clone". Zero stars are left out. The mark depends on
// m_localPaths as it is now, so the clones must be in place before the rows are built.
CommandItem GitHubModule::makeItem(const GitHubAPIRepo& repo) const {
    QStringList parts;
    if (repo.language) parts.append(*repo.language);
    if (repo.stargazersCount > 0) parts.append(QStringLiteral("★ ") + QString::number(repo.stargazersCount));
    if (repo.fork) parts.append(QStringLiteral("fork"));
    if (repo.isPrivate) parts.append(QStringLiteral("private"));
    if (hasLocalClone(repo.fullName)) parts.append(QStringLiteral("local clone"));
    // The description is shown only when there is no fact at all; if it is missing or empty too,
    // the row gets no subtitle rather than a blank one.
    const QString text = parts.isEmpty() ? repo.description.value_or(QString()) : parts.join(QStringLiteral(" · "));
    return githubItem(QStringLiteral("github.repo.") + QString::number(repo.id), repo.fullName,
                      text.isEmpty() ? std::nullopt : std::optional(text),
                      repo.isPrivate ? QStringLiteral("lock.circle") : codeIcon, CommandItem::Category::web, std::nullopt,
                      QStringLiteral("github.open.") + repo.htmlUrl);
}

// The digits in the hints follow the rows' positions, so order and numbers must change together.
// With a clone the list runs from 1 to 7, the remote row second and the copy row last; without one
// those two are the whole list and take 1 and 2.
QList<CommandItem> GitHubModule::subCommands(const QString& repo) const {
    // The part after the last slash: "owner/app" gives "app", and a name without a slash stays
    // whole.
    const QString name = repo.section(QLatin1Char('/'), -1);
    const QString address = webAddress(repo);
    const auto path = localPath(repo);
    using C = CommandItem::Category;
    const CommandItem remote = githubItem(QStringLiteral("github.sub.remote.") + repo, QStringLiteral("Open on GitHub"), address,
                                          QStringLiteral("globe"), C::web, hint(path ? 2 : 1), QStringLiteral("github.open.") + address);
    const CommandItem copy = githubItem(QStringLiteral("github.sub.copyurl.") + repo, QStringLiteral("Copy repo URL"), address,
                                        QStringLiteral("link"), C::command, hint(path ? 7 : 2), QStringLiteral("github.copyurl.") + address);
    if (!path) return {remote, copy};
    const QString p = *path;
    return {
        githubItem(QStringLiteral("github.sub.open.") + repo, QStringLiteral("Open local folder"), p, QStringLiteral("folder"), C::command,
                   hint(1), QStringLiteral("github.open-local.") + p),
        remote,
        githubItem(QStringLiteral("github.sub.pull.") + repo, QStringLiteral("Git Pull"), QStringLiteral("Pull latest changes for ") + name,
                   QStringLiteral("arrow.down.circle"), C::command, hint(3), QStringLiteral("github.pull.") + p),
        githubItem(QStringLiteral("github.sub.push.") + repo, QStringLiteral("Git Push"), QStringLiteral("Push local commits for ") + name,
                   QStringLiteral("arrow.up.circle"), C::command, hint(4), QStringLiteral("github.push.") + p),
        githubItem(QStringLiteral("github.sub.commit.") + repo, QStringLiteral("Git Commit & Push"),
                   QStringLiteral("Stage all, commit, and push ") + name, QStringLiteral("checkmark.circle"), C::command, hint(5),
                   QStringLiteral("github.commit.") + p),
        githubItem(QStringLiteral("github.sub.terminal.") + repo, QStringLiteral("Open in Terminal"), p, QStringLiteral("terminal"),
                   C::command, hint(6), QStringLiteral("github.terminal.") + p),
        copy,
    };
}

// The keys of m_localPaths are lower case, so the name is lowered before the lookup: "Owner/App"
// finds the clone stored as "owner/app". hasLocalClone must lower it the same way, or a row's mark
// and its actions would disagree.
std::optional<QString> GitHubModule::localPath(const QString& repo) const {
    const auto it = m_localPaths.constFind(repo.toLower());
    if (it == m_localPaths.cend()) return std::nullopt;
    return *it;
}

bool GitHubModule::hasLocalClone(const QString& repo) const { return m_localPaths.contains(repo.toLower()); }
