/*
 * Covers each screen with a break window and tries to keep the keyboard on the one window that
 * shows the controls. show() builds the windows and starts watching the screens, and a screen
 * change closes them all and builds them again through m_rebuild. The window under the pointer
 * gets the controls, and the others forward their keys to it. On X11 the keyboard is also grabbed,
 * with retries on a timer, and closeWindows() releases it before the windows go.
 */
#include "RazidodOruzuvudi/BreakOverlayController.h"

#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "Platform/PanelWindowing.h"
#include "RazidodOruzuvudi/BreakOverlayView.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

Q_LOGGING_CATEGORY(lcBreakOverlay, "com.quorlin.RazidodOruzuvudi.Overlay")

namespace {
constexpr int grabRetryMs = 50;
// The first try is immediate and 39 more follow 50 ms apart, so the attempts end after about two
// seconds.
constexpr int grabTries = 40;
} // namespace

BreakOverlayWindow::BreakOverlayWindow(BreakOverlayModel& model, QScreen* screen, bool showsControls)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_model(model),
      m_screen(screen) {
    // close() also deletes the window, which is why the controller tests its window pointers
    // before using them.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Break"));
    AppearanceService::forceAppearance(this, QNAppearance::dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new BreakOverlayView(model, showsControls, this);
    layout->addWidget(m_view);
}

// The view is given its controls at construction, so a change replaces it with a new one. Pointers
// to the old view are invalid after this call.
void BreakOverlayWindow::setShowsControls(bool showsControls) {
    if (m_view->showsControls() == showsControls) return;
    delete m_view;
    m_view = new BreakOverlayView(m_model, showsControls, this);
    layout()->addWidget(m_view);
}

// The keyboard is grabbed for the controls window, but Qt hands each key to the window that has the focus: should
// the window manager have focused another overlay window, its keys still reach the phrase field.
bool BreakOverlayWindow::forward(QKeyEvent* event) {
    QWidget* target = m_keysTo ? m_keysTo->focusWidget() : nullptr;
    if (!target) return false;
    // The target gets its own copy, because the original is still being delivered to this window.
    // sendEvent() works synchronously and does not take ownership, so the copy can live on the
    // stack.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                   event->nativeModifiers(), event->text(), event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(target, &copy);
    return true;
}

void BreakOverlayWindow::keyPressEvent(QKeyEvent* event) {
    forward(event);
    // Accepted whether or not a target was found, so the key counts as handled here.
    event->accept();
}

void BreakOverlayWindow::keyReleaseEvent(QKeyEvent* event) {
    forward(event);
    event->accept();
}

BreakOverlayController::BreakOverlayController(std::shared_ptr<PanelWindowing> windowing, QObject* parent)
    : QObject(parent), m_model(this), m_windowing(std::move(windowing)),
      m_otherWindows([](const QWidget* w) { return qobject_cast<const BreakOverlayWindow*>(w) != nullptr; }) {
    // One shot with no delay runs on the next pass of the event loop, so a burst of screen signals
    // leads to one rebuild. It also keeps windows from being destroyed inside the signal handler.
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, [this] {
        if (isShown()) buildWindows();
    });
    m_grabRetry.setInterval(grabRetryMs);
    connect(&m_grabRetry, &QTimer::timeout, this, &BreakOverlayController::grabKeyboard);
}

BreakOverlayController::~BreakOverlayController() { hide(); }

QList<BreakOverlayWindow*> BreakOverlayController::windows() const {
    QList<BreakOverlayWindow*> list;
    for (const auto& w : m_windows)
        if (w) list.append(w);
    return list;
}

// The controls window is found by the state of its view and not stored, so nothing has to be
// updated when a rebuild replaces the windows. Null means that no window shows the controls.
BreakOverlayWindow* BreakOverlayController::controlsWindow() const {
    for (const auto& w : m_windows)
        if (w && w->view()->showsControls()) return w;
    return nullptr;
}

void BreakOverlayController::show() {
    // A second call would connect the screen signals twice and call m_otherWindows.begin() again
    // without an end() between.
    if (isShown()) return;
    m_otherWindows.begin();
    buildWindows();
    watchScreens();
}

// The signals are disconnected and the pending rebuild stopped before the windows close, so a late
// screen change cannot bring them back. The destructor comes through here too.
void BreakOverlayController::hide() {
    for (const auto& c : m_screenWatch) disconnect(c);
    m_screenWatch.clear();
    m_rebuild.stop();
    closeWindows();
    m_otherWindows.end();
}

