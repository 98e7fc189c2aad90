/*
 * Paints the provider icon and the small ACTIVE and FAST pills, and builds the settings header
 * that sets an icon beside a title and subtitle. ProviderGlyph::paintEvent() hands over to
 * paint(), which works from its arguments alone. ProviderBadge measures itself in sizeHint() with
 * the same font and margins that its paintEvent() draws with, so the two must change together.
 */
#include "Halden/Settings/AI/ProviderGlyph.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

ProviderGlyph::ProviderGlyph(AIProviderKind kind, qreal size, bool showsBackground, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_size(size), m_showsBackground(showsBackground) {
    setFixedSize(sizeHint());
    // Mouse events pass through to whatever lies beneath, so a glyph on a clickable row does not
    // swallow clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProviderGlyph::setKind(AIProviderKind kind) {
    m_kind = kind;
    update();
}

QSize ProviderGlyph::sizeHint() const { return {qRound(m_size), qRound(m_size)}; }

void ProviderGlyph::paint(QPainter& p, const QRectF& rect, AIProviderKind kind, bool showsBackground, const QWidget* view) {
    // Everything scales with the width, so the rectangle should be square: at 36 the corner radius
    // is 9 and the symbol 15.84, or 25.2 without the background.
    const qreal size = rect.width();
    if (showsBackground) {
        QColor fill = QNColors::surface(view);
        fill.setAlphaF(fill.alphaF() * 0.8);
        QNPaint::fill(p, QNPaint::roundedRect(rect, size * 0.25), fill);
        // The surface token is faint on its own; a hairline keeps the square readable on cards.
        QNPaint::strokeInside(p, rect, size * 0.25, QNColors::glassBorder(view), 0.5);
    }
    SymbolIcons::paint(p, rect, kind.icon(), size * (showsBackground ? 0.44 : 0.7), QNColors::text(view));
}

void ProviderGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(0, 0, m_size, m_size), m_kind, m_showsBackground, this);
}

ProviderBadge::ProviderBadge(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text is painted rather than held by a label, so assistive tools need it as the
    // accessible name.
    setAccessibleName(text());
}

QString ProviderBadge::text() const { return m_kind == Kind::active ? QStringLiteral("ACTIVE") : QStringLiteral("FAST"); }

QSize ProviderBadge::sizeHint() const {
    const QFontMetrics fm(QNFonts::system(9, QFont::Bold));
    const int symbol = m_kind == Kind::fast ? 12 : 0;
    // The 14 is a margin of 7 on each side. Text 20 wide gives 34 for ACTIVE, or 46 for FAST with
    // its 12 for the bolt.
    return {fm.horizontalAdvance(text()) + symbol + 14, 16};
}

void ProviderBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::fill(p, QNPaint::capsule(rect()), QNColors::accentSoft(this));
    qreal x = 7;
    if (m_kind == Kind::fast) {
        // The bolt's box spans 6 to 18, and the text then starts at 19.
        SymbolIcons::paint(p, QRectF(x - 1, 2, 12, 12), QStringLiteral("bolt.fill"), 9, QNColors::accent(this));
        x += 12;
    }
    p.setFont(QNFonts::system(9, QFont::Bold));
    p.setPen(QNColors::accent(this));
    // For FAST text 20 wide this leaves 46 - 19 - 7 = 20, exactly the measured width.
    p.drawText(QRectF(x, 0, width() - x - 7, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

QNSettingsCard* makeProviderHeader(AIProviderKind kind, const QString& title, const QString& subtitle, QWidget* trailing) {
    auto* card = new QNSettingsCard;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(new ProviderGlyph(kind, 36, true));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = new QNLabel(title, QNFonts::system(13, QFont::DemiBold), QNColors::text);
    titleLabel->setObjectName(QStringLiteral("title"));
    auto* subtitleLabel = new QNLabel(subtitle, QNFonts::system(11), QNColors::textMuted);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
    // The stretch gives the text column the spare width and pushes a trailing widget to the right
    // edge.
    layout->addLayout(column, 1);
    // A null trailing widget is simply left out; otherwise the layout reparents it to the row,
    // which then owns it.
    if (trailing) layout->addWidget(trailing);
    card->addWidget(row);
    return card;
}
