/*
 * Draws equal segments and an indicator whose place is computed from the current selection. Clicks
 * and arrow keys both end in click(), which changes the selection, restarts m_slide and emits
 * selectionEdited; setSelection() stops the slide and does not emit it. m_slide just runs from 0
 * to 1 and asks for repaints, while indicatorRect() blends between m_from, frozen at the click,
 * and the segment of the present selection. segmentRect() works from the widget's size and serves
 * painting and hit testing alike.
 */
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"

#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr qreal outerPadding = 2;
constexpr qreal labelPaddingV = 6;
constexpr qreal labelPaddingH = 12;

QFont segmentFont(bool selected) { return QNFonts::system(12, selected ? QFont::DemiBold : QFont::Normal); }

QRectF lerp(const QRectF& a, const QRectF& b, qreal t) {
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
            a.height() + (b.height() - a.height()) * t};
}
} // namespace

QNSegmentedControl::QNSegmentedControl(const QList<QNOption>& options, const QVariant& selection,
                                       const QString& accessibilityLabel, QWidget* parent)
    : QWidget(parent), m_options(options), m_selection(selection), m_slide(new QVariantAnimation(this)) {
    QNAccessibility::install(); // before anything asks for the control's accessible interface
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibilityLabel);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slide->setDuration(200);
    m_slide->setEasingCurve(QEasingCurve::InOutQuad);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void QNSegmentedControl::setSelection(const QVariant& selection) {
    m_slide->stop();
    m_selection = selection;
    update();
    announceSelection();
}

void QNSegmentedControl::announceSelection() {
    const int selected = selectedIndex();
    QNAccessibility::announceValue(this, selected < 0 ? QString() : m_options[selected].label);
}

bool QNSegmentedControl::isAnimating() const { return m_slide->state() == QAbstractAnimation::Running; }

QRectF QNSegmentedControl::segmentRect(int index) const {
    if (m_options.isEmpty() || index < 0 || index >= m_options.size()) return {};
    const QRectF inner = QRectF(rect()).adjusted(outerPadding, outerPadding, -outerPadding, -outerPadding);
    // A control 304 wide with three options has 300 inside the padding, so each segment is 100
    // wide and index 2 starts at 202.
    const qreal w = inner.width() / m_options.size();
    return {inner.left() + index * w, inner.top(), w, inner.height()};
}

QRectF QNSegmentedControl::indicatorRect() const {
    const QRectF target = segmentRect(selectedIndex());
    if (target.isEmpty()) return {};
    // m_from is empty when nothing was selected before the click; the indicator then appears in
    // place. At t 0.5 between x 2 and x 102 it is drawn at 52.
    if (!isAnimating() || m_from.isEmpty()) return target;
    return lerp(m_from, target, m_slide->currentValue().toReal());
}

void QNSegmentedControl::click(int index) {
    if (index < 0 || index >= m_options.size()) return;
    // Read before the selection changes and before the slide stops, so a click in the middle of a
    // slide starts from where the indicator is drawn and not from its old target.
    m_from = indicatorRect();
    m_selection = m_options[index].value;
    m_slide->stop();
    m_slide->start();
    update();
    announceSelection();
    Q_EMIT selectionEdited(m_selection);
}

QSize QNSegmentedControl::sizeHint() const {
    // Measured in the heavier font of a selected segment, so a change of selection does not change
    // the size. Three options with a widest label of 40 need (40 + 24) * 3 + 4 = 196.
    qreal widest = 0;
    for (const QNOption& o : m_options)
        widest = std::max(widest, QFontMetricsF(segmentFont(true)).horizontalAdvance(o.label));
    const qreal h = QFontMetricsF(segmentFont(true)).height() + 2 * labelPaddingV + 2 * outerPadding;
    return {int(std::ceil((widest + 2 * labelPaddingH) * m_options.size() + 2 * outerPadding)), int(std::ceil(h))};
}

// The small minimum width lets a layout squeeze the control; paintEvent() then elides the labels.
QSize QNSegmentedControl::minimumSizeHint() const { return {int(2 * outerPadding), sizeHint().height()}; }

void QNSegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::glassChrome(p, QRectF(rect()), 8, 0.5, this);
    const QRectF indicator = indicatorRect();
    if (!indicator.isEmpty()) QNPaint::fill(p, QNPaint::roundedRect(indicator, 6), QNColors::accent(this));
    for (int i = 0; i < m_options.size(); ++i) {
        const bool selected = QNOptions::isSelected(m_options[i], m_selection);
        const QFont font = segmentFont(selected);
        p.setFont(font);
        p.setPen(selected ? QNColors::textSelected(this) : QNColors::textMuted(this));
        const QRectF r = segmentRect(i);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetrics(font).elidedText(m_options[i].label, Qt::ElideRight, int(r.width()) - 4));
    }
}

void QNSegmentedControl::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // With nothing selected the index is -1, so Right picks the first segment, while Left gives -2
    // and is passed on. At either end the key also goes to QWidget, with no wrap-around.
    const int next = selectedIndex() + step;
    if (step == 0 || next < 0 || next >= int(m_options.size())) return QWidget::keyPressEvent(event);
    click(next);
}

void QNSegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < m_options.size(); ++i)
        if (segmentRect(i).contains(event->position())) click(i);
}
