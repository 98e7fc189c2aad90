/*
 * Paints the dashboard's figures with QPainter instead of building them from child widgets. Each
 * widget takes its numbers in the constructor and offers no way to change them, so fresh data
 * means fresh widgets. Scales that depend on the whole data set, such as the largest day or the
 * first entry's count, are worked out once there and reused on later paints. Size hints and paint
 * code add up the same constants and font heights separately, so a change to spacing or to a font
 * has to be made in both.
 */
#include "Halden/Settings/Analytics/AnalyticsCharts.h"

#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal summaryIconSize = 22;
constexpr qreal summaryValueSize = 26;
constexpr qreal captionSize = 12;

// Keeps fractions, so callers that need whole pixels round up themselves.
qreal lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// fillPath uses only the brush passed in, so the painter's current pen draws no outline around the
// shape.
void fillRounded(QPainter& p, const QRectF& rect, qreal radius, const QBrush& brush) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, brush);
}

} // namespace

// Summary card

AnalyticsSummaryCard::AnalyticsSummaryCard(const QString& title, const QString& value, const QString& icon, int paletteIndex,
                                           QWidget* parent)
    : QWidget(parent), m_title(title), m_value(value), m_icon(icon), m_paletteIndex(paletteIndex) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text is drawn rather than held in labels, so assistive tools get it through this name,
    // for example "Total Events: 42".
    setAccessibleName(title + QStringLiteral(": ") + value);
}

QSize AnalyticsSummaryCard::sizeHint() const {
    // Padding, icon, gap, value line, gap, caption line, padding: 58 plus two line heights. Lines
    // of 30.5 and 14.2 give 102.7, rounded up to 103 so that the caption does not lose its last
    // fraction. The steps of y in paintEvent follow the same order.
    const qreal h = 12 + summaryIconSize + 6 + lineHeight(QNFonts::monospaced(summaryValueSize, QFont::Bold)) + 6 +
                    lineHeight(QNFonts::system(captionSize)) + 12;
    return {120, int(std::ceil(h))};
}

QSize AnalyticsSummaryCard::minimumSizeHint() const { return {80, sizeHint().height()}; }

void AnalyticsSummaryCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = QNChartPalette::color(m_paletteIndex, this);
    QColor fill = tint;
    fill.setAlphaF(0.12f);
    fillRounded(p, rect(), 10, fill);
    qreal y = 12;
    SymbolIcons::paint(p, QRectF(0, y, width(), summaryIconSize), m_icon, summaryIconSize, tint);
    y += summaryIconSize + 6;
    const QFont valueFont = QNFonts::monospaced(summaryValueSize, QFont::Bold);
    p.setFont(valueFont);
    p.setPen(QNColors::text(this));
    // Leaves 4 free at each side, so a card 120 wide gives the text 112; a longer value ends in an
    // ellipsis.
    const QRectF valueRect(4, y, width() - 8, lineHeight(valueFont));
    p.drawText(valueRect, Qt::AlignCenter, QFontMetricsF(valueFont).elidedText(m_value, Qt::ElideRight, valueRect.width()));
    y += valueRect.height() + 6;
    const QFont captionFont = QNFonts::system(captionSize);
    p.setFont(captionFont);
    p.setPen(QNColors::textMuted(this));
    const QRectF titleRect(4, y, width() - 8, lineHeight(captionFont));
    p.drawText(titleRect, Qt::AlignCenter, QFontMetricsF(captionFont).elidedText(m_title, Qt::ElideRight, titleRect.width()));
}

// Activity chart

namespace {
constexpr qreal chartTop = 8;
constexpr qreal chartArea = 160;
constexpr qreal columnSpacing = 4;
constexpr qreal labelFrame = 20;
constexpr qreal labelSize = 9;
} // namespace

ActivityChart::ActivityChart(QList<UsageStatistics::DayBucket> buckets, QWidget* parent)
    : QWidget(parent), m_buckets(std::move(buckets)) {
    // Stays 0 when there are no buckets or no day has events; barHeight tests for that before it
    // divides.
    for (const auto& b : m_buckets) m_largest = std::max(m_largest, b.count);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(int(chartTop + chartArea));
    setMouseTracking(true);
}

// With a largest count of 20, a day of 5 gets 30 and a day of 0 still shows the minimum of 2. The
// casts come before the division because whole-number division would turn 5 / 20 into 0.
qreal ActivityChart::barHeight(int index) const {
    if (index < 0 || index >= m_buckets.size() || m_largest == 0) return minBarHeight;
    return std::max(minBarHeight, double(m_buckets[index].count) / double(m_largest) * maxBarHeight);
}

