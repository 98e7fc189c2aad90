/*
 * Holds the pane's rules as plain functions of their arguments, so none of them reads the
 * configuration or changes a list in place. Folder paths pass through shortened() on their way
 * into the list and through expanded() on their way out to a real location. Functions that may
 * decline a change return an empty optional, which the caller takes as nothing to write.
 */
#include "Halden/Settings/Integrations/GitHubPaneModel.h"

#include <QFileInfo>

namespace GitHubPaneModel {

QString countText(int repoCount) { return QStringLiteral("%1 repositories cached").arg(repoCount); }
QString cachedText(int repoCount) { return QStringLiteral("✓ ") + countText(repoCount); }

QString statusText(const std::optional<QString>& statusMessage, int repoCount) {
    if (statusMessage) return *statusMessage;
    return repoCount < 1 ? notTested : cachedText(repoCount);
}

QString shortened(const QString& path, const QString& home) {
    // Every absolute path starts with an empty home plus "/", so without this check "/srv/x" would
    // turn into "~/srv/x". A home folder is expected without a trailing slash, or its subfolders
    // would not match below.
    if (home.isEmpty()) return path;
    if (path == home) return QStringLiteral("~");
    // Only a real subfolder: "/home/annabel" must not shorten "/home/anna".
    if (path.startsWith(home + u'/')) return u'~' + path.mid(home.size());
    return path;
}

QString expanded(const QString& stored, const QString& home) {
    if (stored == QLatin1String("~")) return home;
    // Only "~" itself and "~/" are expanded; "~anna/src" stays as it is. mid(1) keeps the slash,
    // so "~/src" becomes "/home/anna/src".
    if (stored.startsWith(QLatin1String("~/"))) return home + stored.mid(1);
    return stored;
}

QString folderName(const QString& stored, const QString& home) {
    // Expanding first makes "~" show as "anna". A path with no last component, such as "/", falls
    // back to the stored text so the row is never left without a name.
    const QString name = QFileInfo(expanded(stored, home)).fileName();
    return name.isEmpty() ? stored : name;
}

std::optional<QStringList> adding(const QStringList& folders, const QString& chosenPath, const QString& home) {
    const QString entry = shortened(chosenPath, home);
    // Compared after shortening, so choosing "/home/anna/src" is recognized as the listed "~/src".
    if (folders.contains(entry)) return std::nullopt;
    return folders + QStringList{entry};
}

std::optional<QStringList> replacing(const QStringList& folders, qsizetype index, const QString& chosenPath, const QString& home) {
    if (index < 0 || index >= folders.size()) return std::nullopt;
    QStringList out = folders;
    out[index] = shortened(chosenPath, home);
    return out;
}

QList<QuickActionText> quickActions() {
    using A = GitHubQuickAction;
    // The array order is the order of the choices on the page. An action added to the enum needs
    // an entry here, or the page will not offer it.
    const std::pair<A, const char*> descriptions[] = {
        {A::openLocalFolder, "Show the local clone in the file manager."},
        {A::openOnGitHub, "Open the repository page in your browser."},
        {A::gitPull, "Pull the local clone."},
        {A::gitPush, "Push local commits from the clone."},
        {A::gitCommitPush, "Stage everything, commit and push the clone."},
        {A::openInTerminal, "Open the local clone in your terminal."},
        {A::copyRepoURL, "Copy the repository URL."},
    };
    QList<QuickActionText> out;
    for (const auto& [action, description] : descriptions) out.append({action, displayName(action), QString::fromUtf8(description)});
    return out;
}

} // namespace GitHubPaneModel
