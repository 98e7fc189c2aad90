/*
 * Places a list of widgets in equal-width columns and gives every item of a row the same height.
 * Measuring and placing share one routine: heightForWidth runs arrange without touching the items,
 * and setGeometry runs it again to move them, so the height announced matches the height used.
 * Columns are worked out afresh from the width on each call; nothing is cached.
 */
#include "Halden/Settings/Store/AdaptiveGridLayout.h"

#include <QWidget>

#include <algorithm>

AdaptiveGridLayout::Columns AdaptiveGridLayout::columns(int width, int minimum, int maximum, int spacing) {
    // Too narrow for one minimum column: a single column takes the width there is, never less than
    // 0.
    if (width <= minimum) return {1, std::max(0, width)};
    // n columns need n - 1 gaps, hence the extra spacing on both sides. With width 700, minimum
    // 260 and spacing 16, 716 / 276 gives 2 columns of (700 - 16) / 2 = 342.
    const int count = std::max(1, (width + spacing) / (minimum + spacing));
    const int each = (width - (count - 1) * spacing) / count;
    return {count, std::min(maximum, each)};
}

AdaptiveGridLayout::AdaptiveGridLayout(int minimum, int maximum, int spacing, QWidget* parent)
    : QLayout(parent), m_minimum(minimum), m_maximum(maximum), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    // The caller now owns the item; the destructor deletes those still held.
    return m_items.takeAt(index);
}

int AdaptiveGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize AdaptiveGridLayout::sizeHint() const {
    const int width = m_maximum * 2 + m_spacing;
    return {width, heightForWidth(width)};
}

QSize AdaptiveGridLayout::minimumSize() const { return {m_minimum, 0}; }

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) shown << item;
    if (shown.isEmpty()) return 0;
    const Columns cols = columns(rect.width(), m_minimum, m_maximum, m_spacing);
    const int used = cols.count * cols.width + (cols.count - 1) * m_spacing;
    const int left = rect.x() + std::max(0, (rect.width() - used) / 2);
    int y = rect.y();
    for (qsizetype start = 0; start < shown.size(); start += cols.count) {
        const qsizetype end = std::min(shown.size(), start + cols.count);
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem* item = shown[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(cols.width) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, std::max(h, item->minimumSize().height()));
        }
        if (apply)
            for (qsizetype i = start; i < end; ++i)
                shown[i]->setGeometry(QRect(left + int(i - start) * (cols.width + m_spacing), y, cols.width, rowHeight));
        y += rowHeight + m_spacing;
    }
    // Drops the gap added after the last row; the early return for no shown items guarantees there
    // was one.
    return y - m_spacing - rect.y();
}
