/*
 * Lets the user drop, pick or remove a site's logo and shows the current one. LogoWellFrame paints
 * the square and forwards clicks and drops to SiteLogoWell, which holds the PNG bytes. A new
 * picture is read and cropped on a worker, stored on the main thread, announced through
 * logoDataEdited and then decoded again by a second worker for display. Counters and widgets are
 * touched only on the main thread; workers get copies of their input and return through qApp.
 */
#include "Halden/Settings/WebSearch/SiteLogoWell.h"

#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/WebSearch/SiteIcon.h"
#include "Halden/Settings/WebSearch/SiteLogoCrop.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Windows/QNOpenPanel.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

constexpr qreal wellRadius = 10;

// The first picture type among the drag's formats that this system can decode.
std::optional<QString> imageFormat(const QMimeData* mime) {
    // Asked of Qt once and kept, since the list is consulted for drags as well as drops.
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : mime->formats())
        if (readable.contains(format.toLatin1())) return format;
    return std::nullopt;
}

} // namespace

// The frame is a child of its owner and is destroyed with it, so the plain m_owner pointer stays
// valid for the frame's lifetime.
LogoWellFrame::LogoWellFrame(SiteLogoWell* owner) : QWidget(owner), m_owner(owner) {
    setFixedSize(68, 68);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Logo"));
}

void LogoWellFrame::setShownLogo(const std::optional<QImage>& logo) {
    m_logo = logo;
    update();
}

void LogoWellFrame::setDraggingOver(bool over) {
    if (over == m_isDraggingOver) return;
    m_isDraggingOver = over;
    update();
}

void LogoWellFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    QNPaint::fill(p, QNPaint::roundedRect(r, wellRadius), (m_isDraggingOver ? QNColors::accentSoft : QNColors::glass)(this));
    if (m_isDraggingOver) {
        QNPaint::strokeInside(p, r, wellRadius, QNColors::accent(this), 2);
    } else {
        QPen dashed(QNColors::glassBorder(this), 1);
        // Dash lengths are in pen widths; with a pen of 1 that is 4 pixels drawn and 3 left out.
        dashed.setDashPattern({4, 3});
        dashed.setMiterLimit(10);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path is moved in by half the line width. In the
        // 68-pixel well it runs from 0.5 to 67.5 with radius 9.5, and the line is not cut at the
        // edge.
        p.drawPath(QNPaint::roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), wellRadius - 0.5));
    }
    if (m_logo) {
        // The 56-pixel frame runs from 6 to 62 in the 68-pixel well, which leaves the border
        // visible around the logo. A stored 64 x 64 logo is drawn at 56 x 56.
        const QRectF frame(r.center() - QPointF(28, 28), QSizeF(56, 56));
        const QSizeF drawn = QSizeF(m_logo->size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        p.setClipPath(QNPaint::roundedRect(frame, 8));
        p.drawImage(QRectF(frame.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), *m_logo);
        return;
    }
    SymbolIcons::paint(p, QRectF(0, 12, width(), 26), QStringLiteral("photo.badge.plus"), 22, QNColors::textMuted(this));
    p.setFont(QNFonts::system(10));
    p.setPen(QNColors::textDim(this));
    p.drawText(QRectF(0, 42, width(), 14), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Drop logo"));
}

void LogoWellFrame::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The position check lets the user call off a click by moving out of the well before
    // releasing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_owner->pickImageFile();
}

void LogoWellFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Leaving the event unaccepted tells Qt that this widget does not want the drag, so no drop
    // follows and the highlight stays off.
    if (!SiteLogoWell::acceptsDrag(event->mimeData())) return;
    event->acceptProposedAction();
    setDraggingOver(true);
}

void LogoWellFrame::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    setDraggingOver(false);
}

void LogoWellFrame::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight has to be cleared here too.
    setDraggingOver(false);
    if (m_owner->handleDrop(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

SiteLogoWell::SiteLogoWell(const std::optional<QByteArray>& logoData, ImageChooser chooseImage, QWidget* parent)
    : QWidget(parent), m_logoData(logoData), m_chooseImage(std::move(chooseImage)) {
    // An empty chooser is replaced by the standard open panel. It holds the well weakly because
    // the callback is a stored copy that should not depend on the widget's lifetime.
    if (!m_chooseImage) {
        QPointer<SiteLogoWell> self(this);
        m_chooseImage = [self]() -> std::optional<QString> {
            return QNOpenPanel::chooseFile(self, QString(), {QNOpenPanel::readableImagesFilter()});
        };
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    m_well = new LogoWellFrame(this);
    row->addWidget(m_well);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new QNLabel(QStringLiteral("Drag & drop an image, or click to browse."), QNFonts::system(11), QNColors::textMuted));
    auto* remove = new AccentTextButton(QStringLiteral("Remove Logo"));
    remove->setFont(QNFonts::system(11));
    remove->setColor(QNSystemColors::red);
    m_remove = remove;
    column->addWidget(remove, 0, Qt::AlignLeft);
    row->addLayout(column);
    row->addStretch(1);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        setLogoData(std::nullopt);
        Q_EMIT logoDataEdited(m_logoData);
    });
    // Comes last because showLogo() uses both m_well and m_remove. By now the layouts have given
    // the button a parent; making it visible without one would open it as a window of its own.
    showLogo();
}

