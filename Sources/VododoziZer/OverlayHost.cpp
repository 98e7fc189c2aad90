/*
 * Puts the feedback canvas and toolbar over one of the application's windows and takes them away
 * again. attach picks a target, and retarget makes the canvas its child and ties the toolbar to
 * it; capture may move both to another window. The toolbar's wanted position is kept in
 * m_toolbarCorner and restored whenever something else moves it, until a drag sets a new one. An
 * event filter on the application and the target follows the window's size and position and offers
 * key presses to the session before the widgets see them. detach undoes all of this.
 */
#include "VododoziZer/OverlayHost.h"

#include "Platform/PanelWindowing.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/WindowControl.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "VododoziZer/CanvasView.h"
#include "VododoziZer/Controller.h"
#include "VododoziZer/MarksLayer.h"
#include "VododoziZer/SendPanel.h"
#include "VododoziZer/ToolbarView.h"
#include "VododoziZer/WindowCapture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QTimer>
#include <QWindow>

namespace VododoziZer {

namespace {

// Quorlin's top-level windows in the order they were last active, most recent first.
QList<QPointer<QWidget>>& activations() {
    // Entries turn null when their window is destroyed; isEligible turns those down.
    static QList<QPointer<QWidget>> order;
    return order;
}

// The canvas is normally a child of the target, but between detach and its deferred deletion it
// has no parent and counts as a top-level widget.
bool isOverlayWindow(const QWidget* w) {
    return qobject_cast<const ToolbarPanel*>(w) || qobject_cast<const CanvasView*>(w);
}

QString titleOf(const QWidget* window) {
    if (!window->windowTitle().isEmpty()) return window->windowTitle();
    if (!window->objectName().isEmpty()) return window->objectName();
    return QStringLiteral("Window");
}

// Top-level widgets topmost first, as the window manager stacks this process's windows.
QList<QWidget*> stackingOrder() {
    QList<QWidget*> ordered;
    const QList<QWidget*> all = QApplication::topLevelWidgets();
    if (auto control = PlatformRegistry::shared().get<WindowControl>()) {
        if (auto windows = control->windows(qint32(QCoreApplication::applicationPid()))) {
            // winId() would create a native window for a widget that has none, so only widgets
            // already created are asked.
            for (WindowControl::Window id : *windows)
                for (QWidget* w : all)
                    if (w->testAttribute(Qt::WA_WState_Created) && quint64(w->winId()) == id) ordered.append(w);
        }
    }
    // Windows the platform did not list still follow at the end, so without a WindowControl the
    // result is simply Qt's own order.
    for (QWidget* w : all)
        if (!ordered.contains(w)) ordered.append(w);
    return ordered;
}

} // namespace

void trackWindowActivations() {
    static bool installed = false;
    // A call before the application exists leaves `installed` false, so a later call can still
    // connect.
    if (installed || !qApp) return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // Null means that no widget has the focus now, for instance because another application is
        // active; the order stays as it was.
        if (!now) return;
        QWidget* window = now->window();
        auto& order = activations();
        // Drops dead entries and the window's old place, so each window is listed once: A, B
        // becomes B, A when B gets the focus.
        order.removeIf([&](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
        order.prepend(window);
    });
}

// --- toolbar panel -------------------------------------------------------------------------------------------------

ToolbarPanel::ToolbarPanel(FeedbackController& controller, bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_translucent(translucent) {
    setObjectName(QStringLiteral("feedbackToolbar"));
    // Mapping it must not take the focus from the marked window; it becomes active when the send panel opens.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Feedback"));
    if (translucent) setAttribute(Qt::WA_TranslucentBackground);
    else {
        QPalette p = palette();
        p.setColor(QPalette::Window, Palette::bar());
        setPalette(p);
        setAutoFillBackground(true);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    // The panel takes the layout's size hint as its fixed size and so follows the view as it grows
    // or shrinks.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new ToolbarView(controller, this);
    m_view->setSendPanel(new SendPanel(controller));
    layout->addWidget(m_view);
    AppearanceService::forceAppearance(this, QNAppearance::dark);
    // The cards can change while the panel's size stays the same; no resize event comes then, so
    // the mask is renewed here as well.
    connect(m_view, &ToolbarView::shapeChanged, this, [this] {
        adjustSize();
        applyShape();
    });
}

// Until the first resize event the real width is not known, and 420 stands in for it when
// centring.
int ToolbarPanel::placementWidth() const { return m_shown && width() > 0 ? width() : 420; }

void ToolbarPanel::applyShape() {
    if (m_translucent) return clearMask();
    // Without a compositing manager the corners would be black: cut the rounded cards out.
    QPainterPath path;
    // The view reports its cards in its own coordinates, while the mask needs the panel's.
    for (const QRect& r : m_view->shapes()) path.addRoundedRect(QRectF(r.translated(m_view->pos())), 11, 11);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void ToolbarPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_shown = true;
    applyShape();
    Q_EMIT geometryChanged();
}

void ToolbarPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // During a drag this must stay silent: move() can deliver the event before `dragged` has
    // stored the new corner, and the host would pull the panel back to the old one.
    if (!m_grab) Q_EMIT geometryChanged();
}

void ToolbarPanel::mousePressEvent(QMouseEvent* event) {
    // Keeps the pointer's offset within the panel. Pressed at (500,40) on a panel at (450,20) it
    // is (50,20), so moving to (520,45) puts the panel at (470,25).
    if (event->button() == Qt::LeftButton) m_grab = event->globalPosition().toPoint() - pos();
}

void ToolbarPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_grab) return;
    move(event->globalPosition().toPoint() - *m_grab);
    Q_EMIT dragged();
}

