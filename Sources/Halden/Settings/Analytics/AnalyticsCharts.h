#pragma once

#include "Halden/Settings/Analytics/UsageStatistics.h"

#include <QWidget>

// The drawn parts of the usage dashboard. Each paints plain shapes in the chart palette; none reads anything but
// the figures it is given.

// A summary figure: symbol, value and title on a tinted rounded rectangle.
class AnalyticsSummaryCard : public QWidget {
    Q_OBJECT
public:
    AnalyticsSummaryCard(const QString& title, const QString& value, const QString& icon, int paletteIndex,
                         QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QString value() const { return m_value; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_value;
    QString m_icon;
    int m_paletteIndex;
};

// The bars of the last days side by side with their "MM/dd" labels turned 45 degrees; hovering a day tells its count.
class ActivityChart : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal maxBarHeight = 120;
    static constexpr qreal minBarHeight = 2;

    explicit ActivityChart(QList<UsageStatistics::DayBucket> buckets, QWidget* parent = nullptr);
    const QList<UsageStatistics::DayBucket>& buckets() const { return m_buckets; }
    // count / largest count × 120, at least 2.
    qreal barHeight(int index) const;
    // "<count> events on <label>".
    QString helpText(int index) const;
    // The bucket under a point, or -1.
    int bucketAt(const QPointF& point) const;
    QSize sizeHint() const override { return {400, 168}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF column(int index) const;

    QList<UsageStatistics::DayBucket> m_buckets;
    qint64 m_largest = 0;
};

// Counted entries as rows: the name right-aligned in a 180-point column, a bar scaled to the first entry, the count.
class UsageBarList : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal nameColumn = 180;
    static constexpr qreal countColumn = 40;
    static constexpr qreal rowHeight = 18;
    static constexpr qreal rowSpacing = 6;
    static constexpr qreal minBarWidth = 4;

    explicit UsageBarList(QList<UsageStatistics::CountedEntry> entries, QWidget* parent = nullptr);
    const QList<UsageStatistics::CountedEntry>& entries() const { return m_entries; }
    // The bar of entry `index` at the widget's current width.
    qreal barWidth(int index) const;
    // The name as drawn (shortened in the middle when too long for its column).
    QString shownName(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal barArea() const;

    QList<UsageStatistics::CountedEntry> m_entries;
    qint64 m_scale;
};

// The ring of module shares with the total in its middle.
class UsageDonut : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal side = 110;
    static constexpr qreal innerRatio = 0.55;

    UsageDonut(QList<UsageStatistics::DonutSlice> slices, qint64 total, QWidget* parent = nullptr);
    const QList<UsageStatistics::DonutSlice>& slices() const { return m_slices; }
    // The ring segment of one slice in `rect` (outer radius half the smaller side, inner 0.55 of it).
    static QPainterPath slicePath(const QRectF& rect, const UsageStatistics::DonutSlice& slice);
    QSize sizeHint() const override { return {int(side), int(side)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<UsageStatistics::DonutSlice> m_slices;
    qint64 m_total;
};

// The legend of the first categories: dot, name, count and share.
class UsageLegend : public QWidget {
    Q_OBJECT
public:
    UsageLegend(QList<UsageStatistics::CountedEntry> entries, qint64 total, QWidget* parent = nullptr);
    int rowCount() const { return int(m_entries.size()); }
    // "(<percent>%)"
    QString shareText(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<UsageStatistics::CountedEntry> m_entries;
    qint64 m_total;
};

// The recent events: a header row on the glass fill, then one row per event (name, time).
class RecentEventsTable : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal timeColumn = 140;

    explicit RecentEventsTable(QList<UsageStatistics::RecentEvent> events, QWidget* parent = nullptr);
    int rowCount() const { return int(m_rows.size()); }
    QString name(int row) const { return m_rows.value(row).name; }
    QString time(int row) const { return m_rows.value(row).time; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QString name;
        QString time;
    };
    qreal headerHeight() const;
    qreal rowHeight() const;

    QList<Row> m_rows;
};