// Emits nothing, so code can set the logo without getting its own change back. The paths started
// by the user emit logoDataEdited themselves after calling this.
void SiteLogoWell::setLogoData(const std::optional<QByteArray>& logoData) {
    m_logoData = logoData;
    showLogo();
}

// Judges by the offered types alone, without reading any data, so an accepted drag may still turn
// out to hold no readable picture.
bool SiteLogoWell::acceptsDrag(const QMimeData* mime) { return mime && (mime->hasUrls() || mime->hasImage() || imageFormat(mime)); }

// The worker reads and crops; a result that found a picture replaces the logo, one that found none leaves it.
template <class Work> void SiteLogoWell::readOffMain(Work work) {
    // Raised here and lowered in the callback, both on the main thread, so a plain int is enough.
    ++m_pendingReads;
    QPointer<SiteLogoWell> self(this);
    (void)QtConcurrent::run([self, work] {
        const std::optional<SiteLogos::Crop> crop = work();
        // The callback is posted to qApp and not to the well, because the well may already be
        // destroyed when the worker finishes.
        QMetaObject::invokeMethod(qApp, [self, crop] {
            if (!self) return;
            --self->m_pendingReads;
            if (crop) {
                // Storing a logo starts a decode, which raises the count again. For one drop on an
                // idle well it goes 1, 0, 1, so the first readFinished arrives with one read
                // pending and the second with none. Code waiting for the well to settle should
                // check pendingReads() too.
                self->setLogoData(crop->logo);
                Q_EMIT self->logoDataEdited(self->m_logoData);
            }
            Q_EMIT self->readFinished();
        });
    });
}

bool SiteLogoWell::handleDrop(const QMimeData* mime) {
    if (!mime) return false;
    if (mime->hasUrls()) {
        // Only the first item counts; a picture elsewhere on the network is not fetched.
        const QUrl first = mime->urls().value(0);
        if (first.isLocalFile()) {
            const QString path = first.toLocalFile();
            readOffMain([path] { return SiteLogos::fromFile(path); });
        }
        // Any URL drop counts as taken, even if no read was started; in that case no readFinished
        // follows.
        return true;
    }
    // Encoded bytes are tried before the ready-made image, so the crop code can read just the part
    // and size it needs.
    if (const std::optional<QString> format = imageFormat(mime)) {
        // Copied out now, because the mime data belongs to the drop and cannot be relied on once
        // the handler returns.
        const QByteArray bytes = mime->data(*format);
        readOffMain([bytes] { return SiteLogos::fromBytes(bytes); });
        return true;
    }
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (image.isNull()) return true;
        readOffMain([image] { return SiteLogos::fromImage(image); });
        return true;
    }
    return false;
}

void SiteLogoWell::pickImageFile() {
    const std::optional<QString> path = m_chooseImage ? m_chooseImage() : std::nullopt;
    // Cancelling starts no read, so the logo stays and neither signal is emitted.
    if (!path) return;
    const QString file = *path;
    readOffMain([file] { return SiteLogos::fromFile(file); });
}

// The stored logo is decoded off the main thread too: it may come from a file of any size.
void SiteLogoWell::showLogo() {
    m_remove->setVisible(m_logoData.has_value());
    // Raised even when there is no logo to decode. Otherwise a decode still running for a logo
    // that was just removed could put it back into the well.
    const quint64 generation = ++m_shownGeneration;
    if (!m_logoData) {
        m_well->setShownLogo(std::nullopt);
        return;
    }
    ++m_pendingReads;
    QPointer<SiteLogoWell> self(this);
    const QByteArray bytes = *m_logoData;
    (void)QtConcurrent::run([self, bytes, generation] {
        const std::optional<QImage> logo = SiteIcons::decodeLogo(bytes);
        QMetaObject::invokeMethod(qApp, [self, logo, generation] {
            if (!self) return;
            --self->m_pendingReads;
            // Only the latest request may paint. If logo 2 is set while logo 1 is decoding, result
            // 1 is dropped here but still counted as finished. Bytes that do not decode give none,
            // and the well shows its placeholder while the stored data stays.
            if (generation == self->m_shownGeneration) self->m_well->setShownLogo(logo);
            Q_EMIT self->readFinished();
        });
    });
}
