/*
 * Builds and paints the content of one overlay window and lays the optional controls over its
 * lower edge. Changes in the model reach the widgets through changed() and refresh(); clicks go
 * back through the model's onPostpone and onSkip callbacks. The controls are a stack of two pages,
 * the choice at index 0 and the typed phrase at index 1, and setSkipping() switches between them.
 * They lie outside the column layout, so placeControls() has to run again when the view is
 * resized, the page changes or the postpone button changes.
 */
#include "RazidodOruzuvudi/BreakOverlayView.h"

#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "RazidodOruzuvudi/BreakOverlayModel.h"
#include "RazidodOruzuvudi/CountdownView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int controlsBottom = 64;

// A token's dark colour at `alpha`: the overlay is always dark.
QNColorToken darkAt(const QNColorToken& token, double alpha) {
    const QColor c = token.resolve(QNAppearance::dark);
    // Packs the colour as 0xAARRGGBB; the mask drops the alpha the token brought along. An alpha
    // of 0.45 becomes qRound(114.75) = 115. `alpha` must lie within 0 to 1, or it no longer fits
    // the top byte.
    return QNColorToken::fixed((quint32(qRound(alpha * 255)) << 24) | (c.rgb() & 0xFFFFFF));
}
QNColorToken orangeAt(double alpha) { return darkAt(QNSystemColors::orange, alpha); }
QNColorToken textAt(double alpha) { return darkAt(QNColors::text, alpha); }

} // namespace

OverlayButton::OverlayButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setFont(QNFonts::system(12, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // A click must not take the focus away from the phrase field.
    setFocusPolicy(Qt::NoFocus);
}

QSize OverlayButton::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 28, fm.height() + 14};
}

void OverlayButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side puts the one-pixel border on pixel centres, so it is drawn
    // sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QNColors::glassBorder.resolve(this), 1));
    p.setBrush(isDown() ? QNColors::surfaceHover.resolve(this) : QNColors::glass.resolve(this));
    p.drawRoundedRect(r, 8, 8);
    p.setPen(isEnabled() ? QNColors::textMuted.resolve(this) : QNColors::textDim.resolve(this));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

BreakOverlayView::BreakOverlayView(BreakOverlayModel& model, bool showsControls, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // This stretch and the equal one after the hold line centre the texts vertically.
    column->addStretch(1);
    auto* line = new QNLabel(QStringLiteral("Sit. Breathe. Stay silent."), QNFonts::system(22, QFont::Light), QNColors::textMuted);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addSpacing(8);
    m_countdown = new CountdownView(QNFonts::system(168, QFont::ExtraLight));
    column->addWidget(m_countdown, 0, Qt::AlignHCenter);
    // The hold line keeps its place as a transparent space while nothing is held, so the countdown
    // does not shift when a hold begins.
    m_hold = new QNLabel(QStringLiteral(" "), QNFonts::system(15, QFont::Medium), orangeAt(0));
    m_hold->setAlignment(Qt::AlignCenter);
    column->addWidget(m_hold);
    column->addStretch(1);

    if (showsControls) {
        // A child of the view but not part of the column, so the controls do not push the texts
        // off centre. Without controls this pointer and those of the widgets below stay null,
        // which the methods shared by both kinds of view must test for.
        m_controls = new QWidget(this);
        auto* controlsLayout = new QVBoxLayout(m_controls);
        controlsLayout->setContentsMargins(0, 0, 0, 0);
        m_states = new QStackedWidget(m_controls);
        controlsLayout->addWidget(m_states);

        auto* choosing = new QWidget;
        auto* row = new QHBoxLayout(choosing);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addStretch(1);
        m_postpone = new OverlayButton(QString());
        m_skip = new OverlayButton(QStringLiteral("Skip\u2026"));
        row->addWidget(m_postpone);
        row->addWidget(m_skip);
        row->addStretch(1);
        m_states->addWidget(choosing);

        auto* skipping = new QWidget;
        auto* stack = new QVBoxLayout(skipping);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(12);
        auto* instruction = new QNLabel(BreakOverlayModel::skipInstruction(), QNFonts::system(12), QNColors::textMuted);
        instruction->setAlignment(Qt::AlignCenter);
        stack->addWidget(instruction);
        m_field = new QNLineEdit;
        m_field->setPlaceholder(BreakOverlayModel::skipPhrase);
        m_field->setFixedWidth(280);
        stack->addWidget(m_field, 0, Qt::AlignHCenter);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        buttons->addStretch(1);
        m_back = new OverlayButton(QStringLiteral("Back"));
        m_skipBreak = new QNSettingsAccentButton(QStringLiteral("Skip Break"), std::nullopt, true, true);
        m_skipBreak->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(m_back);
        buttons->addWidget(m_skipBreak);
        buttons->addStretch(1);
        stack->addLayout(buttons);
        m_states->addWidget(skipping);

        // The callback is looked up at the click, not copied here, so the owner may replace it
        // after the view is built. It must not be an empty function, since calling one throws.
        connect(m_postpone, &QAbstractButton::clicked, this, [this] { m_model.onPostpone(); });
        connect(m_skip, &QAbstractButton::clicked, this, [this] { setSkipping(true); });
        connect(m_back, &QAbstractButton::clicked, this, [this] { setSkipping(false); });
        // This sets only the look of the button. The click handler below compares the phrase again
        // and does not rely on it.
        connect(m_field, &QLineEdit::textChanged, this, [this](const QString& typed) {
            m_skipBreak->setDisabledLook(!BreakOverlayModel::matches(typed, BreakOverlayModel::skipPhrase));
        });
        connect(m_skipBreak, &QAbstractButton::clicked, this, [this] {
            if (BreakOverlayModel::matches(m_field->text(), BreakOverlayModel::skipPhrase)) m_model.onSkip();
        });
    }
    connect(&m_model, &BreakOverlayModel::changed, this, &BreakOverlayView::refresh);
    // The signal reports later changes only, so the present figures, the postpone label among
    // them, are filled in here.
    refresh();
}

