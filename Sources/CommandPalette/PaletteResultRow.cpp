/*
 * Lays out and paints one palette row and turns presses, drags and double clicks on it into
 * signals or a drag. The key caps are a child widget placed by a layout; icon, mark and texts are
 * painted by hand around them. textFrame measures the room the caps leave, shownText cuts the
 * texts to it, and paintEvent draws them in the same frame, so the three must agree on insets and
 * fonts. Item and selection flags are set only in the constructor, so a changed highlight needs a
 * new row.
 */
#include "CommandPalette/PaletteResultRow.h"

#include "CommandPalette/PaletteKeyWords.h"
#include "CommandPalette/PaletteResources.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/ShortcutBadges.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {
// Shared by the constructor, textFrame and paintEvent, which keeps the caps, the texts and the
// painted card aligned.
constexpr int padH = 14, outerH = 8, spacing = 12, markWidth = 20;
constexpr int capsBottomInset = 6; // low caps end on the subtitle's line
} // namespace

PaletteResultRow::PaletteResultRow(const CommandItem& item, bool isSelected, bool isMultiSelected, AppIconLookup appIcon,
                                   ClipboardActions::FullImageDataProvider fullImageDataProvider, QWidget* parent)
    : QWidget(parent), m_item(item), m_isSelected(isSelected), m_isMultiSelected(isMultiSelected), m_appIcon(std::move(appIcon)),
      m_fullImageDataProvider(std::move(fullImageDataProvider)) {
    setAttribute(Qt::WA_Hover);
    // Layout and badges are made together or not at all; resizeEvent relies on this when it uses
    // layout() after checking only m_badges.
    if (m_item.shortcutHint) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, outerH + padH, 0);
        // The stretch takes the free width and pushes the caps to the right, 22 (8 + 14) from the
        // row's edge.
        layout->addStretch(1);
        m_badges = new ShortcutBadgeRow(PaletteKeyWords::badgeWords(*m_item.shortcutHint), m_isSelected, this);
        layout->addWidget(m_badges, 0, Qt::AlignVCenter);
    }
}

QSize PaletteResultRow::sizeHint() const { return QSize(600, rowHeight); }

// All three conditions are needed: with caps and a subtitle, a row 479 wide puts them low and one
// 480 wide does not.
bool PaletteResultRow::capsBesideSubtitle() const { return m_badges && m_item.subtitle && width() < compactWidth; }

void PaletteResultRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_badges) return;
    // Beside the subtitle the caps end where its line ends; otherwise they are centred on the row.
    const bool low = capsBesideSubtitle();
    layout()->setContentsMargins(0, 0, outerH + padH, low ? capsBottomInset : 0);
    layout()->setAlignment(m_badges, low ? Qt::AlignBottom : Qt::AlignVCenter);
}

// Where the texts start and how wide each may be: up to the caps, or the title past them when they sit low.
PaletteResultRow::TextFrame PaletteResultRow::textFrame() const {
    // Must follow the steps of x in paintEvent: the texts start at 64 (8 + 14 + 30 + 12), or at 96
    // with the multi-selection mark.
    const qreal left = outerH + padH + (m_isMultiSelected ? markWidth + spacing : 0) + iconSize + spacing;
    const qreal end = width() - outerH - padH;
    // Reads the place the layout gave the caps, so the result holds only once the row has been
    // laid out. Without caps the texts may run to the card's inner edge.
    const qreal capsLeft = m_badges ? m_badges->geometry().left() - spacing : end;
    TextFrame f;
    f.x = left;
    // The floor of 10 keeps the width positive in a very narrow row. At width 600 without caps the
    // title gets 578 - 64 = 514.
    f.titleWidth = std::max<qreal>((capsBesideSubtitle() ? end : capsLeft) - left, 10);
    f.subtitleWidth = std::max<qreal>(capsLeft - left, 10);
    return f;
}

PaletteResultRow::ShownText PaletteResultRow::shownText() const {
    // The sizes 13 and 10 have to match those in paintEvent, or the texts would be cut for another
    // width than they are drawn at.
    QFont titleFont = font();
    titleFont.setPointSizeF(13);
    QFont captionFont = font();
    captionFont.setPointSizeF(10);
    const TextFrame f = textFrame();
    ShownText shown;
    shown.title = QFontMetricsF(titleFont).elidedText(m_item.title, Qt::ElideRight, f.titleWidth);
    if (m_item.subtitle) shown.subtitle = QFontMetricsF(captionFont).elidedText(*m_item.subtitle, Qt::ElideRight, f.subtitleWidth);
    return shown;
}