QString ActivityChart::helpText(int index) const {
    // value() returns a default-constructed bucket for an index out of range, which operator[]
    // does not allow.
    const auto& b = m_buckets.value(index);
    return QString::number(b.count) + QStringLiteral(" events on ") + b.label;
}

// Shares out the width left after the gaps: 14 days in 400 leave 400 - 13 × 4 = 348, so a column
// is about 24.86 wide and the second starts at about 28.86. Counting at least one bucket keeps an
// empty chart from dividing by zero.
QRectF ActivityChart::column(int index) const {
    const qsizetype n = std::max<qsizetype>(m_buckets.size(), 1);
    const qreal w = (width() - columnSpacing * qreal(n - 1)) / qreal(n);
    return {index * (w + columnSpacing), chartTop, w, chartArea};
}

// Tests the whole column, not just the painted bar, so a day with a tiny bar is still easy to
// hover. A point in the gap between two columns gives -1.
int ActivityChart::bucketAt(const QPointF& point) const {
    for (int i = 0; i < m_buckets.size(); ++i)
        if (column(i).contains(point)) return i;
    return -1;
}

bool ActivityChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = bucketAt(help->pos());
        // Passing the column's rectangle lets Qt drop the tip once the pointer leaves that day, so
        // the text cannot linger over its neighbour.
        if (index >= 0) QToolTip::showText(help->globalPos(), helpText(index), this, column(index).toRect());
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ActivityChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bar = QNChartPalette::color(0, this);
    const QFont labelFont = QNFonts::system(labelSize);
    p.setFont(labelFont);
    const QFontMetricsF fm(labelFont);
    for (int i = 0; i < m_buckets.size(); ++i) {
        const QRectF c = column(i);
        // Bars grow upwards from a shared base 4 above the label frame. The column ends at 8 + 160
        // = 168, so the frame starts at 148 and the tallest bar runs from 24 to 144, still inside
        // its column.
        const qreal labelTop = c.bottom() - labelFrame;
        const qreal h = barHeight(i);
        const QRectF barRect(c.left(), labelTop - 4 - h, c.width(), h);
        // The radius is held to half the height, so a bar of height 2 gets corners of 1 rather
        // than 3.
        fillRounded(p, barRect, std::min<qreal>(3, h / 2), QNChartPalette::gradient(bar, barRect));
        // The label turned 45 degrees counter-clockwise about the middle of its frame.
        p.save();
        // Moving the origin to the frame's middle must come before the rotation, so that a
        // rectangle centred on (0, 0) turns in place. The save and restore around it stop the
        // transforms from adding up from one day to the next.
        p.translate(c.center().x(), labelTop + labelFrame / 2);
        p.rotate(-45);
        p.setPen(QNColors::textMuted(this));
        const qreal w = fm.horizontalAdvance(m_buckets[i].label);
        p.drawText(QRectF(-w / 2, -fm.height() / 2, w, fm.height()), Qt::AlignCenter, m_buckets[i].label);
        p.restore();
    }
}

// Bar list

