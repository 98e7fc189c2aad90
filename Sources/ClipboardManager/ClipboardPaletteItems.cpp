// The clipboard history as palette items: one row per entry, then the numbered paste commands.
#include "ClipboardManager/ClipboardManagerModule.h"

#include "ClipboardManager/ClipboardHistoryFile.h"

#include <QAbstractFileIconProvider>
#include <QBuffer>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QUrl>

namespace {
QString iconName(ClipboardContentType type) {
    switch (type) {
    case ClipboardContentType::plainText: return QStringLiteral("doc.plaintext");
    case ClipboardContentType::richText: return QStringLiteral("doc.richtext");
    case ClipboardContentType::image: return QStringLiteral("photo");
    case ClipboardContentType::fileURL: return QStringLiteral("doc");
    }
    return {};
}

QString byteCount(const QLocale& locale, qint64 bytes) { return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat); }

// The desktop's icon of the file, drawn at 60 × 60 pixels, as PNG.
std::optional<QByteArray> fileIconThumbnail(const QString& path) {
    static QAbstractFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    if (icon.isNull()) return std::nullopt;
    const QPixmap pixmap = icon.pixmap(QSize(60, 60));
    if (pixmap.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, "PNG")) return std::nullopt;
    return png;
}

int graphemeCount(const QString& text) {
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80 || c == QLatin1Char('\r')) {
            ascii = false;
            break;
        }
    if (ascii) return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}
} // namespace

std::pair<int, int> ClipboardManagerModule::countText(const QString& text) {
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return {graphemeCount(text), words};
}

const ClipboardManagerModule::RowText& ClipboardManagerModule::rowText(const ClipboardEntry& entry, const QLocale& locale) {
    if (auto it = m_textCountsCache.constFind(entry.id); it != m_textCountsCache.constEnd()) return *it;
    RowText row;
    row.idText = entry.idText();
    const QDateTime local = entry.createdAt.toLocalTime();
    row.copied = locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ") +
                 locale.toString(local.time(), QLocale::ShortFormat);
    row.copiedAtEpoch = QString::number(double(entry.createdAt.toMSecsSinceEpoch()) / 1000.0, 'f', QLocale::FloatingPointShortest);
    row.dataSize = byteCount(locale, entry.dataSize());
    if (entry.contentType == ClipboardContentType::plainText || entry.contentType == ClipboardContentType::richText)
        row.counts = countText(ClipboardContent::utf8Text(entry.data()).value_or(entry.plainTextPreview));
    return *m_textCountsCache.insert(entry.id, row);
}

CommandItem ClipboardManagerModule::entryItem(const ClipboardEntry& e, int position, const QHash<QString, QString>& hints,
                                              const QLocale& locale) {
    const RowText& row = rowText(e, locale);
    CommandItem item;
    item.id = QStringLiteral("palette.clipboard.") + row.idText;
    item.title = e.plainTextPreview;
    const QString kind = ClipboardContent::rawValue(e.contentType);
    std::optional<QString> path;
    QByteArray fileData;
    if (e.contentType == ClipboardContentType::fileURL) {
        fileData = e.data();
        const QUrl url = QUrl::fromEncoded(fileData, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            path = url.path();
            QString name = QUrl::fromPercentEncoding(url.fileName(QUrl::FullyEncoded).toUtf8());
            if (!name.isEmpty() && name != QLatin1String("/")) item.title = name;
        }
    }
    item.imagePreview = m_thumbnailCache.cachedThumbnail(e);
    if (!item.imagePreview && path && QFileInfo::exists(*path)) item.imagePreview = fileIconThumbnail(*path);
    if (!item.imagePreview) item.iconSystemName = iconName(e.contentType);
    const QString kindTitle = ClipboardContent::title(e.contentType);
    item.subtitle = e.sourceAppName ? *e.sourceAppName + QStringLiteral(" — ") + kindTitle : kindTitle;
    item.category = CommandItem::Category::clipboard;
    if (position <= 9)
        if (auto hint = hints.constFind(QStringLiteral("clipboard.directPaste.%1").arg(position)); hint != hints.constEnd())
            item.shortcutHint = *hint;
    item.moduleId = moduleId;
    item.actionId = QStringLiteral("clipboard.paste.") + row.idText;
    item.filePath = path;

    QMap<QString, QString> details;
    details.insert(QStringLiteral("contentType"), kind);
    details.insert(QStringLiteral("copied"), row.copied);
    details.insert(QStringLiteral("copiedAtEpoch"), row.copiedAtEpoch);
    details.insert(QStringLiteral("entryId"), row.idText);
    QString dataSize = row.dataSize;
    if (path) {
        const QFileInfo info(*path);
        if (info.exists() && info.isFile()) dataSize = byteCount(locale, info.size());
    }
    details.insert(QStringLiteral("dataSize"), dataSize);
    if (e.sourceAppName) details.insert(QStringLiteral("source"), *e.sourceAppName);
    if (e.sourceAppBundleId) details.insert(QStringLiteral("sourceBundleId"), *e.sourceAppBundleId);
    if (e.isPinned) details.insert(QStringLiteral("isPinned"), QStringLiteral("true"));
    switch (e.contentType) {
    case ClipboardContentType::image:
        if (auto d = m_thumbnailCache.cachedDimensions(e))
            details.insert(QStringLiteral("dimensions"), QStringLiteral("%1×%2").arg(d->width()).arg(d->height()));
        break;
    case ClipboardContentType::fileURL: {
        if (const auto text = ClipboardContent::utf8Text(fileData)) details.insert(QStringLiteral("fileURL"), *text);
        if (path) details.insert(QStringLiteral("filePath"), *path);
        break;
    }
    case ClipboardContentType::plainText:
    case ClipboardContentType::richText: {
        const auto [characters, words] = row.counts.value_or(std::pair<int, int>{0, 0});
        details.insert(QStringLiteral("characters"), QString::number(characters));
        details.insert(QStringLiteral("words"), QString::number(words));
        break;
    }
    }
    item.detailMetadata = details;
    return item;
}