void ToolbarPanel::mouseReleaseEvent(QMouseEvent*) { m_grab.reset(); }

// --- host ----------------------------------------------------------------------------------------------------------

OverlayHost::OverlayHost(FeedbackController& controller) : m_controller(controller) {
    auto windowing = PlatformRegistry::shared().get<PanelWindowing>();
    // Without a PanelWindowing service the panel is treated as having no compositor and gets the
    // mask.
    m_toolbar = std::make_unique<ToolbarPanel>(controller, windowing && windowing->hasCompositor());
    connect(m_toolbar.get(), &ToolbarPanel::dragged, this, [this] {
        m_toolbarDragged = true;
        m_toolbarCorner = m_toolbar->pos();
    });
    connect(m_toolbar.get(), &ToolbarPanel::geometryChanged, this, [this] { keepToolbarCorner(); });
}

OverlayHost::~OverlayHost() { detach(); }

CanvasView* OverlayHost::canvas() const { return m_canvas; }

bool OverlayHost::isEligible(const QWidget* w) {
    if (!w || !w->isWindow() || !w->isVisible() || w->isMinimized() || isOverlayWindow(w)) return false;
    if (w->width() < 60 || w->height() < 40) return false;
    const Qt::WindowFlags flags = w->windowFlags();
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || flags.testFlag(Qt::X11BypassWindowManagerHint))
        return false;
    return !w->inherits("QMenu");
}

QWidget* OverlayHost::pickTarget() {
    // While the toolbar is active this check fails, and the most recently active eligible window
    // is chosen instead.
    if (QWidget* active = QApplication::activeWindow(); isEligible(active)) return active;
    for (const QPointer<QWidget>& w : activations())
        if (isEligible(w)) return w;
    for (QWidget* w : stackingOrder())
        if (isEligible(w)) return w;
    return nullptr;
}

bool OverlayHost::attach() {
    QWidget* target = pickTarget();
    if (!target) return false;
    m_attached = true;
    retarget(target);
    m_toolbar->show();
    m_toolbar->raise();
    // keepToolbarCorner ignores a hidden toolbar, so the placement inside retarget only stored the
    // corner; this call, after show(), moves it.
    placeToolbar();
    // The window manager may place a window it has just mapped: once it has, put the toolbar back.
    QTimer::singleShot(0, this, [this] { keepToolbarCorner(); });
    qApp->installEventFilter(this);
    return true;
}

