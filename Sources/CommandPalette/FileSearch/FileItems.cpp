/*
 * Turns a path string into the row the palette shows, working on the text alone and never touching
 * the disk. makeItem takes the last component as title, shortens the parent for the subtitle and
 * picks the icon, asking iconName unless the vault check claims the path. When the caller does not
 * know whether the path is a folder, guessIsFolder decides, and that answer also shapes the action
 * id. withThumbnail later builds a second item from the first once preview bytes exist.
 */
#include "CommandPalette/FileSearch/FileItems.h"

#include <QSet>

namespace FileItems {
namespace {
QString lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}
// The path extension, lower-cased; none for hidden names without another dot.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 marks a hidden name and a dot at the end has nothing after it, so
    // ".bashrc" and "notes." both give an empty extension, while "backup.tar.GZ" gives "gz".
    if (dot <= 0 || dot + 1 == name.size()) return {};
    return name.mid(dot + 1).toLower();
}
} // namespace

bool hasThumbnailExtension(const QString& path) {
    static const QSet<QString> image = {"png", "jpg", "jpeg", "gif", "heic", "webp", "tiff", "bmp", "pdf", "svg", "ico"};
    return image.contains(extensionOf(lastComponent(path)));
}

QString iconName(const QString& path, bool isDirectory) {
    if (isDirectory) return QStringLiteral("folder");
    static const QList<QPair<QSet<QString>, QString>> table = {
        {{"pdf"}, "doc.richtext"},
        {{"png", "jpg", "jpeg", "gif", "heic", "webp", "tiff"}, "photo"},
        {{"mp4", "mov", "avi", "mkv", "m4v"}, "film"},
        {{"mp3", "m4a", "wav", "flac", "aac"}, "music.note"},
        {{"zip", "tar", "gz", "rar", "7z"}, "archivebox"},
        {{"swift", "py", "js", "ts", "go", "rs", "c", "cpp", "h", "rb", "java", "kt"}, "doc.text"},
        {{"md", "txt", "rtf"}, "doc.plaintext"},
        {{"xcodeproj", "xcworkspace"}, "hammer"},
        {{"app"}, "app"},
    };
    const QString ext = extensionOf(lastComponent(path));
    // The first row holding the extension wins. An empty extension is in no row, so such names
    // fall through to the plain document icon.
    for (const auto& [extensions, icon] : table)
        if (extensions.contains(ext)) return icon;
    return QStringLiteral("doc");
}

bool guessIsFolder(const QString& path) {
    const QString name = lastComponent(path);
    if (!extensionOf(name).isEmpty()) return false;
    return !name.startsWith(QLatin1Char('.'));
}

std::optional<CommandItem> makeItem(const QString& path, std::optional<bool> isFolder, const QString& homePath,
                                    const VaultCheck& inVault) {
    const QString name = lastComponent(path);
    if (name.isEmpty()) return std::nullopt;
    // A known answer outranks the guess, so a folder named "photos.2023" is treated as one only if
    // the caller says so.
    const bool folder = isFolder.value_or(guessIsFolder(path));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // An entry directly below the root has its slash at 0, where left(0) would give an empty
    // subtitle; it shows "/" instead.
    QString parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    if (!homePath.isEmpty() && parent.startsWith(homePath)) parent = QLatin1Char('~') + parent.mid(homePath.size());

    CommandItem item;
    item.id = QStringLiteral("file.") + path;
    item.title = name;
    item.subtitle = parent;
    if (inVault && inVault(path)) {
        item.iconSystemName = QStringLiteral("book.closed");
        item.detailMetadata = QMap<QString, QString>{{QStringLiteral("obsidian"), QStringLiteral("true")}};
    } else {
        item.iconSystemName = iconName(path, folder);
    }
    item.category = CommandItem::Category::file;
    item.moduleId = moduleId;
    // The prefix tells opening a folder from opening a file, so a wrong folder guess changes the
    // action as well as the icon.
    item.actionId = (folder ? QStringLiteral("file.folder.") : QStringLiteral("file.open.")) + path;
    item.filePath = path;
    return item;
}

CommandItem withThumbnail(const CommandItem& item, const QByteArray& preview) {
    CommandItem out;
    out.id = item.id;
    out.title = item.title;
    out.subtitle = item.subtitle;
    out.iconSystemName = item.iconSystemName;
    out.category = item.category;
    out.moduleId = item.moduleId;
    out.actionId = item.actionId;
    out.filePath = item.filePath;
    out.imagePreview = preview;
    return out;
}
} // namespace FileItems
