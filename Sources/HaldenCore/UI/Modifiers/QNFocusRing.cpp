/*
 * Draws one focus ring around the widget that took focus by keyboard, as an overlay child of that
 * widget's window. An application-wide event filter drives it: focus events set or clear the
 * target through `follow`, and the target's own move, resize, show and hide events refit the
 * overlay through `place`. The filter passes each event on to the base class.
 */
#include "HaldenCore/UI/Modifiers/QNFocusRing.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

namespace {

// Other reasons, such as a mouse click, make `eventFilter` clear the ring.
bool fromKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The drawn ring; lets every click through to what lies under it.
class RingWidget : public QWidget {
public:
    explicit RingWidget(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QPointer<QWidget> target;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!target) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The stroke is centred on its path, so without this inset its outer half would be clipped
        // at the widget's edge.
        const qreal inset = QNFocusRing::width / 2;
        QNPaint::strokeCentred(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                               QNLayout::inputCorner + QNFocusRing::gap, QNColors::accent.resolve(target), QNFocusRing::width);
    }
};

} // namespace

QNFocusRing& QNFocusRing::install() {
    static QNFocusRing* ring = new QNFocusRing; // lives for the process
    return *ring;
}

QNFocusRing::QNFocusRing() { qApp->installEventFilter(this); }

bool QNFocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != m_ring)
            follow(fromKeyboard(static_cast<QFocusEvent*>(event)->reason()) ? w : nullptr);
        break;
    case QEvent::FocusOut:
        if (watched == m_target) follow(nullptr);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (m_target && watched == m_target) place();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void QNFocusRing::follow(QWidget* target) {
    m_target = target;
    if (!target) {
        if (m_ring) m_ring->hide();
        return;
    }
    // A child widget cannot paint outside its window, so a target in another window needs a new
    // ring.
    if (!m_ring || m_ring->parentWidget() != target->window()) {
        delete m_ring.data();
        m_ring = new RingWidget(target->window());
    }
    static_cast<RingWidget*>(m_ring.data())->target = target;
    place();
}

void QNFocusRing::place() {
    if (!m_ring) return;
    if (!m_target || !m_target->isVisible()) return m_ring->hide();
    // Rounded up so that a fractional stroke fits: a gap of 2 and a width of 2.5 give 5.
    const int margin = gap + int(std::ceil(width));
    const QRect around(m_target->mapTo(m_target->window(), QPoint(0, 0)), m_target->size());
    m_ring->setGeometry(around.adjusted(-margin, -margin, margin, margin));
    m_ring->raise();
    m_ring->show();
    m_ring->update();
}
