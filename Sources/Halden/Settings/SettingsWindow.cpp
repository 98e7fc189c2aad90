/*
 * Places the settings window by working out a client rectangle that leaves room for the frame,
 * first with a guessed frame and, shortly after the first show, with the real one. The size saved
 * on closing is the client size that the next placement starts from.
 */
#include "Halden/Settings/SettingsWindow.h"

#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/UI/Windows/WindowFront.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
// A frame guess until the window manager has framed the window: title bar and thin borders.
const QMargins assumedFrame(1, 32, 1, 1);

// May still return null when there is no screen at all; the caller checks.
QScreen* pointerScreen() {
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos())) return s;
    return QGuiApplication::primaryScreen();
}
} // namespace

SettingsWindow::SettingsWindow(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent, Qt::Window), m_defaults(defaults) {
    setWindowTitle(QStringLiteral("Quorlin Settings"));
    setMinimumSize(minimumSize);
}

// In a 1920x1040 area at the origin with frame (1, 32, 1, 1), the room is 1918x1007. An 880x640
// request fits, the framed size is 882x673 and the client area lands at (520, 215). The minimum is
// itself cut to the room, so the result never exceeds it.
QRect SettingsWindow::placement(const QRect& workArea, QSize wanted, const QMargins& frame) {
    const QSize room = workArea.size().shrunkBy(frame);
    const QSize size = wanted.boundedTo(room).expandedTo(minimumSize.boundedTo(room));
    const QSize outer = size.grownBy(frame);
    const QPoint outerTopLeft(workArea.left() + (workArea.width() - outer.width()) / 2,
                              workArea.top() + (workArea.height() - outer.height()) / 2);
    return QRect(outerTopLeft + QPoint(frame.left(), frame.top()), size);
}

void SettingsWindow::placeOnPointerScreen() {
    QSize wanted = m_defaults.value(sizeKey).toSize();
    // Nothing stored, or a value that is not a size, ends up here as well.
    if (!wanted.isValid() || wanted.isEmpty()) wanted = defaultSize;
    QScreen* screen = pointerScreen();
    if (!screen) return resize(wanted);
    setScreen(screen);
    setGeometry(placement(screen->availableGeometry(), wanted, assumedFrame));
}

void SettingsWindow::bringToFront() { WindowFront::bringForward(this); }

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Checked once per window object; later shows leave the position alone.
    if (m_frameChecked) return;
    m_frameChecked = true;
    // Once framed, the real frame decides: move the window back inside the work area if it sticks out.
    QTimer::singleShot(200, this, [this] {
        QScreen* s = screen();
        if (!s || !isVisible()) return;
        const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                             frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
        // A window that already fits stays where it is; otherwise it is centred again, not just
        // nudged.
        if (s->availableGeometry().contains(frameGeometry())) return;
        setGeometry(placement(s->availableGeometry(), size(), frame));
    });
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    m_defaults.setValue(sizeKey, size());
    QWidget::closeEvent(event);
}