void BreakOverlayController::watchScreens() {
    auto* app = qGuiApp;
    const auto later = [this] { m_rebuild.start(); };
    // The loop below reaches only the screens present now, so a screen added later gets its
    // geometry connection here. Rebuilding does not call watchScreens(), which leaves these
    // connections in place until hide().
    m_screenWatch << connect(app, &QGuiApplication::screenAdded, this, [this, later](QScreen* screen) {
        m_screenWatch << connect(screen, &QScreen::geometryChanged, this, later);
        later();
    });
    m_screenWatch << connect(app, &QGuiApplication::screenRemoved, this, later);
    for (QScreen* screen : QGuiApplication::screens())
        m_screenWatch << connect(screen, &QScreen::geometryChanged, this, later);
}

void BreakOverlayController::closeWindows() {
    // Must run before the windows close, since releaseKeyboard() finds the window that holds the
    // grab through m_windows.
    releaseKeyboard();
    for (const auto& w : m_windows)
        if (w) w->close();
    m_windows.clear();
}

void BreakOverlayController::buildWindows() {
    closeWindows();
    for (QScreen* screen : QGuiApplication::screens()) {
        auto* window = new BreakOverlayWindow(m_model, screen, false);
        window->setScreen(screen); // before the native window exists: on a separate X screen, under its root
        window->setGeometry(screen->geometry());
        // Asking for the id creates the native window, so windowUnderPointer() can query the
        // pointer against it before anything is shown.
        window->winId();
        m_windows.append(window);
    }
    // All windows start without controls and one is switched over afterwards, because the choice
    // needs the complete list. If none matches, the overlay is shown without controls and without
    // a grab.
    if (BreakOverlayWindow* controls = windowUnderPointer()) controls->setShowsControls(true);
    for (const auto& window : m_windows) {
        window->showFullScreen();
        if (m_windowing) m_windowing->preparePanel(window);
    }
    if (BreakOverlayWindow* window = controlsWindow()) {
        // The controls window gets no target of its own. A key its field leaves unhandled can
        // propagate up to that window, and forwarding it from there would send it round again.
        for (const auto& other : m_windows)
            if (other && other != window) other->sendKeysTo(window);
        window->raise();
        window->activateWindow();
        if (m_windowing) (void)m_windowing->activate(quint64(window->winId()));
        // Each rebuild gets the full number of tries, as the new window needs a grab of its own.
        m_grabTries = 0;
        grabKeyboard();
    }
}

BreakOverlayWindow* BreakOverlayController::windowUnderPointer() const {
    if (m_windowing) {
        for (const auto& window : m_windows) {
            const auto at = m_windowing->pointerIn(quint64(window->winId()));
            // Scales the logical size to device pixels before the comparison with the pointer:
            // 1920x1080 at a ratio of 1.5 gives an area of 2880x1620.
            const QRect area(QPoint(0, 0), window->size() * window->devicePixelRatioF());
            if (at && area.contains(*at)) return window;
        }
    }
    // Used without a windowing service or when no window reported the pointer inside it. It goes
    // by Qt's cursor position, then by the primary screen.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    for (const auto& window : m_windows)
        if (window->targetScreen() == screen) return window;
    return nullptr;
}

// Called directly by buildWindows() and then by the retry timer, which repeats until one of the
// exits here stops it. On platforms other than xcb no grab is attempted.
void BreakOverlayController::grabKeyboard() {
    BreakOverlayWindow* window = controlsWindow();
    if (!window || m_grabbed || QGuiApplication::platformName() != QLatin1String("xcb")) {
        m_grabRetry.stop();
        return;
    }
    if (window->windowHandle() && window->windowHandle()->setKeyboardGrabEnabled(true)) {
        m_grabbed = true;
        m_grabRetry.stop();
        return;
    }
    if (++m_grabTries < grabTries) {
        if (!m_grabRetry.isActive()) m_grabRetry.start();
        return;
    }
    m_grabRetry.stop();
    qCWarning(lcBreakOverlay) << "Another program holds the keyboard; the break overlay goes on without it";
}

void BreakOverlayController::releaseKeyboard() {
    m_grabRetry.stop();
    // Only a grab that was obtained is given back; the retry timer is stopped in either case, so
    // no grab can follow the release.
    if (!m_grabbed) return;
    m_grabbed = false;
    if (BreakOverlayWindow* window = controlsWindow(); window && window->windowHandle())
        window->windowHandle()->setKeyboardGrabEnabled(false);
}