UsageBarList::UsageBarList(QList<UsageStatistics::CountedEntry> entries, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_scale(m_entries.isEmpty() ? 1 : std::max<qint64>(m_entries.first().count, 1)) {
    // m_scale reads the member m_entries, not the parameter that was just moved from, so m_entries
    // must stay declared before m_scale. Its floor of 1 keeps barWidth from dividing by zero.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize UsageBarList::sizeHint() const {
    const qsizetype n = m_entries.size();
    // Three entries need 3 × 18 + 2 × 6 = 66. The lower bound on the gaps gives an empty list
    // height 0 instead of -6. In the width, 16 stands for the gaps of 8 on both sides of the bar.
    return {int(nameColumn + countColumn + 16 + 200), int(n * rowHeight + std::max<qsizetype>(n - 1, 0) * rowSpacing)};
}

QSize UsageBarList::minimumSizeHint() const { return {int(nameColumn + countColumn + 16 + 40), sizeHint().height()}; }

// A widget 436 wide leaves 200 for bars; one squeezed below its fixed columns gives 0 instead of a
// negative width.
qreal UsageBarList::barArea() const { return std::max<qreal>(0, width() - nameColumn - countColumn - 16); }

// Expects the largest count first: a later, larger one would run past barArea into the count
// column. With an area of 200 and counts 50 and 10, the bars are 200 and 40 wide.
qreal UsageBarList::barWidth(int index) const {
    if (index < 0 || index >= m_entries.size()) return 0;
    return std::max(minBarWidth, barArea() * double(m_entries[index].count) / double(m_scale));
}

QString UsageBarList::shownName(int index) const {
    // The font has to match nameFont in paintEvent, or the shortened name would be measured for a
    // different width than it is drawn with.
    const QFontMetricsF fm(QNFonts::system(12));
    return fm.elidedText(m_entries.value(index).name, Qt::ElideMiddle, nameColumn);
}

void UsageBarList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont nameFont = QNFonts::system(12);
    const QFont countFont = QNFonts::monospaced(11);
    for (int i = 0; i < m_entries.size(); ++i) {
        const qreal y = i * (rowHeight + rowSpacing);
        p.setFont(nameFont);
        p.setPen(QNColors::text(this));
        p.drawText(QRectF(0, y, nameColumn, rowHeight), Qt::AlignRight | Qt::AlignVCenter, shownName(i));
        const QRectF bar(nameColumn + 8, y, barWidth(i), rowHeight);
        fillRounded(p, bar, 3, QNChartPalette::gradient(QNChartPalette::color(i, this), bar));
        p.setFont(countFont);
        p.setPen(QNColors::textMuted(this));
        // Placed after the full bar area rather than after this row's bar, so the counts line up
        // in one column.
        p.drawText(QRectF(nameColumn + 8 + barArea() + 8, y, countColumn, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(m_entries[i].count));
    }
}

// Donut

UsageDonut::UsageDonut(QList<UsageStatistics::DonutSlice> slices, qint64 total, QWidget* parent)
    : QWidget(parent), m_slices(std::move(slices)), m_total(total) {
    setFixedSize(int(side), int(side));
}

QPainterPath UsageDonut::slicePath(const QRectF& rect, const UsageStatistics::DonutSlice& slice) {
    const QPointF c = rect.center();
    const qreal outer = std::min(rect.width(), rect.height()) / 2;
    const qreal inner = outer * innerRatio;
    const QRectF outerRect(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerRect(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
    // Our angles grow clockwise on screen from -90 (twelve o'clock); QPainterPath's grow counter-clockwise from three.
    const qreal start = -slice.startAngle;
    // Both signs flip between the two conventions: a slice from -90 to 0 becomes start 90 and
    // sweep -90, which runs clockwise from twelve o'clock to three.
    const qreal sweep = -(slice.endAngle - slice.startAngle);
    QPainterPath path;
    // Without this move the path would begin with a line from the origin to the arc.
    path.arcMoveTo(outerRect, start);
    path.arcTo(outerRect, start, sweep);
    // Runs back along the inner circle from where the outer arc ended. arcTo adds the straight
    // edge between the two arcs, and closing the path adds the other one.
    path.arcTo(innerRect, start + sweep, -sweep);
    path.closeSubpath();
    return path;
}

void UsageDonut::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    for (int i = 0; i < m_slices.size(); ++i)
        p.fillPath(slicePath(r, m_slices[i]), QNChartPalette::gradient(QNChartPalette::color(i, this), r));
    p.setFont(QNFonts::monospaced(captionSize, QFont::Bold));
    p.setPen(QNColors::text(this));
    p.drawText(r, Qt::AlignCenter, QString::number(m_total));
}

// Legend

namespace {
constexpr qreal legendRow = 16;
constexpr qreal legendSpacing = 4;
} // namespace

UsageLegend::UsageLegend(QList<UsageStatistics::CountedEntry> entries, qint64 total, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_total(total) {
    // Only ever shortens the list; an unchecked resize would pad a shorter one with blank rows.
    // m_total is left alone, so shares still refer to the total given and the visible rows may add
    // up to less than 100%.
    if (m_entries.size() > UsageStatistics::legendLimit) m_entries.resize(UsageStatistics::legendLimit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString UsageLegend::shareText(int index) const {
    return u'(' + QString::number(UsageStatistics::legendPercent(m_entries.value(index).count, m_total)) + QStringLiteral("%)");
}

QSize UsageLegend::sizeHint() const {
    const qsizetype n = m_entries.size();
    // Five rows take 5 × 16 + 4 × 4 = 96.
    return {240, int(n * legendRow + std::max<qsizetype>(n - 1, 0) * legendSpacing)};
}

void UsageLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont nameFont = QNFonts::system(12);
    const QFont countFont = QNFonts::monospaced(11);
    const QFont shareFont = QNFonts::system(10);
    const QFontMetricsF countMetrics(countFont);
    const QFontMetricsF shareMetrics(shareFont);
    // Reserves the widest expected share for each row, so the shares start at the same x whatever
    // their number of digits.
    const qreal shareWidth = shareMetrics.horizontalAdvance(QStringLiteral("(100%)"));
    for (int i = 0; i < m_entries.size(); ++i) {
        const qreal y = i * (legendRow + legendSpacing);
        // Has to be reset for each row, because the text of the previous row leaves a pen set that
        // would outline the dot.
        p.setPen(Qt::NoPen);
        p.setBrush(QNChartPalette::color(i, this));
        p.drawEllipse(QRectF(0, y + (legendRow - 8) / 2, 8, 8));
        const QString count = QString::number(m_entries[i].count);
        const qreal countWidth = countMetrics.horizontalAdvance(count);
        // Laid out from the right edge inwards, with the name taking what is left. At width 240, a
        // share 36 wide and a count 14 wide put the share at 204 and the count at 184, leaving 184
        // - 6 - 14 = 164 for the name, which starts after the dot at 14.
        const qreal shareLeft = width() - shareWidth;
        const qreal countLeft = shareLeft - 6 - countWidth;
        p.setFont(nameFont);
        p.setPen(QNColors::text(this));
        const qreal nameWidth = std::max<qreal>(0, countLeft - 6 - 14);
        p.drawText(QRectF(14, y, nameWidth, legendRow), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(nameFont).elidedText(m_entries[i].name, Qt::ElideMiddle, nameWidth));
        p.setFont(countFont);
        p.setPen(QNColors::textMuted(this));
        p.drawText(QRectF(countLeft, y, countWidth, legendRow), Qt::AlignRight | Qt::AlignVCenter, count);
        p.setFont(shareFont);
        p.setPen(QNColors::textDim(this));
        p.drawText(QRectF(shareLeft, y, shareWidth, legendRow), Qt::AlignLeft | Qt::AlignVCenter, shareText(i));
    }
}

// Recent events

RecentEventsTable::RecentEventsTable(QList<UsageStatistics::RecentEvent> events, QWidget* parent) : QWidget(parent) {
    // Timestamps are turned into text once here, so painting only draws finished strings.
    for (const auto& e : events) m_rows.append({e.name, UsageStatistics::formatTimestamp(e.ts)});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal RecentEventsTable::headerHeight() const { return std::ceil(lineHeight(QNFonts::system(captionSize, QFont::Bold))) + 8; }

// Rounded up to a whole number, like the header, so that sizeHint's conversion to int cuts nothing
// off and rows start on whole pixels.
qreal RecentEventsTable::rowHeight() const { return std::ceil(lineHeight(QNFonts::system(11))) + 4; }

QSize RecentEventsTable::sizeHint() const { return {400, int(headerHeight() + m_rows.size() * rowHeight())}; }

QSize RecentEventsTable::minimumSizeHint() const { return {int(timeColumn + 120), sizeHint().height()}; }

void RecentEventsTable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    // Must be set before the first fill, since it is what rounds the corners of the header's plain
    // rectangle.
    p.setClipPath(clip);
    const qreal w = width();
    const qreal header = headerHeight();
    p.fillRect(QRectF(0, 0, w, header), QNColors::glass(this));
    const QFont headerFont = QNFonts::system(captionSize, QFont::Bold);
    p.setFont(headerFont);
    p.setPen(QNColors::text(this));
    p.drawText(QRectF(8, 0, w - 16 - timeColumn, header), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Action"));
    p.drawText(QRectF(w - 8 - timeColumn, 0, timeColumn, header), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Time"));
    const QFont nameFont = QNFonts::system(11);
    const QFont timeFont = QNFonts::monospaced(11);
    const QFontMetricsF nameMetrics(nameFont);
    // Takes off the outer margins, the time column and a gap of 8: at width 400 the name gets 236
    // and ends at 244, while the time starts at 252.
    const qreal nameWidth = std::max<qreal>(0, w - 16 - timeColumn - 8);
    const qreal h = rowHeight();
    for (int i = 0; i < m_rows.size(); ++i) {
        const qreal y = header + i * h;
        p.setFont(nameFont);
        p.setPen(QNColors::text(this));
        p.drawText(QRectF(8, y, nameWidth, h), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(m_rows[i].name, Qt::ElideMiddle, nameWidth));
        p.setFont(timeFont);
        p.setPen(QNColors::textMuted(this));
        p.drawText(QRectF(w - 8 - timeColumn, y, timeColumn, h), Qt::AlignRight | Qt::AlignVCenter, m_rows[i].time);
    }
}
