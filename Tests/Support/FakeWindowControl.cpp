/*
 * Answers window queries from a table of fake windows and applies position and size writes to the
 * same table, so a later read returns where a write landed. Focus is kept apart from the table:
 * `focus` sets the focused application, the frontmost one and that process's window together.
 * Handles come from `addWindow`; reading or writing a single window under another handle gives
 * invalidUIElement.
 */
#include "Support/FakeWindowControl.h"

#include <cmath>

WindowControl::Window FakeWindowControl::addWindow(FakeWindow window) {
    const Window handle = m_next++;
    m_windows.insert(handle, std::move(window));
    m_order.append(handle);
    return handle;
}

// Clearing the focus leaves `focusedWindows` as it was, so a process still answers with its last
// focused window.
void FakeWindowControl::focus(std::optional<Window> handle) {
    if (!handle) {
        focusedApplicationAnswer = failure(WindowStatus::noValue);
        frontmost.reset();
        return;
    }
    const qint32 owner = m_windows.value(*handle).pid;
    focusedApplicationAnswer = owner;
    frontmost = RunningApplication{owner, std::nullopt, QStringLiteral("App%1").arg(owner), true};
    focusedWindows.insert(owner, *handle);
}

Result<WindowControl::Window, WindowStatus> FakeWindowControl::focusedWindow(qint32 pid) {
    if (!focusedWindows.contains(pid)) return failure(WindowStatus::noValue);
    return focusedWindows.value(pid);
}

// Walks m_order because a QHash has no dependable order. A process without windows gets an empty
// list, not an error.
Result<QList<WindowControl::Window>, WindowStatus> FakeWindowControl::windows(qint32 pid) {
    QList<Window> out;
    for (Window w : m_order)
        if (m_windows.value(w).pid == pid) out.append(w);
    return out;
}

Result<qint32, WindowStatus> FakeWindowControl::pid(Window w) {
    if (!m_windows.contains(w)) return failure(WindowStatus::invalidUIElement);
    return m_windows.value(w).pid;
}

Result<QString, WindowStatus> FakeWindowControl::title(Window w) {
    if (!m_windows.contains(w)) return failure(WindowStatus::invalidUIElement);
    const auto t = m_windows.value(w).title;
    if (!t) return failure(WindowStatus::noValue);
    return *t;
}

Result<QPointF, WindowStatus> FakeWindowControl::position(Window w) {
    if (!m_windows.contains(w)) return failure(WindowStatus::invalidUIElement);
    if (!m_windows.value(w).frameReadable) return failure(WindowStatus::cannotComplete);
    return m_windows.value(w).frame.topLeft();
}

Result<QSizeF, WindowStatus> FakeWindowControl::size(Window w) {
    if (!m_windows.contains(w)) return failure(WindowStatus::invalidUIElement);
    if (!m_windows.value(w).frameReadable) return failure(WindowStatus::cannotComplete);
    return m_windows.value(w).frame.size();
}

WindowStatus FakeWindowControl::setPosition(Window w, QPointF p) {
    // Recorded before any check and with the requested point, so refused writes are listed too and
    // `writes` tells what was asked, not where it landed.
    writes.append({Write::Kind::position, w, QRectF(p, QSizeF())});
    if (!m_windows.contains(w)) return WindowStatus::invalidUIElement;
    // operator[] would add a default window for an unknown handle, which is why the check comes
    // first.
    FakeWindow& fw = m_windows[w];
    if (fw.positionWriteStatus != WindowStatus::success) return fw.positionWriteStatus;
    // With a landingOffset of 2, a move to (10, 20) ends at (12, 22); the size stays.
    fw.frame.moveTopLeft(p + QPointF(fw.landingOffset, fw.landingOffset));
    return WindowStatus::success;
}

WindowStatus FakeWindowControl::setSize(Window w, QSizeF s) {
    writes.append({Write::Kind::size, w, QRectF(QPointF(), s)});
    if (!m_windows.contains(w)) return WindowStatus::invalidUIElement;
    FakeWindow& fw = m_windows[w];
    if (fw.sizeWriteStatus != WindowStatus::success) return fw.sizeWriteStatus;
    // The offset is added before snapping: with offset 3 and step 10, 108x95 becomes 111x98 and
    // lands as 110x90.
    fw.frame.setSize(stepped(fw, s + QSizeF(fw.landingOffset, fw.landingOffset)));
    return WindowStatus::success;
}

QSizeF FakeWindowControl::stepped(const FakeWindow& fw, QSizeF s) {
    // Zero means that sizes are free, and must not reach the division below.
    if (fw.sizeStep <= 0) return s;
    return QSizeF(std::floor(s.width() / fw.sizeStep) * fw.sizeStep, std::floor(s.height() / fw.sizeStep) * fw.sizeStep);
}

// Leaves the offset out: at step 10, 108x95 gives 100x90 whatever landingOffset says. An unknown
// window gets the size back unchanged.
QSizeF FakeWindowControl::reachableSize(Window w, QSizeF s) {
    return m_windows.contains(w) ? stepped(m_windows[w], s) : s;
}

Result<bool, WindowStatus> FakeWindowControl::enhancedUserInterface(qint32 pid) {
    if (!enhancedInterface.contains(pid)) return failure(WindowStatus::attributeUnsupported);
    return enhancedInterface.value(pid);
}

WindowStatus FakeWindowControl::setEnhancedUserInterface(qint32 pid, bool on) {
    // The flag travels as the width, 1 or 0, which `writeKinds` turns back into "flag on" or "flag
    // off".
    writes.append({Write::Kind::enhancedInterface, 0, QRectF(0, 0, on ? 1 : 0, 0)});
    enhancedInterface.insert(pid, on);
    return WindowStatus::success;
}

QStringList FakeWindowControl::writeKinds() const {
    QStringList out;
    for (const Write& w : writes) {
        switch (w.kind) {
        case Write::Kind::position: out << QStringLiteral("position"); break;
        case Write::Kind::size: out << QStringLiteral("size"); break;
        case Write::Kind::enhancedInterface:
            out << (w.value.width() > 0 ? QStringLiteral("flag on") : QStringLiteral("flag off"));
            break;
        }
    }
    return out;
}
