/*
 * Holds the log entries for a list view and draws each as a badge, a header line and a wrapped
 * message. The model reports changes as resets or as row removals and insertions, and the delegate
 * reads whole entries from it instead of going through data(). sizeHint and paint share one layout
 * function, so the height reserved for a row is the height drawn into. Measured sizes are cached
 * by entry id, which stays valid while row numbers shift.
 */
#include "Halden/Settings/Advanced/LogEntryList.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

QVariant LogEntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const LogEntry& e = m_entries[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return e.raw;
    if (role == Qt::ToolTipRole) return e.raw;
    return {};
}

void LogEntryListModel::replace(QList<LogEntry> entries) {
    // A reset makes attached views drop their selection, which is why append uses it only when
    // nothing shown remains.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void LogEntryListModel::clear() { replace({}); }

void LogEntryListModel::append(const QList<LogEntry>& entries, int limit) {
    if (entries.isEmpty()) return;
    const qsizetype total = m_entries.size() + entries.size();
    // With 9,990 entries, 30 new ones and a limit of 10,000, drop is 20: rows 0 to 19 go, 9,970
    // remain, and the new ones become rows 9,970 to 9,999.
    const qsizetype drop = std::max<qsizetype>(0, total - limit);
    // Also taken when the list is empty, as 0 >= 0. With 100 shown, 600 new and a limit of 500,
    // drop is 200, and the last 500 new entries replace everything.
    if (drop >= m_entries.size()) {
        // Everything shown goes; only the newest of the new ones stay.
        replace(entries.mid(std::max<qsizetype>(0, entries.size() - limit)));
        return;
    }
    if (drop > 0) {
        // The begin calls take inclusive row numbers and have to come before the list changes.
        // Removal is finished first, so the insertion below counts from the shortened list.
        beginRemoveRows({}, 0, int(drop - 1));
        m_entries.remove(0, drop);
        endRemoveRows();
    }
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + entries.size() - 1));
    m_entries.append(entries);
    endInsertRows();
}

