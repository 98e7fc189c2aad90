/*
 * Setting the flag to its current value schedules no repaint; while it is off, paintEvent draws
 * nothing at all.
 */
#include "Halden/Settings/HighlightableRow.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPainter>

void HighlightableRow::setHighlighted(bool on) {
    if (m_highlighted == on) return;
    m_highlighted = on;
    update();
}

void HighlightableRow::paintEvent(QPaintEvent*) {
    if (!m_highlighted) return;
    QPainter p(this);
    p.fillRect(rect(), QNColors::highlightRow(this));
}
