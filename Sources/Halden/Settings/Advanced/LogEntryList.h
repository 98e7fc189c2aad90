#pragma once

#include "Halden/Settings/Advanced/LogEntry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>

// The entries the log viewer lists, in the order received.
class LogEntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<LogEntry>& entries() const { return m_entries; }
    const LogEntry& entry(int row) const { return m_entries.at(row); }
    // One change each: the whole list replaced, emptied, or grown at its end and cut to the newest `limit`.
    void replace(QList<LogEntry> entries);
    void clear();
    void append(const QList<LogEntry>& entries, int limit);

private:
    QList<LogEntry> m_entries;
};

// Draws one entry: the level badge, the time stamp and category on one line, the message wrapped under them.
class LogEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout {
        QRectF badge;
        QRectF timestamp;
        QRectF category;
        QRectF message;
        qreal height = 0;
    };
    Layout layout(const LogEntry& entry, const QRectF& rect) const;

    mutable QHash<QUuid, QSize> m_sizes; // per entry, for one width
    mutable int m_sizesWidth = -1;
};
