#include "CommandPalette/PaletteDetailPane.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int maxTextChars = 4000;

class ImageBox : public QWidget {
public:
    ImageBox(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image) {
        const QSize fitted = image.size().scaled(PaletteDetailPane::thumbnailSide, PaletteDetailPane::thumbnailSide, Qt::KeepAspectRatio);
        setFixedHeight(std::max(40, fitted.height()));
        setObjectName(QStringLiteral("DetailImage"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.drawImage(target, m_image);
    }

private:
    QImage m_image;
};
} // namespace

PaletteFileDetails PaletteFileDetails::read(const QString& path, int thumbnailSide) {
    PaletteFileDetails d;
    d.path = path;
    const QFileInfo info(path);
    d.name = info.fileName();
    d.folder = QDir::toNativeSeparators(info.absolutePath());
    d.exists = info.exists();
    if (!d.exists) return d;
    d.modified = info.lastModified();
    if (info.isDir()) {
        d.kind = QStringLiteral("Folder");
        const qsizetype n = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        d.size = n == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(n);
        return d;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    d.kind = type.comment().isEmpty() ? type.name() : type.comment();
    d.size = formattedSize(info.size());
    if (type.name().startsWith(QLatin1String("image/"))) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        if (full.isValid()) reader.setScaledSize(full.scaled(thumbnailSide * 2, thumbnailSide * 2, Qt::KeepAspectRatio).boundedTo(full));
        d.thumbnail = reader.read();
    }
    return d;
}

QString PaletteFileDetails::formattedSize(qint64 bytes) {
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

PaletteDetailPane::PaletteDetailPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaletteDetailPane"));
    setFixedWidth(paneWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 8, 8, 8);
    m_layout->setSpacing(6);
    m_layout->addStretch(1);
}

void PaletteDetailPane::clear() {
    while (m_layout->count() > 1) {
        QLayoutItem* item = m_layout->takeAt(0);
        delete item->widget();
        delete item;
    }
}

// Shown at once: the layout alone would show it a turn later, after the palette has taken the pane's height.
void PaletteDetailPane::insert(QWidget* widget) {
    m_layout->insertWidget(m_layout->count() - 1, widget);
    widget->show();
}

void PaletteDetailPane::addImage(const QImage& image) { insert(new ImageBox(image, this)); }

void PaletteDetailPane::addField(const QString& name, const QString& value) {
    auto* caption = new QNLabel(name.toUpper(), QNFonts::system(10, QFont::DemiBold), QNColors::textDim, this);
    auto* text = new QNLabel(value, QNFonts::system(12), QNColors::text, this);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    insert(caption);
    insert(text);
}

QSize PaletteDetailPane::sizeHint() const {
    const int height = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(paneWidth) : m_layout->totalSizeHint().height();
    return QSize(paneWidth, height);
}

void PaletteDetailPane::showClipboardEntry(const CommandItem& item, const ClipboardActions::FullImageDataProvider& fullImage) {
    const QString key = QStringLiteral("clipboard:") + item.id;
    if (key == m_key) return;
    m_key = key;
    ++m_request;
    clear();
    std::optional<QByteArray> bytes;
    const auto meta = item.detailMetadata.value_or(QMap<QString, QString>{});
    if (fullImage && meta.contains(QStringLiteral("entryId"))) bytes = fullImage(meta.value(QStringLiteral("entryId")));
    if (!bytes && item.imagePreview) bytes = item.imagePreview;
    QImage image;
    if (bytes) image.loadFromData(*bytes);
    if (!image.isNull()) {
        addImage(image);
        addField(QStringLiteral("Dimensions"), QStringLiteral("%1 × %2").arg(image.width()).arg(image.height()));
    } else {
        const QString text = item.title;
        addField(QStringLiteral("Text"), text.size() > maxTextChars ? text.left(maxTextChars) + QStringLiteral("…") : text);
    }
    for (const auto& [name, value] : clipboardFields(meta)) addField(name, value);
}

QList<std::pair<QString, QString>> PaletteDetailPane::clipboardFields(const QMap<QString, QString>& meta) {
    static const QMap<QString, QString> typeNames{{QStringLiteral("plainText"), QStringLiteral("Text")},
                                                  {QStringLiteral("richText"), QStringLiteral("Formatted Text")},
                                                  {QStringLiteral("image"), QStringLiteral("Image")},
                                                  {QStringLiteral("fileURL"), QStringLiteral("File")}};
    // Metadata key, then the label a person reads.
    static const std::pair<const char*, const char*> shown[] = {
        {"contentType", "Type"},       {"copied", "Copied"}, {"dataSize", "Size"},   {"source", "Source"},
        {"characters", "Characters"}, {"words", "Words"},   {"filePath", "Path"}};
    QList<std::pair<QString, QString>> fields;
    for (const auto& [key, label] : shown) {
        const QString value = meta.value(QLatin1String(key)).trimmed();
        if (value.isEmpty()) continue;
        fields.append({QLatin1String(label), key == QLatin1String("contentType") ? typeNames.value(value, value) : value});
    }
    return fields;
}

void PaletteDetailPane::showFile(const QString& path) {
    const QString key = QStringLiteral("file:") + path;
    if (key == m_key) return;
    m_key = key;
    const quint64 request = ++m_request;
    clear();
    addField(QStringLiteral("Name"), QFileInfo(path).fileName());
    // Handed back on a later turn of the event loop, never within this call, however quickly the read finishes:
    // so a newer call always outdates it.
    runOnWorker<PaletteFileDetails>(
        this, [path] { return PaletteFileDetails::read(path, thumbnailSide); },
        [this, request](const PaletteFileDetails& details) {
            if (m_request == request) fill(details); // else another row was selected meanwhile
        });
}

void PaletteDetailPane::fill(const PaletteFileDetails& d) {
    clear();
    if (!d.thumbnail.isNull()) addImage(d.thumbnail);
    addField(QStringLiteral("Name"), d.name);
    addField(QStringLiteral("Folder"), d.folder);
    if (!d.exists) {
        addField(QStringLiteral("Status"), QStringLiteral("The file no longer exists."));
    } else {
        addField(QStringLiteral("Size"), d.size);
        addField(QStringLiteral("Kind"), d.kind);
        addField(QStringLiteral("Modified"), QLocale::system().toString(d.modified, QLocale::ShortFormat));
    }
    Q_EMIT fileDetailsShown(d.path);
}

QStringList PaletteDetailPane::texts() const {
    QStringList out;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto* l = qobject_cast<QLabel*>(m_layout->itemAt(i)->widget())) out << l->text();
    return out;
}

bool PaletteDetailPane::showsImage() const { return findChild<QWidget*>(QStringLiteral("DetailImage")) != nullptr; }
