/*
 * Draws the heads-up message with its optional spinner and hosts it in a shaped top-level window.
 * The view keeps a reference to the HaldenHUDState, repaints on its signals and reads message and
 * spinner from it each time, so the state must outlive the view. Measuring and painting share
 * isWrapped, lineWidth and layOut, which keeps the size in step with what is drawn. The window
 * takes its size and place only in present(), where the width limit has to be set before the size
 * hint is read.
 */
#include "HaldenCore/UI/HUD/HaldenHUDWindow.h"

#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QVariantAnimation>

namespace {
QFont messageFont() { return QNFonts::system(13, QFont::Medium); }
} // namespace

HaldenHUDView::HaldenHUDView(const HaldenHUDState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_spin(new QVariantAnimation(this)) {
    setFont(messageFont());
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    // -1 repeats the one-second turn until stop() is called.
    m_spin->setLoopCount(-1);
    // The value itself is not passed on; paintEvent reads the current angle from the animation.
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&state, &HaldenHUDState::messageChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(&state, &HaldenHUDState::isSpinningChanged, this, [this] {
        updateSpinner();
        // The spinner changes leadWidth and possibly the wrapping, so the size hint changes as
        // well.
        updateGeometry();
        update();
    });
}

void HaldenHUDView::setMaximumContentWidth(int width) {
    m_maxWidth = width;
    updateGeometry();
    update();
}

bool HaldenHUDView::isSpinnerShown() const { return m_state.isSpinning(); }

// 36 without the spinner, 62 with it (36 + 16 + 10).
int HaldenHUDView::leadWidth() const { return 2 * paddingH + (isSpinnerShown() ? spinnerSize + spacing : 0); }

int HaldenHUDView::naturalTextWidth() const { return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_state.message()))); }

// A limit of 300 with the spinner shown leaves 300 - 62 = 238 for text; without a limit it is 640.
// The lower bound of 1 keeps the width positive on a very narrow limit.
int HaldenHUDView::lineWidth() const {
    int width = maximumLineWidth;
    if (m_maxWidth > 0) width = std::min(width, m_maxWidth - leadWidth());
    return std::max(1, width);
}

bool HaldenHUDView::isWrapped() const { return naturalTextWidth() > lineWidth(); }

void HaldenHUDView::layOut(QTextLayout& layout) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); // a long path breaks where it must
    layout.setFont(font());
    layout.setText(m_state.message());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // createLine returns an invalid line once the text is used up. Each line needs its width set
    // before the next is created, as that decides where the next begins.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

QStringList HaldenHUDView::shownLines() const {
    if (!isWrapped()) return {m_state.message()};
    QTextLayout layout;
    layOut(layout);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i)
        lines << m_state.message().mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
    return lines;
}

// At least 44 with the spinner: 16 plus 14 above and below.
int HaldenHUDView::singleLineHeight() const {
    return std::max(QFontMetrics(font()).height(), isSpinnerShown() ? spinnerSize : 0) + 2 * paddingV;
}

QPainterPath HaldenHUDView::outline(const QRectF& rect) const {
    // Half of a single line's height keeps the corners of a tall box as round as those of the
    // one-line capsule.
    return isWrapped() ? QNPaint::roundedRect(rect, singleLineHeight() / 2.0) : QNPaint::capsule(rect);
}

QSize HaldenHUDView::sizeHint() const {
    if (!isWrapped()) return {leadWidth() + naturalTextWidth(), singleLineHeight()};
    QTextLayout layout;
    layOut(layout);
    qreal width = 0;
    // Uses the widest line as broken, so the box shrinks to the text instead of always taking the
    // full lineWidth().
    for (int i = 0; i < layout.lineCount(); ++i) width = std::max(width, layout.lineAt(i).naturalTextWidth());
    // A wrapped message is wider than at least 1 pixel, so it is not empty and a last line exists.
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    const int textHeight = int(std::ceil(last.position().y() + last.height()));
    return {leadWidth() + int(std::ceil(width)), std::max(textHeight, isSpinnerShown() ? spinnerSize : 0) + 2 * paddingV};
}

void HaldenHUDView::showEvent(QShowEvent*) { updateSpinner(); }
void HaldenHUDView::hideEvent(QHideEvent*) { m_spin->stop(); }

