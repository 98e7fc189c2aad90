/*
 * Keeps a highlight flag and repaints only when it changes; without the highlight, the row paints
 * nothing itself.
 */
#include "Halden/Settings/HighlightableListRow.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPainter>

void HighlightableListRow::setHighlighted(bool on) {
    if (m_highlighted == on) return;
    m_highlighted = on;
    update();
}

void HighlightableListRow::paintEvent(QPaintEvent*) {
    if (!m_highlighted) return;
    QPainter p(this);
    p.fillRect(rect(), QNColors::highlightRow(this));
}
