#include "CommandPalette/ClipboardActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeDatabase>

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

} // namespace ClipboardActions