// The animation runs only while the view is visible and spinning, so a hidden display causes no
// repaints.
void HaldenHUDView::updateSpinner() {
    if (isSpinnerShown() && isVisible()) {
        if (m_spin->state() != QAbstractAnimation::Running) m_spin->start();
    } else {
        m_spin->stop();
    }
}

void HaldenHUDView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::opaqueUnderShape(p, this, QNColors::bg(this));
    const bool wrapped = isWrapped();
    // The same radius as in outline(), from which present() cuts the window mask.
    QNPaint::hudBackground(p, QRectF(rect()), this, wrapped ? std::optional<qreal>(singleLineHeight() / 2.0) : std::nullopt);

    qreal x = paddingH;
    const qreal midY = height() / 2.0;
    if (isSpinnerShown()) {
        // The 1.5 inset leaves a 13 pixel ring; its 2 pixel pen reaches 1 further out, so the
        // stroke stays inside the 16 pixel square.
        const QRectF ring(x + 1.5, midY - spinnerSize / 2.0 + 1.5, spinnerSize - 3, spinnerSize - 3);
        QColor track = QNColors::textMuted(this);
        track.setAlphaF(0.25f);
        p.setPen(QPen(track, 2));
        p.drawEllipse(ring);
        p.setPen(QPen(QNColors::textMuted(this), 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, counter-clockwise; the minus sign makes the
        // arc turn clockwise. At 90 degrees the start is -1440, and the arc spans 100 degrees.
        const int start = int(-m_spin->currentValue().toDouble() * 16);
        p.drawArc(ring, start, 100 * 16);
        x += spinnerSize + spacing;
    }
    p.setFont(font());
    p.setPen(QNColors::text(this));
    if (!wrapped) {
        p.drawText(QRectF(x, 0, width() - x - paddingH, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   m_state.message());
        return;
    }
    QTextLayout layout;
    layOut(layout);
    layout.draw(&p, QPointF(x, paddingV));
}

HaldenHUDWindow::HaldenHUDWindow(const HaldenHUDState& state) : QWidget(nullptr), m_view(new HaldenHUDView(state, this)) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Quorlin HUD"));
    resize(240, 56);
    m_view->setGeometry(rect());
    setFeedbackPrivate(this, true);
}

QPoint HaldenHUDWindow::placement(const QRect& screen, const QSize& size) {
    // QRectF gives the exact middle where QRect would round. A 200 x 44 display on a 1920 x 1080
    // screen at the origin lands at (860, 418).
    const QPointF centre = QRectF(screen).center();
    // Centre 100 pt above the screen's vertical middle (y grows downwards here).
    return QPoint(int(std::lround(centre.x() - size.width() / 2.0)),
                  int(std::lround(centre.y() - size.height() / 2.0 - 100)));
}

void HaldenHUDWindow::present(const HaldenHUDState&) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = screen ? screen->geometry() : QRect();
    // A 400 wide screen allows 400 - 48 = 352. Without a screen the limit is 0, which means none.
    m_view->setMaximumContentWidth(frame.width() > 0 ? std::max(1, frame.width() - 2 * screenMargin) : 0);
    const QSize size = m_view->sizeHint();
    setFixedSize(size);
    m_view->setGeometry(rect());
    // Shaped to the outline too, for desktops without a compositor.
    setMask(QNPaint::shapeMask(m_view->outline(QRectF(rect())), size));
    // Moved before it is shown, so it does not appear at its previous place first.
    move(placement(frame, size));
    QWidget::show();
    raise();
    m_view->update();
}

void HaldenHUDWindow::hide() { QWidget::hide(); }

HaldenHUDWindow* installHaldenHUDWindow(HaldenHUD& hud) {
    static QHash<HaldenHUD*, QPointer<HaldenHUDWindow>> windows;
    // One window per HUD; the weak pointer turns null when the window is deleted, and the next
    // call then creates a new one.
    QPointer<HaldenHUDWindow>& window = windows[&hud];
    if (!window) {
        window = new HaldenHUDWindow(hud.hudState());
        QObject::connect(&hud, &QObject::destroyed, window, &QObject::deleteLater);
    }
    hud.setPresenter(window);
    return window;
}
