/*
 * Finds the focused window of an application, reads its frame and moves or resizes it through the
 * platform's WindowControl. A frame request is written at once and then checked by a timer, which
 * writes again while the window has not arrived and attempts remain. Both steps use the same write
 * routine, which touches only the parts that differ. A table of request numbers shared by all
 * window objects lets a newer request for a window end the checks of an older one. The table has
 * no lock, so frames must be set on the application's thread, where the timed checks run.
 */
#include "WindowManagement/AccessibilityWindow.h"

#include "Platform/PlatformRegistry.h"
#include "WindowManagement/RectText.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cmath>

Q_LOGGING_CATEGORY(lcAccessibilityWindow, "com.quorlin.WindowManagement.AccessibilityWindow")

namespace {

std::shared_ptr<WindowControl> installedControl() { return PlatformRegistry::shared().get<WindowControl>(); }

// The cast relies on the WindowStatus values being the numeric accessibility codes that
// axErrorName looks up.
QString errorName(WindowStatus status) { return AccessibilityWindow::axErrorName(int(status)); }

// Which parts of a frame need writing. Both start as true, so an unknown current frame leads to a
// full write.
struct Differences {
    bool position = true;
    bool size = true;
};

Differences differences(const std::optional<QRectF>& current, const QRectF& rect) {
    if (!current) return {};
    const double t = AccessibilityWindow::writeTolerance;
    // The comparison is strict: a part that is off by exactly the tolerance counts as equal and is
    // not written. If only the width differs, the result is {false, true} and the window is
    // resized without being moved.
    return {std::max(std::abs(current->x() - rect.x()), std::abs(current->y() - rect.y())) > t,
            std::abs(current->width() - rect.width()) > t || std::abs(current->height() - rect.height()) > t};
}

// The latest request per window. A check of an older request ends quietly: re-writing the older frame would undo
// the newer one (two quick presses would fight until both gave up, the window on either frame).
QHash<WindowControl::Window, quint64>& latestRequests() {
    static QHash<WindowControl::Window, quint64> requests;
    return requests;
}

// Each of the four values must be within the tolerance by itself, limits included; the deviations
// are not added up.
bool framesWithin(const QRectF& a, const QRectF& b) {
    const double t = AccessibilityWindow::arrivalTolerance;
    return std::abs(a.x() - b.x()) <= t && std::abs(a.y() - b.y()) <= t && std::abs(a.width() - b.width()) <= t &&
           std::abs(a.height() - b.height()) <= t;
}

} // namespace

AccessibilityWindow::AccessibilityWindow(std::shared_ptr<WindowControl> control, WindowControl::Window element)
    : m_control(std::move(control)), m_element(element) {}

// Maps -25204 to "cannotComplete", for example; a code outside the table keeps its number, so 5
// gives "unknown(5)".
QString AccessibilityWindow::axErrorName(int code) {
    static const QHash<int, QString> names{
        {0, QStringLiteral("success")},
        {-25200, QStringLiteral("failure")},
        {-25201, QStringLiteral("illegalArgument")},
        {-25202, QStringLiteral("invalidUIElement")},
        {-25203, QStringLiteral("invalidUIElementObserver")},
        {-25204, QStringLiteral("cannotComplete")},
        {-25205, QStringLiteral("attributeUnsupported")},
        {-25206, QStringLiteral("actionUnsupported")},
        {-25207, QStringLiteral("notificationUnsupported")},
        {-25208, QStringLiteral("notImplemented")},
        {-25209, QStringLiteral("notificationAlreadyRegistered")},
        {-25210, QStringLiteral("notificationNotRegistered")},
        {-25211, QStringLiteral("apiDisabled")},
        {-25212, QStringLiteral("noValue")},
        {-25213, QStringLiteral("parameterizedAttributeUnsupported")},
        {-25214, QStringLiteral("notEnoughPrecision")},
    };
    return names.value(code, QStringLiteral("unknown(%1)").arg(code));
}

