#include "RazidodOruzuvudi/OwnWindowsAside.h"

#include <QApplication>
#include <QEvent>

OwnWindowsAside::OwnWindowsAside(std::function<bool(const QWidget*)> belongsToOverlay, QObject* parent)
    : QObject(parent), m_belongsToOverlay(std::move(belongsToOverlay)) {}

OwnWindowsAside::~OwnWindowsAside() { end(); }

QList<QWidget*> OwnWindowsAside::keptOff() const {
    QList<QWidget*> list;
    for (const auto& w : m_kept)
        if (w) list << w;
    return list;
}

// A top-level window of ours that could cover the overlay: not the overlay's own (nor a menu of its field), not
// a tool tip, not a modal dialog, not the tray icon (a window docked inside the desktop's tray).
bool OwnWindowsAside::concerns(const QWidget* window) const {
    if (!window || !window->isWindow() || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Desktop)
        return false;
    if (window->isModal() || window->inherits("QSystemTrayIconSys")) return false;
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (m_belongsToOverlay && m_belongsToOverlay(w)) return false;
    return true;
}

void OwnWindowsAside::begin() {
    if (m_active) return;
    m_active = true;
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !concerns(popup)) break;
        popup->close();
        if (QApplication::activePopupWidget() == popup) break; // it refused
    }
    qApp->installEventFilter(this);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && concerns(w) && !w->testAttribute(Qt::WA_DontShowOnScreen)) {
            // Down and up again with the screen turned away: shown as far as its owner can tell, mapped nowhere.
            w->hide();
            keepOff(w);
            w->show();
        }
}

void OwnWindowsAside::end() {
    if (!m_active) return;
    m_active = false;
    qApp->removeEventFilter(this);
    const QList<QPointer<QWidget>> kept = std::exchange(m_kept, {});
    for (const auto& w : kept) {
        if (!w) continue;
        const bool shown = w->isVisible();
        if (shown) w->hide();
        w->setAttribute(Qt::WA_DontShowOnScreen, false);
        if (shown) w->show();
    }
}

void OwnWindowsAside::keepOff(QWidget* window) {
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    if (!m_kept.contains(window)) m_kept << window;
}

// A window is told it is shown before it reaches the screen: kept off now, it never does.
bool OwnWindowsAside::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (concerns(w) && !w->testAttribute(Qt::WA_DontShowOnScreen)) keepOff(w);
    }
    return QObject::eventFilter(watched, event);
}
