#include "AITextProcessing/UI/AIInputPanelWindow.h"

#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "Platform/PanelWindowing.h"
#include "Platform/PlatformRegistry.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A damped spring (stiffness 220, damping 20, mass 0.7) from 0 to 1 over its settling time.
constexpr double stiffness = 220, damping = 20, mass = 0.7;
constexpr int springMs = 600;

qreal spring(qreal progress) {
    const double w0 = std::sqrt(stiffness / mass);
    const double zeta = damping / (2 * std::sqrt(stiffness * mass));
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    const double t = progress * springMs / 1000.0;
    const double decay = std::exp(-zeta * w0 * t);
    const double value = 1 - decay * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
    return progress >= 1 ? 1 : value;
}

} // namespace

AIInputPanelWindow::AIInputPanelWindow(int width) : QWidget(nullptr), m_layout(new QVBoxLayout(this)) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Quorlin AI"));
    setFixedWidth(width);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setFeedbackPrivate(this, true);
    m_windowing = PlatformRegistry::shared().get<PanelWindowing>();
    // The window manager takes a focus request only once it manages the new window: ask until it is active.
    m_activationTimer.setInterval(40);
    connect(&m_activationTimer, &QTimer::timeout, this, &AIInputPanelWindow::requestFocus);
}

void AIInputPanelWindow::present(const QRect& frame, bool animated) {
    m_dismissing = false;
    setGeometry(frame);
    if (!animated) {
        setWindowOpacity(1);
        takeFocus();
        return;
    }
    setWindowOpacity(0);
    takeFocus();
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(150);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    bounceIn(frame);
}

void AIInputPanelWindow::takeFocus() {
    show();
    raise();
    // Above others, on every desktop, out of the taskbar; then the keyboard through the window manager.
    if (m_windowing) m_windowing->preparePanel(this);
    m_activationAttempts = 0;
    requestFocus();
    m_activationTimer.start();
}

// The toolkit counts the panel active as soon as its own request comes back; the keys may still go elsewhere.
bool AIInputPanelWindow::hasKeyboard() const {
    if (m_windowing)
        if (const auto has = m_windowing->hasKeyboardFocus(quint64(winId()))) return *has;
    return isActiveWindow();
}

void AIInputPanelWindow::requestFocus() {
    const bool hasKeys = isVisible() && hasKeyboard();
    if (hasKeys || !isVisible() || m_dismissing || ++m_activationAttempts > 25) {
        m_activationTimer.stop();
        // Asked again once managed: a window manager drops state requests for a window it does not manage yet.
        if (hasKeys && m_windowing) m_windowing->preparePanel(this);
        return;
    }
    activateWindow();
    if (m_windowing) m_windowing->activate(quint64(winId()));
}

void AIInputPanelWindow::bounceIn(const QRect& frame) {
    const int narrow = int(frame.width() * 0.9);
    auto* bounce = new QPropertyAnimation(this, "geometry", this);
    bounce->setDuration(springMs);
    bounce->setStartValue(QRect(frame.center().x() - narrow / 2, frame.y(), narrow, frame.height()));
    bounce->setEndValue(frame);
    QEasingCurve curve;
    curve.setCustomType(spring);
    bounce->setEasingCurve(curve);
    setMinimumWidth(narrow);
    setMaximumWidth(frame.width());
    QPointer<AIInputPanelWindow> self(this);
    connect(bounce, &QAbstractAnimation::finished, this, [self, frame] {
        if (self) self->setFixedWidth(frame.width());
    });
    bounce->start(QAbstractAnimation::DeleteWhenStopped);
}

void AIInputPanelWindow::animateDismiss() {
    if (m_dismissing) return;
    m_dismissing = true;
    const QRect from = geometry();
    const int dw = int(from.width() * 0.015), dh = int(from.height() * 0.015);
    setMaximumWidth(QWIDGETSIZE_MAX);
    auto* grow = new QPropertyAnimation(this, "geometry", this);
    grow->setDuration(120);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    grow->setEndValue(from.adjusted(-dw, -dh, dw, dh));
    grow->start(QAbstractAnimation::DeleteWhenStopped);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(120);
    fade->setEndValue(0.0);
    QPointer<AIInputPanelWindow> self(this);
    connect(fade, &QAbstractAnimation::finished, this, [self] {
        if (!self) return;
        self->hide();
        self->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void AIInputPanelWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onEscape) onEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AIInputPanelWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::opaqueUnderShape(p, this, QNColors::bg(this));
    QNPaint::panelBackground(p, QRectF(rect()), false, this);
}

void AIInputPanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Shaped to the rounded panel, for desktops without a compositor.
    setMask(QNPaint::shapeMask(QNPaint::roundedRect(QRectF(rect()), 30), size()));
}

void AIInputPanelWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keyboard goes to the first field at once.
    if (QWidget* first = nextInFocusChain(); first && first != this) first->setFocus(Qt::OtherFocusReason);
}
