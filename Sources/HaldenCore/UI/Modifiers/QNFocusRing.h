#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The visible keyboard focus of every control: one ring (2 pt, the accent colour from the tokens, rounded like
// the kit's inputs) drawn around the widget that took the focus from the keyboard (Tab, Backtab, a shortcut).
// A click gives no ring, as on the desktop. install() once per application; windows need nothing of their own.
class QNFocusRing : public QObject {
    Q_OBJECT
public:
    static constexpr qreal width = 2;
    static constexpr int gap = 2; // between the control and the ring

    // The application's ring, made on first use; it follows the focus from then on.
    static QNFocusRing& install();
    // The control the ring is drawn around now, and the ring itself (a child of the control's window); null
    // while no ring shows.
    QWidget* target() const { return m_target; }
    QWidget* ring() const { return m_ring && m_ring->isVisible() ? m_ring.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QNFocusRing();
    void follow(QWidget* target);
    void place();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_ring; // belongs to the target's window and goes with it
};
