/*
 * Shows recording errors in a small pill near the bottom of the screen under the pointer, and
 * shrinks it away again. An error state grows the pill and starts the dismiss timer; any other
 * state, or the timer, collapses it. The panel owns the window, its animation and the chosen work
 * area, while the pill paints the message straight from the controller's state. A presentation
 * number, raised by each show and hide, tells the end of an old collapse that it no longer counts.
 */
#include "VoiceTranscription/RecorderHUDPanel.h"

#include "VoiceTranscription/RecorderHUDLayout.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "Platform/PanelWindowing.h"
#include "Platform/PlatformRegistry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextLayout>

namespace {

QPainterPath capsule(const QRectF& rect) {
    // Half the height gives fully round ends, up to the fixed corner radius: 5 for the collapsed
    // pill of height 10, 17 for one of height 48.
    const qreal radius = std::min(rect.height() * 0.5, qreal(RecorderHUDLayout::cornerRadius));
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Without a windowing service the answer is no, and the pill's opacity is then left alone.
bool hasCompositor() {
    const auto windowing = PlatformRegistry::shared().get<PanelWindowing>();
    return windowing && windowing->hasCompositor();
}

// The message in at most two lines of the rectangle's width, the second cut off with an ellipsis.
void drawMessage(QPainter& p, const QRectF& rect, const QString& message, const QFont& font) {
    QTextLayout layout(message, font);
    layout.beginLayout();
    QList<QTextLine> lines;
    for (int i = 0; i < RecorderHUDLayout::maximumLines; ++i) {
        QTextLine line = layout.createLine();
        // The text is used up; a short message has just one line.
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        lines.append(line);
    }
    layout.endLayout();
    const QFontMetricsF metrics(font);
    qreal height = 0;
    for (const QTextLine& line : lines) height += line.height();
    qreal y = rect.center().y() - height / 2;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines.at(i);
        const bool last = i == lines.size() - 1;
        QString text = message.mid(line.textStart(), line.textLength());
        // The last line takes all the remaining text and is shortened from there; the wrapped
        // piece alone would fit and show no ellipsis.
        if (last && line.textStart() + line.textLength() < message.size())
            text = metrics.elidedText(message.mid(line.textStart()), Qt::ElideRight, rect.width());
        p.drawText(QRectF(rect.x(), y, rect.width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter, text.trimmed());
        y += line.height();
    }
}

} // namespace

RecorderPill::RecorderPill(const RecordingController& controller) : m_controller(controller) {
    // The window takes neither focus nor input, so typing and clicks keep going to whatever lies
    // beneath it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(RecorderHUDLayout::collapsedSize);
}

// Runs on each size step of the animation, so the mask keeps up with the growing or shrinking
// pill.
void RecorderPill::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Round ends without a compositor: the window's own shape follows the capsule.
    setMask(QRegion(capsule(QRectF(rect())).toFillPolygon().toPolygon()));
}

void RecorderPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = capsule(bounds);
    p.fillPath(shape, QColor::fromRgbF(0.04f, 0.04f, 0.04f));
    const RecordingState& state = m_controller.state();
    // `collapsed` is set before the pill shrinks, so the message disappears first and is not
    // squeezed.
    if (!collapsed && state.isError()) {
        const qreal left = 16, icon = 15, spacing = 8;
        SymbolIcons::paint(p, QRectF(left, 0, icon, bounds.height()), QStringLiteral("exclamationmark.triangle.fill"), 12,
                           QColor(255, 204, 0));
        p.setPen(Qt::white);
        const QFont font = RecorderHUDLayout::errorFont();
        p.setFont(font);
        const qreal textLeft = left + icon + spacing;
        // At the full width of 360 this leaves 360 - 39 - 16 = 305, the same width the layout
        // measured the message with.
        drawMessage(p, QRectF(textLeft, 0, bounds.width() - textLeft - 16, bounds.height()), state.message, font);
    }
    // The inner border: 0.75 wide, inside the shape.
    p.setPen(QPen(QColor(255, 255, 255, 51), 0.75));
    // A line is drawn centred on its path, so moving the path in by half the pen's width keeps the
    // border inside the fill.
    p.drawPath(capsule(bounds.adjusted(0.375, 0.375, -0.375, -0.375)));
}

RecorderHUDPanel::RecorderHUDPanel(RecordingController& controller, QObject* parent)
    : QObject(parent), m_controller(controller) {
    m_dismiss.setSingleShot(true);
    m_dismiss.setTimerType(Qt::PreciseTimer);
    connect(&m_dismiss, &QTimer::timeout, this, &RecorderHUDPanel::collapseAndHide);
    // A new message measures again once it is stored.
    connect(&m_controller, &RecordingController::stateChanged, this, &RecorderHUDPanel::layout, Qt::QueuedConnection);
}

// The pill is a window without a parent, so nothing else deletes it along with the panel.
RecorderHUDPanel::~RecorderHUDPanel() { delete m_pill; }

