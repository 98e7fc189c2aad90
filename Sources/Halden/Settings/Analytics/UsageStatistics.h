#pragma once

#include "HaldenCore/Sections/AppLauncherConfig.h"
#include "HaldenCore/Services/UsageAnalytics.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct HaldenConfig;

// What the usage dashboard knows of the recorded events: a human name and a category for every raw event name,
// and the figures its charts draw. Built once per opening from a snapshot of the events; plain data, so it can be
// built on a worker thread.
class UsageStatistics {
public:
    using Event = UsageAnalytics::AnalyticsEvent;

    // Everything naming needs besides the event itself: the configured names, the launcher bindings and the
    // desktop's application names (any thread).
    struct Naming {
        QHash<QString, QString> displayNameMap; // "appLauncher.<id>" of bindings and folders, custom AI action ids
        QList<AppLauncherBinding> bindings;     // applicationLauncher.bindings, in order
        std::function<std::optional<QString>(const QString& id)> installedAppName;

        static Naming from(const HaldenConfig& config, std::function<std::optional<QString>(const QString&)> installedAppName);
    };

    struct DayBucket {
        QString label; // "MM/dd"
        qint64 count = 0;
        bool operator==(const DayBucket&) const = default;
    };
    struct CountedEntry {
        QString name;
        qint64 count = 0;
        bool operator==(const CountedEntry&) const = default;
    };
    struct DonutSlice {
        double startAngle = 0; // degrees, -90 is twelve o'clock, growing clockwise on screen
        double endAngle = 0;
        bool operator==(const DonutSlice&) const = default;
    };
    struct Summary {
        qint64 totalEvents = 0;
        qint64 uniqueActions = 0;
        qint64 daysTracked = 0;
        double dailyAverage = 0;
        QString dailyAverageText; // "%.1f", point as separator
    };
    struct RecentEvent {
        QString name;
        qint64 ts = 0;
    };

    static constexpr int actionListLimit = 10;
    static constexpr int shortcutListLimit = 8;
    static constexpr int legendLimit = 8;
    static constexpr int recentLimit = 50;
    static constexpr int activityDays = 14;

    UsageStatistics() = default;
    // Names every distinct raw name once and counts the events per raw name.
    UsageStatistics(QList<Event> events, Naming naming);

    const QList<Event>& events() const { return m_events; }
    bool isEmpty() const { return m_events.isEmpty(); }
    QString humanName(const QString& raw) const;
    QString category(const QString& raw) const;

    Summary summary(const QDateTime& now) const;
    // `days` buckets of calendar days in the local time zone, oldest first, today (of `now`) last.
    QList<DayBucket> dailyCounts(int days, const QDateTime& now) const;
    QList<CountedEntry> mostUsedActions() const;
    QList<CountedEntry> mostUsedShortcuts() const;
    QList<CountedEntry> usageByModule() const;
    // The last `limit` events, newest first.
    QList<RecentEvent> recentEvents(int limit = recentLimit) const;

    // Naming, pure given the naming context.
    static QString computeHumanName(const QString& raw, const Naming& naming);
    static QString computeModuleCategory(const QString& raw, const Naming& naming);
    static QString resolveShortcutName(const QString& bindingId, const Naming& naming);
    static QString resolvePaletteAction(const QString& module, const QString& action, const Naming& naming);
    static QString moduleDisplayName(const QString& module);
    static QString windowActionName(const QString& id);
    static QString resolveClipboardAction(const QString& id);
    static QString resolveFinderAction(const QString& id);
    static std::optional<QString> appNameFromBundleId(const QString& id, const Naming& naming);

    // Ring segments for counts in order, clockwise from twelve o'clock; no counts give no slices.
    static QList<DonutSlice> donutSlices(const QList<qint64>& counts);
    // count / total as a whole percentage cut towards zero (total at least 1).
    static int legendPercent(qint64 count, qint64 total);
    // The locale's short date and its time with seconds, in the local time zone.
    static QString formatTimestamp(qint64 ts);

private:
    // Groups the per-raw-name counts under `key`, highest count first (ties by name), cut to `limit` (0: all).
    QList<CountedEntry> grouped(const std::function<QString(const QString&)>& key, bool shortcutsOnly, int limit) const;

    QList<Event> m_events;
    Naming m_naming;
    QHash<QString, QString> m_humanNames;
    QHash<QString, QString> m_categories;
    QHash<QString, qint64> m_rawCounts;
    qint64 m_earliest = 0;
};
