/*
 * Holds the rules behind the File Manager pane as functions without widgets: they work on the
 * lists, texts and configuration passed in and store nothing themselves. Home folder and current
 * time are parameters, so the results depend on the arguments alone, apart from the random ids of
 * new folder shortcuts. Functions that change a list report whether they did, which tells the
 * caller whether there is something to store.
 */
#include "Halden/Settings/Files/FinderPaneModel.h"

#include "Halden/Settings/Apps/LetterKeyChoice.h"

#include <QUuid>

#include <algorithm>

namespace FinderPaths {

// With home "/home/me", "/home/me/Docs" becomes "~/Docs". The slash in the comparison keeps
// "/home/mel" from being taken for a folder inside it.
QString homeRelative(const QString& path, const QString& home) {
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + u'/')) return u'~' + path.mid(home.size());
    return path;
}

// Reverses homeRelative for "~" and texts starting with "~/". Other texts, such as "~other/Docs",
// come back unchanged.
QString expandTilde(const QString& text, const QString& home) {
    if (text == QLatin1String("~")) return home;
    if (text.startsWith(QLatin1String("~/"))) return home + text.mid(1);
    return text;
}

// Takes the last part that is not empty, so "/data/Work/" gives "Work". "~" is expanded first and
// gives the name of the home folder; "/" has no part and gives an empty text.
QString folderName(const QString& text, const QString& home) {
    const QString path = expandTilde(text, home);
    return path.section(u'/', -1, -1, QString::SectionSkipEmpty);
}

} // namespace FinderPaths

namespace ExcludedFolders {

// Compares the text in its stored form, so with "~/Docs" listed, adding "/home/me/Docs" is refused
// for home "/home/me".
bool add(QStringList& list, const QString& path, const QString& home) {
    const QString text = FinderPaths::homeRelative(path, home);
    if (list.contains(text)) return false;
    list.append(text);
    return true;
}

bool replace(QStringList& list, qsizetype index, const QString& path, const QString& home) {
    if (index < 0 || index >= list.size()) return false;
    list[index] = FinderPaths::homeRelative(path, home);
    return true;
}

bool remove(QStringList& list, qsizetype index) {
    if (index < 0 || index >= list.size()) return false;
    list.removeAt(index);
    return true;
}

} // namespace ExcludedFolders

namespace FolderShortcuts {

QString footer(const QString& fileTrigger) {
    QString text = QStringLiteral("Each shortcut opens its folder in the file manager.");
    if (!fileTrigger.isEmpty()) text += QStringLiteral(" Folders are also in the palette after ") + fileTrigger + u'.';
    return text;
}

// Proposes a letter for the folder name, given the keys the other folder shortcuts already use.
// Keys are collected whatever their modifiers; shortcuts without a key are left out.
AppLauncherBinding make(const QList<AppLauncherBinding>& folderShortcuts, const QString& path) {
    QSet<quint16> taken;
    for (const AppLauncherBinding& b : folderShortcuts)
        if (b.keyCode) taken.insert(*b.keyCode);
    const QString name = FinderPaths::folderName(path, QString());
    return AppLauncherBinding::make(QStringLiteral("folder.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                    LetterKeyChoice::bestKey(name, taken), ModifierSet::command | ModifierSet::shift,
                                    QString(), name, path);
}

void repoint(AppLauncherBinding& shortcut, const QString& path) {
    shortcut.folderPath = path;
    // An existing name is kept when the folder changes, so a name the user chose is not lost.
    if (shortcut.displayName.isEmpty()) shortcut.displayName = FinderPaths::folderName(path, QString());
}

// An empty keyCode leaves the shortcut in the list without a key.
void setCombination(AppLauncherBinding& shortcut, std::optional<quint16> keyCode, ModifierSet modifiers) {
    shortcut.keyCode = keyCode;
    shortcut.modifiers = modifiers.sideNormalized();
}

bool removeId(QList<AppLauncherBinding>& list, const QString& id) {
    return list.removeIf([&](const AppLauncherBinding& b) { return b.id == id; }) > 0;
}

std::optional<QString> pathLine(const AppLauncherBinding& shortcut, const QString& home) {
    if (!shortcut.folderPath || shortcut.folderPath->isEmpty()) return std::nullopt;
    return FinderPaths::homeRelative(*shortcut.folderPath, home);
}

} // namespace FolderShortcuts

namespace FileTypeFilters {

QStringList parseExtensions(const QString& text) {
    QStringList out;
    // A blank piece such as the one in "PNG, ,jpg" is not empty for split, so it is dropped after
    // trimming; the result is png and jpg.
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString ext = piece.trimmed().toLower();
        if (!ext.isEmpty()) out << ext;
    }
    return out;
}

// The alias is normalised here too, whatever the caller did before, and fills two fields of the
// filter.
CustomFileTypeFilter make(const QString& id, const QString& alias, const QString& extensions, const QString& icon) {
    const QString parsed = CustomFileTypeFilter::deriveAlias(alias);
    return {id, parsed, parsed, parseExtensions(extensions), icon.isEmpty() ? QStringLiteral("doc") : icon};
}

// Names the first three and counts the rest: png, jpg, gif, webp, svg gives "png, jpg, gif +2".
QString extensionsSummary(const QStringList& extensions) {
    QString text = extensions.mid(0, 3).join(QStringLiteral(", "));
    if (extensions.size() > 3) text += QStringLiteral(" +") + QString::number(extensions.size() - 3);
    return text;
}

bool removeId(QList<CustomFileTypeFilter>& list, const QString& id) {
    return list.removeIf([&](const CustomFileTypeFilter& f) { return f.id == id; }) > 0;
}

} // namespace FileTypeFilters

