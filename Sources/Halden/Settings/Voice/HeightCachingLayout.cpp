#include "Halden/Settings/Voice/HeightCachingLayout.h"

const HeightCachingLayout::Entry& HeightCachingLayout::entry(int width) const {
    for (const Entry& e : m_entries)
        if (e.width == width) return e;
    if (m_entries.size() == 4) m_entries.remove(0);
    // The box layout measures both heights at once for one width; its minimum asks for the height again (which
    // then comes from the new entry), and reads what that measurement left.
    m_entries.append({width, QVBoxLayout::heightForWidth(width), -1});
    Entry& added = m_entries.last();
    added.minimumHeight = QVBoxLayout::minimumHeightForWidth(width);
    return added;
}

int HeightCachingLayout::heightForWidth(int width) const {
    if (!hasHeightForWidth()) return -1;
    return entry(width).height;
}

int HeightCachingLayout::minimumHeightForWidth(int width) const {
    if (!hasHeightForWidth()) return -1;
    return entry(width).minimumHeight;
}

void HeightCachingLayout::invalidate() {
    m_entries.clear();
    QVBoxLayout::invalidate();
}

QVBoxLayout* heightCachingColumn(QWidget* widget, int spacing) {
    auto* layout = new HeightCachingLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}