// Asks for the system-wide focused application first and falls back to the frontmost one when that
// query fails. Null means that no application or no focused window could be found; callers must
// check for it.
std::unique_ptr<AccessibilityWindow> AccessibilityWindow::focused() {
    const auto control = installedControl();
    if (!control) {
        qCCritical(lcAccessibilityWindow, "NSWorkspace.frontmostApplication is nil — no focused app");
        return nullptr;
    }
    qint32 pid = 0;
    if (const auto app = control->focusedApplication()) {
        pid = *app;
    } else {
        qCInfo(lcAccessibilityWindow, "System-wide focused app returned %s — falling back to NSWorkspace.frontmostApplication",
               qUtf8Printable(errorName(app.error())));
        const auto front = control->frontmostApplication();
        if (!front) {
            qCCritical(lcAccessibilityWindow, "NSWorkspace.frontmostApplication is nil — no focused app");
            return nullptr;
        }
        qCInfo(lcAccessibilityWindow, "Frontmost app via NSWorkspace: '%s' (pid=%d)",
               qUtf8Printable(front->localizedName.isEmpty() ? QStringLiteral("?") : front->localizedName), front->pid);
        pid = front->pid;
    }
    const auto window = control->focusedWindow(pid);
    if (!window) {
        qCCritical(lcAccessibilityWindow, "Failed to get focused window: %s", qUtf8Printable(errorName(window.error())));
        return nullptr;
    }
    return std::unique_ptr<AccessibilityWindow>(new AccessibilityWindow(control, *window));
}

// Takes the application's focused window or, when it reports none, the first in its window list.
// Null when the list cannot be read or is empty.
std::unique_ptr<AccessibilityWindow> AccessibilityWindow::frontmostWindow(qint32 pid) {
    const auto control = installedControl();
    if (!control) return nullptr;
    if (const auto window = control->focusedWindow(pid))
        return std::unique_ptr<AccessibilityWindow>(new AccessibilityWindow(control, *window));
    const auto windows = control->windows(pid);
    if (!windows || windows->isEmpty()) return nullptr;
    return std::unique_ptr<AccessibilityWindow>(new AccessibilityWindow(control, windows->first()));
}

// Failed reads don't surface here: the pid becomes 0 and the title a null string.
WindowIdentifier AccessibilityWindow::identifier() const {
    return {m_control->pid(m_element).value_or(0), m_control->title(m_element).value_or(QString())};
}

// Position and size are two separate reads, and either one failing gives no frame at all. The pid
// serves only the log lines, so a failure to read it does not matter.
std::optional<QRectF> AccessibilityWindow::frame() const {
    const qint32 pid = m_control->pid(m_element).value_or(0);
    const auto position = m_control->position(m_element);
    if (!position) {
        qCDebug(lcAccessibilityWindow, "getPosition failed: %s (pid=%d)", qUtf8Printable(errorName(position.error())), pid);
        qCDebug(lcAccessibilityWindow, "Could not read frame for window (pid=%d)", pid);
        return std::nullopt;
    }
    const auto size = m_control->size(m_element);
    if (!size) {
        qCDebug(lcAccessibilityWindow, "getSize failed: %s (pid=%d)", qUtf8Printable(errorName(size.error())), pid);
        qCDebug(lcAccessibilityWindow, "Could not read frame for window (pid=%d)", pid);
        return std::nullopt;
    }
    return QRectF(*position, *size);
}

// Keeps the top left corner and replaces only the size with what the control says this window can
// take.
QRectF AccessibilityWindow::reachableFrame(const QRectF& rect) const {
    return {rect.topLeft(), m_control->reachableSize(m_element, rect.size())};
}

AccessibilityWindow::WriteStatus AccessibilityWindow::writeFrame(const std::optional<QRectF>& current, const QRectF& rect,
                                                               qint32 pid) const {
    const Differences differ = differences(current, rect);
    WriteStatus status;
    if (!differ.position && !differ.size) return status;
    // A failed read counts as off, so the attribute is then neither changed here nor restored
    // below.
    const bool switchedOff = m_control->enhancedUserInterface(pid).value_or(false);
    if (switchedOff) {
        qCInfo(lcAccessibilityWindow, "Temporarily disabling AXEnhancedUserInterface for immediate frame update");
        m_control->setEnhancedUserInterface(pid, false);
    }
    if (differ.size) {
        if (differ.position) {
            // The size goes first, then the position, then the size again, because a window may be
            // held to a different size at its old place than at its new one. The result of this
            // first write is dropped; the later one decides the status.
            m_control->setSize(m_element, rect.size());
            status.position = m_control->setPosition(m_element, rect.topLeft());
        }
        status.size = m_control->setSize(m_element, rect.size());
    } else {
        status.position = m_control->setPosition(m_element, rect.topLeft());
    }
    // Restored only if it was on before. Every path after the switch-off must reach this line, so
    // an early return in between would leave the application's setting changed.
    if (switchedOff) m_control->setEnhancedUserInterface(pid, true);
    return status;
}

