/*
 * Chooses, decodes and paints the icon of a web-search site. The SiteIcons functions try the
 * possible sources in order and return a plain value, which lets SiteIconView run them on a
 * worker. setSite() turns the site into a key, takes a cached icon if there is one, and otherwise
 * shows the symbol until the worker's result comes back to the main thread. The cache is shared by
 * all views and touched only on the main thread, so it has no lock.
 */
#include "Halden/Settings/WebSearch/SiteIcon.h"

#include "HaldenCore/UI/Thumbnails/FileThumbnails.h"
#include "CommandPalette/PaletteResources.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QBuffer>
#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent>

namespace SiteIcons {

namespace {
// Logos are meant to be 64 x 64; a larger picture is read at most this big.
constexpr int logoReadSide = 256;

// Missing bytes and bytes that do not decode both give none, so callers handle one kind of
// failure.
std::optional<QImage> decodedPNG(const std::optional<QByteArray>& png) {
    if (!png) return std::nullopt;
    QImage image = QImage::fromData(*png, "PNG");
    if (image.isNull()) return std::nullopt;
    return image;
}
} // namespace

std::optional<QImage> decodeLogo(const std::optional<QByteArray>& logoData) {
    if (!logoData || logoData->isEmpty()) return std::nullopt;
    // The reader only borrows the buffer, so the buffer is declared first and outlives it.
    QBuffer buffer;
    buffer.setData(*logoData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Scaling is requested before read() so that a large picture need not be kept at full size:
    // 1024 x 512 comes out as 256 x 128. When the format reports no size, the picture is read as
    // it is.
    if (size.isValid() && (size.width() > logoReadSide || size.height() > logoReadSide))
        reader.setScaledSize(size.scaled(logoReadSide, logoReadSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

std::optional<QImage> siteImage(const WebSearchSite& site) {
    // An own icon file that cannot be turned into a picture does not end the search; the trigger's
    // built-in icon is tried next.
    if (site.iconImagePath && !site.iconImagePath->isEmpty())
        if (auto own = decodedPNG(FileThumbnails::make(*site.iconImagePath))) return own;
    if (const auto builtIn = PaletteResources::webSearchIconPath(site.trigger)) return decodedPNG(FileThumbnails::make(*builtIn));
    return std::nullopt;
}

QString fallbackSymbol(const WebSearchSite& site) { return site.iconName.isEmpty() ? QStringLiteral("globe") : site.iconName; }

Icon previewIcon(const WebSearchSite& site) {
    if (auto image = siteImage(site)) return {Icon::Kind::image, *image, {}};
    return {Icon::Kind::symbol, {}, fallbackSymbol(site)};
}

Icon rowIcon(const WebSearchSite& site) {
    if (auto logo = decodeLogo(site.logoData)) return {Icon::Kind::logo, *logo, {}};
    return previewIcon(site);
}

} // namespace SiteIcons

namespace {

// Decoded icons by what they depend on, so rows made again after a configuration change draw at once.
QCache<QString, SiteIcons::Icon>& iconCache() {
    // Each entry is inserted at the default cost of 1, so this holds up to 200 icons. QCache owns
    // them and may delete one on a later insert, so a pointer from object() must be copied from at
    // once.
    static QCache<QString, SiteIcons::Icon> cache(200);
    return cache;
}

// Must cover everything the chosen icon depends on, or a view would keep a stale picture. A
// preview with trigger "yt" and symbol "globe" gives "1|yt|globe". The logo counts only for rows,
// since previews ignore it.
QString iconKey(SiteIconView::Use use, const WebSearchSite& site) {
    QString key = QString::number(int(use)) + u'|' + site.trigger + u'|' + site.iconName;
    if (use == SiteIconView::Use::row && site.logoData)
        key += QStringLiteral("|logo:%1:%2").arg(qHash(*site.logoData)).arg(site.logoData->size());
    if (site.iconImagePath) {
        // Size and modification time are part of the key so that a file replaced under the same
        // path is decoded again.
        const QFileInfo file(*site.iconImagePath);
        key += QStringLiteral("|file:") + *site.iconImagePath + u':' + QString::number(file.size()) + u':' +
               QString::number(file.lastModified().toMSecsSinceEpoch());
    }
    return key;
}

} // namespace

SiteIconView::SiteIconView(Use use, QWidget* parent) : QWidget(parent), m_use(use) {
    const int side = use == Use::row ? 24 : 28;
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize SiteIconView::sizeHint() const { return size(); }

void SiteIconView::setSite(const WebSearchSite& site) {
    const QString key = iconKey(m_use, site);
    if (key == m_key) return;
    m_key = key;
    // Marks earlier decodes as outdated. If the trigger goes from "y" to "yt", the views' requests
    // are 1 and 2; should result 1 arrive last, it is cached but not shown.
    const quint64 generation = ++m_generation;
    if (const SiteIcons::Icon* cached = iconCache().object(key)) {
        m_pending = 0;
        show(*cached);
        return;
    }
    // The symbol stands in while the pictures are read.
    show({SiteIcons::Icon::Kind::symbol, {}, SiteIcons::fallbackSymbol(site)});
    ++m_pending;
    QPointer<SiteIconView> self(this);
    const Use use = m_use;
    (void)QtConcurrent::run([self, site, use, key, generation] {
        // Works on its own copy of the site and does not touch the view, which may be destroyed
        // meanwhile.
        const SiteIcons::Icon icon = use == Use::row ? SiteIcons::rowIcon(site) : SiteIcons::previewIcon(site);
        // Posting to qApp brings the result to the main thread, where the cache may be used and
        // the weak pointer checked without a race.
        QMetaObject::invokeMethod(qApp, [self, icon, key, generation] {
            // Stored before the view is checked, so the work still serves other views when this
            // one is gone.
            iconCache().insert(key, new SiteIcons::Icon(icon));
            if (!self) return;
            --self->m_pending;
            if (generation == self->m_generation) self->show(icon);
            if (self->m_pending == 0) Q_EMIT self->resolved();
        });
    });
}

// This overload hides QWidget::show() for this class; visibility is changed through setVisible()
// or a QWidget pointer.
void SiteIconView::show(const SiteIcons::Icon& icon) {
    m_icon = icon;
    // A typed name this system has no glyph for reads as the globe.
    if (m_icon.kind == SiteIcons::Icon::Kind::symbol && !SymbolIcons::isFromTheme(m_icon.symbol) &&
        !SymbolIcons::hasOwnDrawing(m_icon.symbol))
        m_icon.symbol = QStringLiteral("globe");
    update();
}

void SiteIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    using Kind = SiteIcons::Icon::Kind;
    if (m_icon.kind == Kind::symbol) {
        SymbolIcons::paint(p, frame, m_icon.symbol, m_use == Use::row ? 14 : 16, QNColors::textMuted(this));
        return;
    }
    const QSizeF imageSize = m_icon.image.size();
    // A logo fills the frame (the excess cut off), a picture fits inside it.
    const Qt::AspectRatioMode mode = m_icon.kind == Kind::logo ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    // In the 28-pixel preview, a 200 x 100 image becomes 28 x 14 and starts 7 pixels down. As a
    // logo in the 24-pixel row it would become 48 x 24, with 12 pixels cut from each side.
    const QSizeF drawn = imageSize.scaled(frame.size(), mode);
    const QRectF target(frame.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    // A logo needs the clip because it can overflow the frame. A fitted image cannot, so for the
    // preview the clip only rounds corners, and row images go without it.
    if (m_icon.kind == Kind::logo || m_use == Use::preview) p.setClipPath(QNPaint::roundedRect(frame, 5));
    p.drawImage(target, m_icon.image);
}
