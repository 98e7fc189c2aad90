#include "ClipboardManager/ThumbnailCache.h"

#include "HaldenCore/UI/Thumbnails/FileThumbnails.h"
#include "HaldenCore/Core/WorkerTask.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>

const QStringList ThumbnailCache::previewableExtensions{
    QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
    QStringLiteral("heic"), QStringLiteral("webp"), QStringLiteral("tiff"), QStringLiteral("bmp"),
    QStringLiteral("pdf"), QStringLiteral("svg"), QStringLiteral("ico"), QStringLiteral("app")};

ThumbnailCache::ThumbnailCache(QObject* parent) : QObject(parent) {}

ThumbnailCache::Made ThumbnailCache::make(const QByteArray& data) {
    Made made;
    QBuffer source;
    source.setData(data);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    const QSize size = reader.size();
    QImage image;
    if (!size.isValid() && !image.loadFromData(data)) return made;
    const QSize pixels = size.isValid() ? size : image.size();
    made.size = pixels; // kept even when the scaling below fails
    if (pixels.width() <= thumbnailSide && pixels.height() <= thumbnailSide) {
        made.thumbnail = data;
        return made;
    }
    const double scale = double(thumbnailSide) / std::max(pixels.width(), pixels.height());
    const QSize target(std::max(1, int(scale * pixels.width())), std::max(1, int(scale * pixels.height())));
    if (image.isNull()) {
        reader.setScaledSize(target); // decodes straight to the small size where the format allows
        if (!reader.read(&image)) return made;
    }
    if (image.size() != target) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (image.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", jpegQuality)) made.thumbnail = jpeg;
    return made;
}

void ThumbnailCache::store(const QUuid& id, const Made& made) {
    if (made.size) m_dimensions.insert(id, *made.size);
    if (made.thumbnail) m_thumbnails.insert(id, *made.thumbnail);
}

std::optional<QByteArray> ThumbnailCache::generateThumbnail(const ClipboardEntry& entry) {
    const Made made = make(entry.data());
    store(entry.id, made);
    return made.thumbnail;
}

std::optional<QByteArray> ThumbnailCache::cachedThumbnail(const ClipboardEntry& entry) const {
    const auto& map = entry.contentType == ClipboardContentType::image ? m_thumbnails : m_fileThumbnails;
    if (entry.contentType != ClipboardContentType::image && entry.contentType != ClipboardContentType::fileURL) return std::nullopt;
    if (auto it = map.constFind(entry.id); it != map.constEnd()) return *it;
    return std::nullopt;
}

std::optional<QSize> ThumbnailCache::cachedDimensions(const ClipboardEntry& entry) const {
    if (entry.contentType != ClipboardContentType::image) return std::nullopt;
    if (auto it = m_dimensions.constFind(entry.id); it != m_dimensions.constEnd()) return *it;
    return std::nullopt;
}

void ThumbnailCache::generateImageThumbnails(const QList<ClipboardEntry>& entries, std::function<void(bool)> done) {
    QList<ClipboardEntry> missing;
    for (const ClipboardEntry& e : entries)
        if (e.contentType == ClipboardContentType::image && !m_thumbnails.contains(e.id) && !m_dimensions.contains(e.id))
            missing.append(e);
    if (missing.isEmpty() || m_imageBatchRunning) {
        if (done) done(false);
        return;
    }
    m_imageBatchRunning = true;
    using Batch = QList<std::pair<QUuid, Made>>;
    runOnWorker<Batch>(
        this,
        [missing] {
            Batch batch;
            for (const ClipboardEntry& e : missing) batch.append({e.id, make(e.data())});
            return batch;
        },
        [this, done](Batch batch) {
            m_imageBatchRunning = false;
            bool stored = false;
            for (const auto& [id, made] : batch) {
                store(id, made);
                stored = stored || made.thumbnail.has_value();
            }
            if (done) done(stored);
        });
}

void ThumbnailCache::warmUp(const QList<ClipboardEntry>& entries) {
    int taken = 0;
    for (const ClipboardEntry& e : entries) {
        if (e.contentType != ClipboardContentType::image) continue;
        if (!m_thumbnails.contains(e.id)) generateThumbnail(e);
        if (++taken == warmUpCount) break;
    }
}

std::optional<QByteArray> ThumbnailCache::thumbnail(const ClipboardEntry& entry) {
    if (entry.contentType == ClipboardContentType::image) {
        if (auto it = m_thumbnails.constFind(entry.id); it != m_thumbnails.constEnd()) return *it;
        return generateThumbnail(entry);
    }
    if (entry.contentType == ClipboardContentType::fileURL)
        if (auto it = m_fileThumbnails.constFind(entry.id); it != m_fileThumbnails.constEnd()) return *it;
    return std::nullopt;
}

std::optional<QSize> ThumbnailCache::imageDimensions(const ClipboardEntry& entry) {
    if (entry.contentType != ClipboardContentType::image) return std::nullopt;
    if (!m_dimensions.contains(entry.id)) generateThumbnail(entry);
    if (auto it = m_dimensions.constFind(entry.id); it != m_dimensions.constEnd()) return *it;
    return std::nullopt;
}

void ThumbnailCache::generateFileThumbnails(const QList<ClipboardEntry>& entries, std::function<void(bool)> done) {
    QList<std::pair<QUuid, QString>> candidates;
    int considered = 0;
    for (const ClipboardEntry& e : entries) {
        if (e.contentType != ClipboardContentType::fileURL || m_fileThumbnails.contains(e.id)) continue;
        if (++considered > fileBatch) break;
        const QUrl url = QUrl::fromEncoded(e.data(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!previewableExtensions.contains(QFileInfo(path).suffix().toLower()) || !QFileInfo::exists(path)) continue;
        candidates.append({e.id, path});
    }
    if (candidates.isEmpty() || m_fileBatchRunning) {
        if (done) done(false);
        return;
    }
    m_fileBatchRunning = true;
    using Previews = QList<std::pair<QUuid, QByteArray>>;
    runOnWorker<Previews>(
        this,
        [candidates] {
            Previews made;
            for (const auto& [id, path] : candidates)
                if (auto bytes = FileThumbnails::make(path)) made.append({id, *bytes});
            return made;
        },
        [this, done](Previews made) {
            m_fileBatchRunning = false;
            for (const auto& [id, bytes] : made) m_fileThumbnails.insert(id, bytes);
            if (done) done(!made.isEmpty());
        });
}

void ThumbnailCache::evict(const QUuid& id) {
    m_thumbnails.remove(id);
    m_dimensions.remove(id);
    m_fileThumbnails.remove(id);
}

void ThumbnailCache::clear() {
    m_thumbnails.clear();
    m_dimensions.clear();
    m_fileThumbnails.clear();
}