void AccessibilityWindow::setFrame(const QRectF& rect) {
    const qint32 pid = m_control->pid(m_element).value_or(0);
    const QString title = m_control->title(m_element).value_or(QString());
    qCInfo(lcAccessibilityWindow, "setFrame requested: %s for '%s' (pid=%d)", qUtf8Printable(rectText(rect)),
           qUtf8Printable(title), pid);
    const WriteStatus status = writeFrame(frame(), rect, pid);
    // An error here is only logged; the checks still follow and decide by the frame the window
    // really has.
    if (status.position != WindowStatus::success || status.size != WindowStatus::success)
        qCCritical(lcAccessibilityWindow, "setFrame initial AX errors: position=%s, size=%s for '%s' (pid=%d)",
                   qUtf8Printable(errorName(status.position)), qUtf8Printable(errorName(status.size)),
                   qUtf8Printable(title), pid);
    // A missing entry starts at 0, so the first request gets number 1. Numbers in use are
    // therefore never 0, the value a lookup yields once the entry is gone.
    verify(rect, pid, title, 1, ++latestRequests()[m_element]);
}

// One check of the verification task; the task holds its own window object, so it outlives this one.
void AccessibilityWindow::verify(const QRectF& requested, qint32 pid, const QString& title, int attempt,
                                 quint64 request) const {
    // The timer's closure shares ownership of this copy, so the caller may drop its window object
    // right after setFrame.
    auto window = std::shared_ptr<AccessibilityWindow>(new AccessibilityWindow(m_control, m_element));
    QTimer::singleShot(verificationDelayMs, Qt::PreciseTimer, QCoreApplication::instance(),
                       [window, requested, pid, title, attempt, request] {
        const auto finish = [&] {
            // Removes the entry only while it still belongs to this request; dropping a newer
            // one's number would end that request's checks early.
            if (latestRequests().value(window->m_element) == request) latestRequests().remove(window->m_element);
        };
        if (latestRequests().value(window->m_element) != request) return; // a newer request took over
        const std::optional<QRectF> actual = window->frame();
        if (!actual) {
            qCCritical(lcAccessibilityWindow, "setFrame attempt %d/%d — could not re-read frame for verification (pid=%d)",
                       attempt, verificationAttempts, pid);
        } else if (framesWithin(*actual, requested)) {
            // Success is logged only when a rewrite was needed; arriving on the first check stays
            // silent.
            if (attempt >= 2)
                qCInfo(lcAccessibilityWindow, "setFrame succeeded on attempt %d for '%s' (pid=%d)", attempt,
                       qUtf8Printable(title), pid);
            finish();
            return;
        } else {
            qCCritical(lcAccessibilityWindow,
                       "setFrame attempt %d/%d — frame mismatch for '%s' (pid=%d): requested=%s actual=%s", attempt,
                       verificationAttempts, qUtf8Printable(title), pid, qUtf8Printable(rectText(requested)),
                       qUtf8Printable(rectText(*actual)));
        }
        // The last check writes nothing more. With a limit of 3, a window that never arrives gets
        // the write from setFrame, rewrites after checks 1 and 2, and is given up at check 3.
        if (attempt >= verificationAttempts) {
            qCCritical(lcAccessibilityWindow, "setFrame did not converge after %d attempts for '%s' (pid=%d)",
                       verificationAttempts, qUtf8Printable(title), pid);
            finish();
            return;
        }
        // Passing the frame just read limits the rewrite to what is still off; if it could not be
        // read, position and size are both written. The returned status is ignored, since the next
        // check reads the frame again.
        window->writeFrame(actual, requested, pid);
        window->verify(requested, pid, title, attempt + 1, request);
    });
}
