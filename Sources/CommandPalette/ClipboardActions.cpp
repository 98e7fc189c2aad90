#include "CommandPalette/ClipboardActions.h"

#include "CommandPalette/QuickLookWindow.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeDatabase>
#include <QSaveFile>

namespace ClipboardActions {

QString imageMimeType(const QByteArray& bytes) {
    const QMimeType type = QMimeDatabase().mimeTypeForData(bytes);
    return type.name().startsWith(QLatin1String("image/")) ? type.name() : QString();
}

std::unique_ptr<QMimeData> clipboardData(const CommandItem& item, const FullImageDataProvider& provider) {
    auto data = std::make_unique<QMimeData>();
    std::optional<QByteArray> bytes;
    if (provider && item.detailMetadata && item.detailMetadata->contains(QStringLiteral("entryId")))
        bytes = provider(item.detailMetadata->value(QStringLiteral("entryId")));
    if (!bytes) bytes = item.imagePreview;
    if (bytes && !bytes->isEmpty()) {
        const QString type = imageMimeType(*bytes);
        if (!type.isEmpty()) {
            data->setData(type, *bytes); // the entry's own format, not a conversion
            const QImage image = QImage::fromData(*bytes);
            if (!image.isNull()) data->setImageData(image);
            return data;
        }
    }
    data->setText(item.title);
    return data;
}

void copyToClipboard(const CommandItem& item, const FullImageDataProvider& provider) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->clear();
    clipboard->setMimeData(clipboardData(item, provider).release());
}

void quickLook(const QByteArray& imageData, QuickLookWindow& preview) {
    const QString path = QDir::temp().filePath(QStringLiteral("quorlin-clipboard-preview.png"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(imageData) != imageData.size() || !file.commit()) {
        qWarning().noquote() << QStringLiteral("[ClipboardActions] Failed to write temp file: ") + file.errorString();
        return;
    }
    preview.showFile(path);
}

} // namespace ClipboardActions