void OverlayHost::retarget(QWidget* window) {
    if (window != m_target) {
        // The old target must be let go completely, or its later destruction would still reach
        // targetGone and close the overlay on the new one.
        if (m_target) m_target->removeEventFilter(this);
        if (m_target) disconnect(m_target, nullptr, this, nullptr);
        if (!m_canvas) {
            m_canvas = new CanvasView(m_controller, window);
            m_canvas->hide();
        } else {
            // setParent hides a widget, so its visibility is saved and put back.
            const bool shown = m_canvas->isVisible();
            m_canvas->setParent(window);
            m_canvas->setVisible(shown);
        }
        m_target = window;
        m_targetPos = window->pos();
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] { targetGone(); });
        // A position the user chose applies to one target only; a new one starts with the toolbar
        // centred again.
        m_toolbarDragged = false;
        m_toolbarCorner.reset();
        // Transient for the target: the window manager keeps it above and with it.
        m_toolbar->winId();
        // winId() has just forced the native window into being; before that, windowHandle() can be
        // null.
        if (QWindow* handle = m_toolbar->windowHandle()) handle->setTransientParent(window->windowHandle());
    }
    m_canvas->setGeometry(window->rect());
    m_canvas->raise();
    placeToolbar();
}

void OverlayHost::placeToolbar() {
    if (!m_target || m_toolbarDragged) return;
    const QPoint content = m_target->mapToGlobal(QPoint(0, 0));
    // For content at (200,100), 1000 wide, and a 420 wide toolbar, the corner is (200 + 500 − 210,
    // 96) = (490,96).
    const int half = m_toolbar->placementWidth() / 2;
    // Centred over the content, the top edge 4 px above the content's top.
    m_toolbarCorner = QPoint(content.x() + m_target->width() / 2 - half, content.y() - 4);
    keepToolbarCorner();
}

void OverlayHost::keepToolbarCorner() {
    // Moving the toolbar emits geometryChanged, which leads back here; comparing the positions
    // ends that circle.
    if (m_toolbarCorner && m_toolbar->isVisible() && m_toolbar->pos() != *m_toolbarCorner) m_toolbar->move(*m_toolbarCorner);
}

void OverlayHost::targetGone() {
    if (!m_attached) return;
    // Cleared before closing, so that a detach that follows does not raise or activate a window
    // that is gone.
    m_target = nullptr;
    m_controller.close(true);
}

void OverlayHost::detach() {
    // Makes repeated calls harmless, including the one from the destructor.
    if (!m_attached && !m_canvas) return;
    m_attached = false;
    qApp->removeEventFilter(this);
    if (m_target) {
        m_target->removeEventFilter(this);
        disconnect(m_target, nullptr, this, nullptr);
    }
    if (m_canvas) {
        m_canvas->hide();
        // Leaving the target first keeps the canvas out of that window's children, and the
        // deferred deletion lets a canvas event handler still running finish.
        m_canvas->setParent(nullptr);
        m_canvas->deleteLater();
        m_canvas = nullptr;
    }
    m_toolbar->hide();
    if (m_target && m_target->isVisible()) {
        m_target->raise();
        m_target->activateWindow();
    }
    m_target = nullptr;
}

std::optional<FeedbackOverlay::Capture> OverlayHost::capture(const std::optional<QString>& route, bool image) {
    QWidget* window = pickTarget();
    // With no eligible window, for instance while the target is minimized, the current target is
    // used.
    if (!window) window = m_target;
    if (!window) return std::nullopt;
    retarget(window);
    // The canvas must not be part of what is captured.
    const bool shown = m_canvas && m_canvas->isVisible();
    if (shown) m_canvas->hide();
    const auto shot = WindowCapture::capture(window, image);
    if (shown) m_canvas->show();
    // A target that changed or went away during the capture yields none, as the picture would not
    // belong to the window the canvas now covers.
    if (!shot || window != m_target) return std::nullopt;
    const QString title = titleOf(window);
    Screen screen{route.value_or(title), title, QSizeF(window->size()), shot->image, shot->scale};
    auto tree = std::make_shared<AccessibilityTree>(qtAccessibilityPlatform(window, {m_canvas.data()}));
    return Capture{screen, tree};
}

