#pragma once

#include "Paste/ClipboardEntry.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

// Small pictures of history entries, in memory: a thumbnail (120 pixels at most, JPEG, or the entry's own bytes
// when the image is that small) and the pixel size of every image entry, made when first asked for; and file
// previews of file entries that point at pictures or documents, made in batches in the background. Main thread.
class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    static constexpr int thumbnailSide = 120;
    static constexpr int jpegQuality = 60;
    static constexpr int warmUpCount = 10;
    static constexpr int fileBatch = 10;
    static const QStringList previewableExtensions;

    explicit ThumbnailCache(QObject* parent = nullptr);

    void warmUp(const QList<ClipboardEntry>& entries);
    std::optional<QByteArray> thumbnail(const ClipboardEntry& entry);
    std::optional<QSize> imageDimensions(const ClipboardEntry& entry);
    // Makes the missing file previews of up to 10 file entries off the main thread; `done` gets true when at least
    // one new preview was stored.
    void generateFileThumbnails(const QList<ClipboardEntry>& entries, std::function<void(bool)> done);
    // Without making anything: what is stored now.
    std::optional<QByteArray> cachedThumbnail(const ClipboardEntry& entry) const;
    std::optional<QSize> cachedDimensions(const ClipboardEntry& entry) const;
    // Makes the missing image thumbnails of these entries off the main thread (a long history is not decoded on
    // the palette's path); `done` gets true when at least one was stored.
    void generateImageThumbnails(const QList<ClipboardEntry>& entries, std::function<void(bool)> done);
    void evict(const QUuid& id);
    void clear();

    qsizetype thumbnailCount() const { return m_thumbnails.size(); }
    bool hasFileThumbnail(const QUuid& id) const { return m_fileThumbnails.contains(id); }

    struct Made {
        std::optional<QSize> size;           // none: the bytes are no image
        std::optional<QByteArray> thumbnail; // none: scaling or encoding failed
    };
    // The thumbnail of image bytes; any thread.
    static Made make(const QByteArray& data);

private:
    std::optional<QByteArray> generateThumbnail(const ClipboardEntry& entry);
    void store(const QUuid& id, const Made& made);

    QHash<QUuid, QByteArray> m_thumbnails;
    QHash<QUuid, QSize> m_dimensions;
    QHash<QUuid, QByteArray> m_fileThumbnails;
    bool m_fileBatchRunning = false;
    bool m_imageBatchRunning = false;
};