namespace {
constexpr qreal sidePadding = 8;
constexpr qreal verticalPadding = 2;
constexpr qreal badgeWidth = 14;
constexpr qreal badgeHeight = 13;
constexpr qreal spacing = 6;

QFont badgeFont() { return QNFonts::monospaced(9, QFont::Bold); }
QFont timestampFont() { return QNFonts::monospaced(10); }
QFont categoryFont() { return QNFonts::system(10, QFont::DemiBold); }
QFont messageFont() { return QNFonts::monospaced(11); }

// Words wrap; a word longer than the line (a path) breaks where it must.
QTextOption messageOption() {
    // Used for measuring and for drawing alike; different wrap modes would give rows too tall or
    // too short for their text.
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

qreal wrappedHeight(const QString& text, qreal width) {
    QTextLayout layout(text, messageFont());
    layout.setTextOption(messageOption());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the height is read and the next line is created, because
        // it decides how much text this line takes.
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return height;
}
} // namespace

// Uses the rectangle's left, top and right but not its bottom, so sizeHint can pass a height of 0.
// For a width of 400 the badge spans 8 to 22, the text starts at 28 and is 400 - 8 - 28 = 364
// wide.
LogEntryDelegate::Layout LogEntryDelegate::layout(const LogEntry& entry, const QRectF& rect) const {
    Layout l;
    const qreal left = rect.left() + sidePadding;
    const qreal top = rect.top() + verticalPadding;
    l.badge = QRectF(left, top + 1, badgeWidth, badgeHeight);
    const qreal textLeft = l.badge.right() + spacing;
    // The floor of 20 keeps a usable wrapping width when the view is very narrow.
    const qreal textWidth = std::max<qreal>(20, rect.right() - sidePadding - textLeft);
    const QFontMetricsF ts(timestampFont());
    const qreal lineHeight = std::max(ts.height(), QFontMetricsF(categoryFont()).height());
    const QString timestamp = entry.timestamp().toString();
    const QString message = entry.message().toString();
    const qreal tsWidth = timestamp.isEmpty() ? 0 : ts.horizontalAdvance(timestamp);
    l.timestamp = QRectF(textLeft, top, tsWidth, lineHeight);
    // Without a time stamp, as in the read-error entry, the category moves to the left edge of the
    // text with no gap.
    const qreal categoryLeft = textLeft + (tsWidth > 0 ? tsWidth + spacing : 0);
    l.category = QRectF(categoryLeft, top, std::max<qreal>(0, textLeft + textWidth - categoryLeft), lineHeight);
    const QFontMetricsF mf(messageFont());
    // Most messages fit one line; only the others are measured wrapped.
    const bool oneLine = !message.contains(u'\n') && mf.horizontalAdvance(message) <= textWidth;
    const qreal messageHeight = oneLine ? mf.height() : wrappedHeight(message, textWidth);
    l.message = QRectF(textLeft, top + lineHeight + 1, textWidth, messageHeight);
    // The bottoms are in the view's coordinates, so the row's top is subtracted to get a height.
    l.height = std::max(l.badge.bottom(), l.message.bottom()) - rect.top() + verticalPadding;
    return l;
}

QSize LogEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const LogEntryListModel*>(index.model());
    if (!model) return QStyledItemDelegate::sizeHint(option, index);
    // The option may carry no width yet; then the viewport's is used. The cast requires the
    // option's widget to be an item view.
    const int width = option.rect.width() > 0 ? option.rect.width()
                      : option.widget ? static_cast<const QAbstractItemView*>(option.widget)->viewport()->width()
                                      : 400;
    // Heights depend on the width through wrapping, so a new width empties the cache. The size
    // limit bounds it too, since entries removed from the model are not taken out one by one.
    if (width != m_sizesWidth || m_sizes.size() > 20000) {
        m_sizes.clear();
        m_sizesWidth = width;
    }
    const LogEntry& entry = model->entry(index.row());
    if (const auto it = m_sizes.constFind(entry.id); it != m_sizes.cend()) return *it;
    // Rounded up, so a fractional height does not cut off the last line.
    const QSize size(width, int(std::ceil(layout(entry, QRectF(0, 0, width, 0)).height)));
    m_sizes.insert(entry.id, size);
    return size;
}

void LogEntryDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const LogEntryListModel*>(index.model());
    // The entry comes from the model itself, so the view has to use LogEntryListModel directly and
    // not through a proxy.
    if (!model) return;
    const LogEntry& entry = model->entry(index.row());
    const QWidget* view = option.widget;
    const Layout l = layout(entry, QRectF(option.rect));
    // The view passes the same painter on to other rows, so the changes to font, pen and render
    // hint are undone at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_Selected) p->fillRect(option.rect, QNColors::highlightRow(view));
    QPainterPath badge;
    badge.addRoundedRect(l.badge, 3, 3);
    p->fillPath(badge, LogEntry::badgeColor(entry.level)(view));
    p->setFont(badgeFont());
    p->setPen(QNColors::textSelected(view));
    p->drawText(l.badge, Qt::AlignCenter, LogEntry::badgeText(entry.level));
    if (!entry.timestamp().isEmpty()) {
        p->setFont(timestampFont());
        p->setPen(QNColors::textMuted(view));
        p->drawText(l.timestamp, Qt::AlignLeft | Qt::AlignVCenter, entry.timestamp().toString());
    }
    if (!entry.category().isEmpty()) {
        p->setFont(categoryFont());
        p->setPen(LogEntry::badgeColor(entry.level)(view));
        p->drawText(l.category, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(categoryFont()).elidedText(entry.category().toString(), Qt::ElideRight, l.category.width()));
    }
    p->setFont(messageFont());
    p->setPen(LogEntry::messageColor(entry.level)(view));
    p->drawText(l.message, entry.message().toString(), messageOption());
    p->restore();
}