QString relativeTimeText(const QDateTime& date, const QDateTime& now) {
    // A date after now counts as zero seconds and reads "now".
    const qint64 seconds = std::max<qint64>(0, date.secsTo(now));
    const auto ago = [](qint64 n, const char* unit) {
        return QString::number(n) + u' ' + QLatin1String(unit) + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" ago");
    };
    constexpr qint64 minute = 60, hour = 3600, day = 86400;
    if (seconds == 0) return QStringLiteral("now");
    if (seconds < minute) return ago(seconds, "second");
    if (seconds < hour) return ago(seconds / minute, "minute");
    if (seconds < day) return ago(seconds / hour, "hour");
    // Counts full 24-hour spans, not calendar days: 47 hours gives 1 and reads "yesterday".
    const qint64 days = seconds / day;
    if (days == 1) return QStringLiteral("yesterday");
    if (days < 7) return ago(days, "day");
    if (days < 14) return QStringLiteral("last week");
    // From 14 to 29 days the division gives 2 to 4, so the singular does not occur; 20 days reads
    // "2 weeks ago".
    if (days < 30) return ago(days / 7, "week");
    if (days < 60) return QStringLiteral("last month");
    // A month counts as 30 days, so 364 days reads "12 months ago".
    if (days < 365) return ago(days / 30, "month");
    if (days < 730) return QStringLiteral("last year");
    return ago(days / 365, "year");
}

namespace FolderDepths {

// Returns the path as the shortcut stores it, not the expanded one, because folderDepths is keyed
// by that text. The first matching shortcut wins.
std::optional<QString> shortcutPath(const FinderConfig& finder, const QString& rootPath, const QString& home) {
    for (const AppLauncherBinding& b : finder.folderShortcuts)
        if (b.folderPath && FinderPaths::expandTilde(*b.folderPath, home) == rootPath) return *b.folderPath;
    return std::nullopt;
}

qint64 current(const FinderConfig& finder, const QString& rootPath, const QString& home) {
    const std::optional<QString> key = shortcutPath(finder, rootPath, home);
    return key ? finder.folderDepths.value(*key, defaultDepth) : defaultDepth;
}

// A negative direction lowers the depth by one, zero or a positive one raises it, and the step
// stops at minDepth or maxDepth.
qint64 stepped(qint64 current, int direction) {
    return direction < 0 ? std::max<qint64>(current - 1, minDepth) : std::min<qint64>(current + 1, maxDepth);
}

// Without a shortcut for the root there is no key to store under, so nothing changes. Otherwise
// the result is true even at a limit, where the stored depth stays the same.
bool step(FinderConfig& finder, const QString& rootPath, const QString& home, int direction) {
    const std::optional<QString> key = shortcutPath(finder, rootPath, home);
    if (!key) return false;
    finder.folderDepths[*key] = stepped(finder.folderDepths.value(*key, defaultDepth), direction);
    return true;
}

} // namespace FolderDepths