QString PaletteResultRow::categorySymbol(CommandItem::Category category) {
    switch (category) {
    case CommandItem::Category::app: return QStringLiteral("app");
    case CommandItem::Category::command: return QStringLiteral("terminal");
    case CommandItem::Category::window: return QStringLiteral("macwindow");
    case CommandItem::Category::clipboard: return QStringLiteral("doc.on.clipboard");
    case CommandItem::Category::ai: return QStringLiteral("sparkles");
    case CommandItem::Category::file: return QStringLiteral("doc");
    case CommandItem::Category::web: return QStringLiteral("globe");
    case CommandItem::Category::system: return QStringLiteral("gear");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new category has no symbol.
    return QStringLiteral("gear");
}

// Tries the sources in a fixed order and falls through to the next when one is absent or, for
// images and app icons, yields nothing; the category's symbol ends the chain. `source` must not be
// null, since each outcome writes to it.
QPixmap PaletteResultRow::resolvedIcon(QString* source) const {
    const qreal dpr = devicePixelRatioF();
    const int pixels = int(iconSize * dpr);
    auto rounded = [&](const QImage& image, qreal radius, bool fill) {
        // With `fill` the image covers the square and the overhang is cut off: a 400×200 preview
        // at ratio 1 scales to 60×30 and is drawn from x = -15. Without it the whole image fits
        // inside, here 30×15 with 7.5 free above and below.
        QImage scaled = image.scaled(pixels, pixels, fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap out(pixels, pixels);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The painter works in device pixels here, as the ratio is set on the pixmap only after
        // drawing; hence the radius is multiplied by it.
        clip.addRoundedRect(QRectF(0, 0, pixels, pixels), radius * dpr, radius * dpr);
        if (radius > 0) p.setClipPath(clip);
        p.drawImage(QPointF((pixels - scaled.width()) / 2.0, (pixels - scaled.height()) / 2.0), scaled);
        out.setDevicePixelRatio(dpr);
        return out;
    };
    if (m_item.imagePreview) {
        const QImage image = QImage::fromData(*m_item.imagePreview);
        if (!image.isNull()) {
            *source = QStringLiteral("preview");
            return rounded(image, 5, true);
        }
    }
    // The lookup is checked too, because calling an empty std::function throws.
    if (m_item.iconBundleId && m_appIcon) {
        const QIcon icon = m_appIcon(*m_item.iconBundleId);
        if (!icon.isNull()) {
            *source = QStringLiteral("app");
            return rounded(icon.pixmap(QSize(iconSize, iconSize), dpr).toImage(), 7, false);
        }
    }
    if (m_item.iconImagePath) {
        const QImage image(*m_item.iconImagePath);
        if (!image.isNull()) {
            *source = QStringLiteral("file");
            return rounded(image, 0, false);
        }
    }
    if (m_item.webSearchTrigger)
        if (auto icon = PaletteResources::webSearchIconByTrigger(*m_item.webSearchTrigger, iconSize, dpr)) {
            *source = QStringLiteral("webSearch");
            return *icon;
        }
    // Colours only the symbols below; images and application icons keep their own colours.
    const QColor tint = m_isSelected ? QColor(Qt::white) : QNColors::textMuted.resolve(this);
    if (m_item.iconSystemName) {
        *source = QStringLiteral("symbol");
        return SymbolIcons::pixmap(*m_item.iconSystemName, 16, tint, dpr);
    }
    *source = QStringLiteral("category");
    return SymbolIcons::pixmap(categorySymbol(m_item.category), 16, tint, dpr);
}

QString PaletteResultRow::iconSource() const {
    QString source;
    // Runs the same choice as painting and drops the pixmap, so the name cannot differ from what
    // is drawn.
    resolvedIcon(&source);
    return source;
}

void PaletteResultRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(outerH, 0, -outerH, 0);
    // The highlight wins over multi-selection: a row that is both gets the full accent, one that
    // is only multi-selected gets it at 30 %.
    if (m_isSelected || m_isMultiSelected) {
        QColor fill = QNColors::accent.resolve(this);
        if (!m_isSelected) fill.setAlphaF(0.30);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(card, 18, 18);
    }
    qreal x = card.left() + padH;
    const qreal midY = card.center().y();
    if (m_isMultiSelected) {
        SymbolIcons::paint(p, QRectF(x, midY - markWidth / 2.0, markWidth, markWidth), QStringLiteral("checkmark.circle.fill"), 16,
                           QNColors::textSelected.resolve(this));
        x += markWidth + spacing;
    }
    QString source;
    const QPixmap icon = resolvedIcon(&source);
    // Icons may be smaller than the 30 slot, as symbols are asked for at 16, so each is centred by
    // its size in device-independent pixels.
    const QSizeF iconPoints = icon.deviceIndependentSize();
    p.drawPixmap(QPointF(x + (iconSize - iconPoints.width()) / 2, midY - iconPoints.height() / 2), icon);

    QFont titleFont = font();
    titleFont.setPointSizeF(13);
    QFont captionFont = font();
    captionFont.setPointSizeF(10);
    const QColor titleColor = m_isSelected ? QNColors::textSelected.resolve(this) : QNColors::text.resolve(this);
    QColor captionColor = m_isSelected ? QNColors::textSelected.resolve(this) : QNColors::textMuted.resolve(this);
    if (m_isSelected) captionColor.setAlphaF(0.70);
    const QFontMetricsF tm(titleFont), cm(captionFont);
    const TextFrame frame = textFrame();
    const ShownText shown = shownText();
    // Title and subtitle are centred as one block with a gap of 2: heights of 16 and 12 make 30,
    // starting 15 above the middle. Without a subtitle the title alone is centred.
    const qreal textHeight = tm.height() + (m_item.subtitle ? 2 + cm.height() : 0);
    qreal y = midY - textHeight / 2;
    p.setFont(titleFont);
    p.setPen(titleColor);
    p.drawText(QRectF(frame.x, y, frame.titleWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, shown.title);
    if (m_item.subtitle) {
        y += tm.height() + 2;
        p.setFont(captionFont);
        p.setPen(captionColor);
        p.drawText(QRectF(frame.x, y, frame.subtitleWidth, cm.height()), Qt::AlignLeft | Qt::AlignVCenter, shown.subtitle);
    }
}

std::unique_ptr<QMimeData> PaletteResultRow::dragData() const {
    // A file path decides first, whatever the category; past this point only clipboard items with
    // metadata can be dragged.
    if (m_item.filePath) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(*m_item.filePath)});
        return data;
    }
    if (m_item.category != CommandItem::Category::clipboard || !m_item.detailMetadata) return nullptr;
    const QString type = m_item.detailMetadata->value(QStringLiteral("contentType"));
    if (type == QLatin1String("image") && m_item.detailMetadata->contains(QStringLiteral("entryId"))) {
        // Without a provider, without bytes or with an unrecognised image type the row is simply
        // not draggable.
        if (!m_fullImageDataProvider) return nullptr;
        const auto bytes = m_fullImageDataProvider(m_item.detailMetadata->value(QStringLiteral("entryId")));
        if (!bytes) return nullptr;
        const QString mime = ClipboardActions::imageMimeType(*bytes);
        if (mime.isEmpty()) return nullptr;
        auto data = std::make_unique<QMimeData>();
        data->setData(mime, *bytes); // the image's real type
        return data;
    }
    if (type == QLatin1String("plainText") || type == QLatin1String("richText")) {
        auto data = std::make_unique<QMimeData>();
        data->setText(m_item.title);
        return data;
    }
    return nullptr;
}

void PaletteResultRow::mousePressEvent(QMouseEvent* event) {
    // Kept for the drag distance in mouseMoveEvent. The click is sent on the press, not the
    // release, so a drag with the left button comes after its click.
    m_pressPosition = event->position().toPoint();
    if (event->button() == Qt::LeftButton) Q_EMIT clicked(event->modifiers());
}

void PaletteResultRow::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Sums the horizontal and vertical way: with a start distance of 10, moving 6 right and 4 down
    // is enough.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) return;
    auto data = dragData();
    if (!data) return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, hence release(). exec then returns only when the drag
    // has ended.
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction);
}

// Replaces Qt's default, which would handle the second press as another mousePressEvent; a left
// double click thus sends clicked once, then doubleClicked.
void PaletteResultRow::mouseDoubleClickEvent(QMouseEvent*) { Q_EMIT doubleClicked(); }