void OverlayHost::setCanvasInteractive(bool interactive) {
    if (!m_canvas) return;
    if (!interactive) {
        m_canvas->hide();
        return;
    }
    m_canvas->setGeometry(m_target ? m_target->rect() : m_canvas->geometry());
    m_canvas->show();
    m_canvas->raise();
    // The window is activated before the canvas asks for focus, since key presses go to the focus
    // widget of the active window.
    if (m_target) m_target->activateWindow();
    m_canvas->setFocus();
}

void OverlayHost::focusToolbar() {
    m_toolbar->raise();
    m_toolbar->activateWindow();
}

bool OverlayHost::isTyping() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) return true;
    // A combo box that only offers a list takes no text, so the shortcuts keep working there.
    if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->isEditable();
    return qobject_cast<QAbstractSpinBox*>(focus) != nullptr;
}

// Returns true when the key is used up. The order matters: an open label editor gives up only
// Escape, then text fields keep all their keys, and only after that come the overlay's own
// shortcuts.
bool OverlayHost::handleKey(const QKeyEvent& event) {
    FeedbackSession& session = m_controller.session();
    const int key = event.key();
    if (session.editing()) {
        if (key != Qt::Key_Escape) return false;
        session.setEditing(std::nullopt);
        return true;
    }
    if (isTyping()) return false;
    // Each press steps back once: first the panel closes, then the tool returns to navigate, and
    // after that the key goes on to the window.
    if (key == Qt::Key_Escape) {
        if (session.panelOpen()) {
            session.setPanelOpen(false);
            return true;
        }
        if (session.tool() != Tool::navigate) {
            m_controller.setTool(Tool::navigate);
            return true;
        }
        return false;
    }
    // Leaves out the keypad flag, so Delete on the numeric keypad counts as unmodified.
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && held == Qt::NoModifier) {
        if (session.selection() && session.tool() != Tool::navigate) {
            session.deleteSelection();
            return true;
        }
    }
    // Letters come from the key code because with Ctrl held the event's text is a control
    // character: Ctrl+Z carries no "z" in text().
    QString character;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) character = QChar(QLatin1Char(char('a' + (key - Qt::Key_A))));
    else if (!event.text().isEmpty() && event.text().at(0).isPrint()) character = event.text().left(1).toLower();
    if (character.isEmpty()) return false;
    // Shift alone is not passed on: Shift+Z arrives as ("z", false, false), Ctrl+Shift+Z as ("z",
    // true, true). Combinations with Alt or Meta are left to the window.
    if (held == Qt::NoModifier || held == Qt::ShiftModifier) return m_controller.handleKey(character, false, false);
    if (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier))
        return m_controller.handleKey(character, true, held.testFlag(Qt::ShiftModifier));
    return false;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_canvas) m_canvas->setGeometry(m_target->rect());
            placeToolbar();
            // Outside navigate mode the canvas shows a frozen picture, which no longer fits the
            // new size.
            if (m_controller.session().tool() != Tool::navigate) m_controller.scheduleFreeze();
            break;
        case QEvent::Move:
            // The toolbar goes along (placed afresh over the content) unless the user put it somewhere.
            m_targetPos = m_target->pos();
            placeToolbar();
            break;
        case QEvent::Close:
            // The filter runs before the window handles the event and may still refuse to close.
            // The queued check runs afterwards and acts only if the window is really hidden.
            if (event->isAccepted()) QMetaObject::invokeMethod(this, [this] {
                if (m_target && !m_target->isVisible()) targetGone();
            }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        // The target's own events are only observed, never held back.
        return false;
    }
    // Keys arrive at a window once, before any widget in it sees them: taking them there keeps them from all.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        // isWindowType is true for a QWindow but not for a QWidget, so a key passed on to the
        // widgets is not offered to handleKey a second time.
        if (handleKey(*static_cast<QKeyEvent*>(event))) return true;
    }
    return false;
}

} // namespace VododoziZer