// False without controls, which also keeps focusField() from touching the null field.
bool BreakOverlayView::isSkipping() const { return m_states && m_states->currentIndex() == 1; }
QString BreakOverlayView::countdownText() const { return m_countdown->text(); }
QString BreakOverlayView::holdText() const { return m_hold->text(); }
QColor BreakOverlayView::countdownColor() const { return m_countdown->color(); }
QAbstractButton* BreakOverlayView::skipBreakButton() const { return m_skipBreak; }

void BreakOverlayView::focusField() {
    if (isSkipping()) m_field->setFocus(Qt::OtherFocusReason);
}

// Needs the controls, as it uses the field and the stack untested; its callers are the handlers of
// the control buttons. Clearing in both directions keeps a half-typed phrase from surviving Back.
// The page is switched before focusField(), which looks at the current page.
void BreakOverlayView::setSkipping(bool skipping) {
    m_field->clear();
    m_states->setCurrentIndex(skipping ? 1 : 0);
    placeControls();
    focusField();
}

void BreakOverlayView::refresh() {
    m_countdown->setText(m_model.countdownText());
    m_countdown->setColor(textAt(m_model.countdownOpacity()).resolve(QNAppearance::dark));
    const double holdAlpha = 0.85 * m_model.holdLineOpacity();
    // m_holdAlpha starts at -1, a value never computed here, so the first refresh always sets the
    // label. Later ones touch it only when a hold begins, ends or changes its reason.
    if (m_hold->text() != m_model.holdLine() || holdAlpha != m_holdAlpha) {
        m_holdAlpha = holdAlpha;
        m_hold->setText(m_model.holdLine());
        m_hold->setColor(orangeAt(holdAlpha));
    }
    // refresh() runs for every counted second, so the button is laid out again only when its label
    // or state differs. A new label changes its size hint, hence the new placement.
    if (m_postpone && (m_postpone->text() != m_model.postponeLabel() || m_postpone->isEnabled() != m_model.canPostpone())) {
        m_postpone->setText(m_model.postponeLabel());
        m_postpone->setEnabled(m_model.canPostpone());
        m_postpone->updateGeometry();
        placeControls();
    }
}

void BreakOverlayView::placeControls() {
    if (!m_controls) return;
    m_controls->adjustSize();
    // At least 320 wide, centred, with the lower edge controlsBottom above the view's. In a 1920
    // by 1080 view, a hint of 300 by 30 gives x = 800, y = 986 and a width of 320.
    const QSize size = m_controls->sizeHint().expandedTo(QSize(320, 0));
    m_controls->setGeometry((width() - size.width()) / 2, height() - controlsBottom - size.height(), size.width(), size.height());
}

void BreakOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void BreakOverlayView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QNColors::bg.resolve(this));
}
