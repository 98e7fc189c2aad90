/*
 * Lays out one provider cell from a State copied at construction, and paints the surface, border
 * and focus ring behind its child widgets. The state is never changed afterwards, so showing a new
 * status takes a new tile. The status kind and the flags decide which child widgets exist at all,
 * and the accessors for the Cancel and key buttons return null when those were not made. Clicks on
 * the tile leave as selected(), while Cancel and the key button have signals of their own.
 * Hovering only sets a flag that the next paint reads.
 */
#include "Halden/Settings/AI/ProviderTile.h"

#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/AI/ProviderGlyph.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The method chip of a kind with nothing to report.
class MethodChip : public QWidget {
public:
    MethodChip(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The 14 pixels are padding, 7 on each side of the text. The font has to stay the one
    // paintEvent() sets, or the text no longer fits the capsule.
    QSize sizeHint() const override { return {QFontMetrics(QNFonts::system(10, QFont::Medium)).horizontalAdvance(m_text) + 14, 16}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = QNColors::surface(this);
        // setAlphaF takes 0 to 1, hence the cap: a token alpha of 0.04 becomes 0.064, and from
        // 0.625 up the result is 1.
        fill.setAlphaF(std::min(1.0, fill.alphaF() * 0.8 * 2)); // a little stronger than the tile under it
        QNPaint::fill(p, QNPaint::capsule(QRectF(rect())), fill);
        QNPaint::strokeCentred(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, QNColors::glassBorder(this), 0.5);
        p.setFont(QNFonts::system(10, QFont::Medium));
        p.setPen(QNColors::textMuted(this));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

ProviderTile::ProviderTile(const State& state, QWidget* parent) : QAbstractButton(parent), m_state(state) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(state.title);
    if (state.isConnected) setToolTip(QStringLiteral("Edit ") + state.title);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new ProviderGlyph(state.kind, 32, true, this));
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    auto* title = new ElidedText(state.title, QNFonts::system(13, QFont::DemiBold), QNColors::text, this);
    title->setObjectName(QStringLiteral("title"));
    titleLine->addWidget(title);
    if (state.isActiveModel) titleLine->addWidget(new ProviderBadge(ProviderBadge::Kind::active, this));
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    // A method status is shown as a chip, so no child named "status" exists in that case;
    // statusText() still returns the same label.
    if (state.status.kind == TileStatus::Case::method) {
        auto* chipLine = new QHBoxLayout;
        chipLine->addWidget(new MethodChip(AISetupModel::methodLabel(state.kind), this));
        chipLine->addStretch(1);
        column->addLayout(chipLine);
    } else {
        auto* status = new ElidedText(statusText(), QNFonts::system(11), QNColors::textMuted, this);
        status->setObjectName(QStringLiteral("status"));
        column->addWidget(status);
    }
    row->addLayout(column, 1);

    // At most one accessory, in this order: a connected tile that is signing in shows Cancel and
    // answers false to hasCheckmark(), and a connected tile gets no key button even when
    // offersPasteKey is set.
    if (state.status.kind == TileStatus::Case::signingIn) {
        m_cancel = new AccentTextButton(QStringLiteral("Cancel"), this);
        connect(m_cancel, &QAbstractButton::clicked, this, &ProviderTile::cancelRequested);
        row->addWidget(m_cancel);
    } else if (state.isConnected) {
        auto* check = new QNSymbolButton(QStringLiteral("checkmark.circle.fill"), 16, QNColors::accent, this);
        // The check is a button only for its looks: presses pass through to the tile, and Tab
        // skips it.
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        check->setFocusPolicy(Qt::NoFocus);
        m_check = check;
        row->addWidget(check);
    } else if (state.offersPasteKey) {
        auto* key = new QNSymbolButton(QStringLiteral("key"), 14, QNColors::textMuted, this);
        key->setToolTip(QStringLiteral("Paste an API Key Instead"));
        key->setAccessibleName(QStringLiteral("Paste an API Key Instead"));
        key->setCursor(Qt::PointingHandCursor);
        m_pasteKey = key;
        connect(key, &QAbstractButton::clicked, this, &ProviderTile::pasteKeyRequested);
        row->addWidget(key);
    }
    // The base class still emits clicked() during a sign-in, so listeners that must stay quiet
    // then have to use selected().
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_state.status.kind != TileStatus::Case::signingIn) Q_EMIT selected();
    });
}

QString ProviderTile::statusText() const {
    switch (m_state.status.kind) {
    case TileStatus::Case::signingIn: return QStringLiteral("Waiting for browser…");
    case TileStatus::Case::detail: return m_state.status.text;
    case TileStatus::Case::method: return AISetupModel::methodLabel(m_state.kind);
    }
    return {};
}

// Active wins over connected: a tile that is both gets the accent at 0.7, not 0.3.
QColor ProviderTile::borderColor() const {
    QColor c = QNColors::accent(this);
    if (m_state.isActiveModel) c.setAlphaF(0.7);
    else if (m_state.isConnected) c.setAlphaF(0.3);
    else {
        c = QNColors::glassBorder(this);
        c.setAlphaF(c.alphaF() * 0.5 * 2); // the border token at half strength reads as no border on a card-less grid
    }
    return c;
}

// With the Fixed vertical policy this pins the height at 56, enough for the 32 pixel glyph and its
// 10 pixel margins above and below (52).
QSize ProviderTile::sizeHint() const { return {220, 56}; }
QSize ProviderTile::minimumSizeHint() const { return {180, 56}; }

void ProviderTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // With a token alpha of 0.04 the idle fill comes out at 0.064 and the hovered one at 0.112.
    QColor fill = QNColors::surface(this);
    // The surface token is 3–4 % white or black; the tile's 0.4 / 0.7 shades are taken relative to a stronger base
    // so that tiles stand out from the pane's background.
    fill.setAlphaF(std::min(1.0, (m_hovering ? 0.7 : 0.4) * fill.alphaF() * 4));
    QNPaint::fill(p, QNPaint::roundedRect(r, 12), fill);
    QNPaint::strokeInside(p, QRectF(rect()), 12, borderColor(), 1);
    if (hasFocus()) QNPaint::strokeInside(p, QRectF(rect()), 12, QNColors::accent(this), 2);
}

void ProviderTile::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ProviderTile::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
