// Finding local clones of GitHub repositories below the project folders. File system only.
#include "CommandPalette/Integrations/GitHubModule.h"
#include "HaldenCore/Core/TextTrim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <deque>

Q_DECLARE_LOGGING_CATEGORY(lcGitHub)

namespace {

// Compared with the bare folder name at every depth, and case-sensitively.
const QSet<QString>& neverEntered() {
    static const QSet<QString> names{QStringLiteral(".git"), QStringLiteral("node_modules"), QStringLiteral(".build"),
                                     QStringLiteral("build"), QStringLiteral("DerivedData"), QStringLiteral(".swiftpm")};
    return names;
}

// Counted from the configured folder, which is 0. Folders at depth 3 are still listed, so a clone
// can be found up to four levels below the configured folder.
constexpr int deepestListedFolder = 3;

// A file that can't be opened and one that isn't valid UTF-8 give the same empty result, so
// callers treat both as absent.
std::optional<QString> readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// "~/src" keeps its slash through mid(1) and becomes the home path plus "/src"; a form such as
// "~name" is left as it stands.
QString expandTilde(const QString& folder) {
    if (folder == QLatin1String("~")) return QDir::homePath();
    if (folder.startsWith(QLatin1String("~/"))) return QDir::homePath() + folder.mid(1);
    return folder;
}

QString resolved(const QString& path, const QString& against) {
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : against + QLatin1Char('/') + path);
}

// The configuration file of the working copy at `repo`: its own, a linked git folder's, or the common one.
std::optional<QString> configFile(const QString& repo) {
    const QString dotgit = repo + QStringLiteral("/.git");
    if (QFileInfo(dotgit).isDir()) return dotgit + QStringLiteral("/config");
    // In a linked worktree or a submodule, .git is a small text file that names the real git
    // folder.
    const auto link = readUtf8(dotgit);
    if (!link) return std::nullopt;
    const QString text = link->trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Split at the first colon only, so a drive letter in the path survives: "gitdir:
    // C:/w/.git/worktrees/x" yields "gitdir" and " C:/w/.git/worktrees/x", and the last piece is
    // trimmed and used.
    QStringList pieces = colon < 0 ? QStringList{text} : QStringList{text.left(colon), text.mid(colon + 1)};
    pieces.removeAll(QString());
    if (pieces.isEmpty()) return std::nullopt;
    const QString gitFolder = resolved(pieces.last().trimmed(), repo);
    // A linked worktree's git folder has no remotes of its own and points to the shared one. From
    // /w/.git/worktrees/x, a commondir of "../.." resolves to /w/.git, whose config is then read.
    if (const auto common = readUtf8(gitFolder + QStringLiteral("/commondir")))
        return resolved(common->trimmed(), gitFolder) + QStringLiteral("/config");
    return gitFolder + QStringLiteral("/config");
}

} // namespace

std::optional<QString> GitHubModule::originRemoteURL(const QString& path) {
    const auto file = configFile(path);
    if (!file) return std::nullopt;
    const auto text = readUtf8(*file);
    if (!text) return std::nullopt;
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    bool inOrigin = false;
    for (const QString& raw : text->split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = TextTrim::spacesAndTabs(raw).toString();
        if (line.startsWith(QLatin1Char('['))) {
            // Every section header sets the flag anew, so a url under another remote is not picked
            // up.
            inOrigin = line.toLower() == QLatin1String("[remote \"origin\"]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inOrigin || equals < 0) continue;
        // The whole key is compared, so pushurl doesn't count, and only the first equals sign
        // separates, so later ones stay in the value. The first url wins.
        if (line.left(equals).trimmed().toLower() == QLatin1String("url")) return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> GitHubModule::githubFullName(const QString& url) {
    if (!url.contains(webHost)) return std::nullopt;
    QString text = url;
    if (text.endsWith(QLatin1String(".git"))) text.chop(4);
    const QString scpMarker = webHost + QLatin1Char(':');
    // The form git@host:owner/repo.git has lost its suffix by now, and what follows the colon is
    // already owner/repo.
    if (const qsizetype at = text.lastIndexOf(scpMarker); at >= 0) return text.mid(at + scpMarker.size());
    const QString pathMarker = webHost + QLatin1Char('/');
    const qsizetype at = text.lastIndexOf(pathMarker);
    if (at < 0) return std::nullopt;
    QString rest = text.mid(at + pathMarker.size());
    if (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    const QStringList pieces = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < 2) return std::nullopt;
    // Anything after the second piece is dropped, so owner/repo/tree/main gives owner/repo.
    return pieces[0] + QLatin1Char('/') + pieces[1];
}

// Breadth-first, with a queue of folders and their depths. It works only on its argument, so
// refreshRepos can run it on a worker with a copy of the folder list.
QMap<QString, QString> GitHubModule::discoverLocalRepos(const QStringList& folders) {
    QMap<QString, QString> found;
    for (const QString& configured : folders) {
        std::deque<std::pair<QString, int>> work{{expandTilde(configured), 0}};
        while (!work.empty()) {
            // The pair is copied, not referenced, because pop_front destroys the original.
            const auto [folder, depth] = work.front();
            work.pop_front();
            const QDir dir(folder);
            if (!dir.exists()) continue;
            const QStringList names =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
            for (const QString& name : names) {
                if (neverEntered().contains(name)) continue;
                const QString child = folder + QLatin1Char('/') + name;
                if (!QFileInfo(child).isDir()) continue;
                if (QFileInfo::exists(child + QStringLiteral("/.git"))) {
                    if (const auto origin = originRemoteURL(child)) {
                        if (const auto fullName = githubFullName(*origin)) {
                            // Keys are lower case because GitHub's names ignore case; lookups must
                            // lower theirs as well. When two clones share a name, the one found
                            // later replaces the earlier.
                            found.insert(fullName->toLower(), child);
                            // A clone with a GitHub origin is not searched further. One without
                            // falls through and is entered like a plain folder, so clones nested
                            // inside it are still found.
                            continue;
                        }
                    }
                }
                // This limit also ends the walk when a symbolic link leads back to a parent, since
                // isDir follows links.
                if (depth == deepestListedFolder) continue;
                work.emplace_back(child, depth + 1);
            }
        }
    }
    qCInfo(lcGitHub).noquote() << QStringLiteral("Scanned local repos: found %1 GitHub-linked clones.").arg(found.size());
    return found;
}