void RecorderHUDPanel::update(const RecordingState& state) {
    if (!state.isError()) return collapseAndHide();
    show();
    autoDismiss();
}

std::optional<QRect> RecorderHUDPanel::anchorUnderPointer() const {
    QList<std::pair<QRect, QRect>> screens;
    int primary = -1;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (QScreen* screen : all) {
        // Taken before the append, so it is the index this screen is about to get; it stays -1
        // without a primary screen.
        if (screen == QGuiApplication::primaryScreen()) primary = int(screens.size());
        screens.append({screen->geometry(), screen->availableGeometry()});
    }
    return RecorderHUDLayout::anchor(QCursor::pos(), screens, primary);
}

void RecorderHUDPanel::show() {
    // Raised even when the pill is still visible, so a collapse already under way can't hide it at
    // its end.
    ++m_presentation;
    // A visible pill keeps its window and work area; it doesn't jump when the pointer has moved to
    // another screen.
    if (!isVisible()) {
        const auto anchor = anchorUnderPointer();
        if (!anchor) return;
        m_anchor = *anchor;
        buildPill();
        m_pill->collapsed = true;
        // Starts transparent, and the animation from layout() fades it in.
        if (hasCompositor()) m_pill->setWindowOpacity(0);
        m_target = RecorderHUDLayout::frame(RecorderHUDLayout::collapsedSize, m_anchor);
        m_pill->setGeometry(m_target);
        m_pill->show();
        m_pill->raise();
    }
    m_pill->collapsed = false;
    layout();
}

void RecorderHUDPanel::layout() {
    // A state change is delivered queued and may arrive when the pill is hidden or collapsing; it
    // must not grow again then.
    if (!isVisible() || m_pill->collapsed) return;
    const QRect target = RecorderHUDLayout::frame(RecorderHUDLayout::size(m_controller.state()), m_anchor);
    // An unchanged target is not enough to stop here: the pill may still be on its way or not
    // fully opaque, and then the animation starts again from where it is.
    if (target == m_target && m_pill->geometry() == target && (!hasCompositor() || m_pill->windowOpacity() >= 1)) return;
    m_target = target;
    m_pill->update();
    animate(target, 180, true);
}

void RecorderHUDPanel::collapseAndHide() {
    if (!isVisible()) return;
    // Kept from before the animation, to compare with the number when it ends.
    const qint64 presentation = m_presentation;
    m_pill->collapsed = true;
    m_pill->update();
    m_target = RecorderHUDLayout::frame(RecorderHUDLayout::collapsedSize, m_anchor);
    // animate() replaces m_animation, so the handler below has to be connected after it.
    animate(m_target, 200, false);
    QPointer<RecorderHUDPanel> self(this);
    connect(m_animation, &QPropertyAnimation::finished, this, [self, presentation] {
        // A show that came meanwhile wins: the pill stays.
        if (self && self->m_presentation == presentation && self->m_pill) self->m_pill->hide();
    });
}

void RecorderHUDPanel::animate(const QRect& to, int durationMs, bool expanding) {
    // Stopping leaves the pill where it is. The new animation gets no start value and so begins
    // from the current geometry, without a jump.
    if (m_animation) m_animation->stop();
    auto* animation = new QPropertyAnimation(m_pill, "geometry", this);
    animation->setDuration(durationMs);
    animation->setEasingCurve(expanding ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    animation->setEndValue(to);
    if (hasCompositor()) {
        // The fade runs evenly with time while the geometry follows the easing curve. Growing from
        // opacity 0.4, at 90 of 180 ms it is 0.4 + 0.6 * 0.5 = 0.7.
        const qreal from = m_pill->windowOpacity(), end = expanding ? 1.0 : 0.0;
        QPointer<RecorderPill> pill = m_pill;
        connect(animation, &QPropertyAnimation::valueChanged, this, [pill, animation, from, end] {
            if (pill) pill->setWindowOpacity(from + (end - from) * animation->currentTime() / std::max(1, animation->duration()));
        });
    }
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RecorderHUDPanel::autoDismiss() {
    if (!isVisible()) return;
    // Starting a running timer begins it anew, so a second error gets its full time on screen.
    m_dismiss.start(autoDismissMs);
}

// Hides at once, without the shrinking. The timer is stopped and the number raised so that neither
// a pending dismissal nor an earlier collapse acts afterwards.
void RecorderHUDPanel::hide() {
    m_dismiss.stop();
    ++m_presentation;
    if (m_animation) m_animation->stop();
    if (m_pill) {
        m_pill->collapsed = true;
        m_pill->hide();
    }
}

void RecorderHUDPanel::buildPill() {
    // The animation works on the old pill, so it is stopped before that pill is deleted.
    if (m_animation) m_animation->stop();
    delete m_pill;
    m_pill = new RecorderPill(m_controller);
    if (const auto windowing = PlatformRegistry::shared().get<PanelWindowing>()) {
        m_pill->winId(); // the window exists before its hints are set
        windowing->preparePanel(m_pill);
    }
}