QList<CommandItem> ClipboardManagerModule::commandPaletteItems() {
    const QList<ClipboardEntry>& entries = m_store.entries();
    if (entries.size() < m_textCountsCache.size()) {
        QSet<QUuid> live;
        for (const ClipboardEntry& e : entries) live.insert(e.id);
        m_textCountsCache.removeIf([&](QHash<QUuid, RowText>::iterator it) { return !live.contains(it.key()); });
    }
    const QLocale locale;
    QHash<QString, QString> hints;
    for (const ShortcutBinding& b : registerShortcuts())
        if (const QString hint = b.shortcutHintString(); !hint.isEmpty()) hints.insert(b.id, hint);

    QList<CommandItem> items;
    items.reserve(entries.size() + 18);
    for (qsizetype i = 0; i < entries.size(); ++i) items.append(entryItem(entries[i], int(i + 1), hints, locale));
    for (int k = 1; k <= std::min<qsizetype>(9, entries.size()); ++k) {
        const ClipboardEntry& e = entries[k - 1];
        CommandItem item;
        item.id = QStringLiteral("clipboard.command.directPaste.%1").arg(k);
        item.title = QStringLiteral("Paste Clipboard Entry #%1").arg(k);
        item.subtitle = e.plainTextPreview.left(60);
        item.iconSystemName = iconName(e.contentType);
        item.category = CommandItem::Category::command;
        item.shortcutHint = hints.value(QStringLiteral("clipboard.directPaste.%1").arg(k));
        item.moduleId = moduleId;
        item.actionId = QStringLiteral("clipboard.directPaste.%1").arg(k);
        items.append(item);
    }
    for (int m = 1; m <= std::max<qsizetype>(1, std::min<qsizetype>(9, entries.size())); ++m) {
        CommandItem item;
        item.id = QStringLiteral("clipboard.command.pasteReverse.%1").arg(m);
        item.title = QStringLiteral("Paste Last %1 Clipboard Entr%2 (Oldest First)").arg(m).arg(m == 1 ? "y" : "ies");
        item.subtitle = QStringLiteral("Clipboard");
        item.iconSystemName = QStringLiteral("doc.on.clipboard");
        item.category = CommandItem::Category::command;
        item.shortcutHint = hints.value(QStringLiteral("clipboard.pasteReverse.%1").arg(m));
        item.moduleId = moduleId;
        item.actionId = QStringLiteral("clipboard.pasteReverse.%1").arg(m);
        items.append(item);
    }

    // Pictures still missing arrive later; the palette gathers again when any did.
    prepareThumbnails(entries);
    return items;
}
