#pragma once

#include "Halden/Settings/Analytics/UsageStatistics.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class ActivityChart;
class AnalyticsSummaryCard;
class ConfigManager;
class QNSettingsAccentButton;
class QNSettingsCard;
class QNSettingsRow;
class QNSheetView;
class RecentEventsTable;
class UsageAnalytics;
class UsageBarList;
class UsageDonut;
class UsageLegend;

// The usage analytics page: summary cards, the activity of the last 14 days, the most used actions and shortcuts,
// the usage by module and the recent events, read once from the recorded events each time the page is shown, and
// the export of those events to a JSON file. The events are read, decoded and named on a worker; the page shows
// nothing but its frame until they arrive.
class AnalyticsView : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        UsageAnalytics* analytics = nullptr; // none: the shared recorder
        ConfigManager* config = nullptr;     // none: the shared configuration
        // The desktop entry's name of an application id; none: the workspace's. Any thread.
        std::function<std::optional<QString>(const QString&)> installedAppName;
        // Where to export; none: the save panel.
        std::function<std::optional<QString>(QWidget* parent)> chooseExportFile;
        std::function<QDateTime()> now; // none: the clock
    };

    static constexpr int savedDurationMs = 2000;

    explicit AnalyticsView(QWidget* parent = nullptr);
    explicit AnalyticsView(Environment environment, QWidget* parent = nullptr);

    // Reads the events afresh in the background; the page is rebuilt when they arrive.
    void loadAnalytics();
    bool isLoaded() const { return m_isLoaded; }
    const UsageStatistics& statistics() const { return m_statistics; }

    // Writes the loaded events to a file the user picks; a failure is shown in the HUD.
    void exportAnalytics();
    bool exportDone() const { return m_exportDone; }
    // The loaded events as a pretty-printed JSON array of {"event", "ts"} in load order.
    static QByteArray exportData(const QList<UsageStatistics::Event>& events);

    QNSheetView* sheet() const { return m_sheet; }
    QNSettingsRow* exportRow() const { return m_exportRow; }
    QNSettingsAccentButton* exportButton() const { return m_exportButton; }
    // The parts of the loaded page; null where the page has none.
    QNSettingsCard* emptyState() const { return m_emptyState; }
    QList<AnalyticsSummaryCard*> summaryCards() const { return m_summaryCards; }
    ActivityChart* activityChart() const { return m_activity; }
    UsageBarList* actionsList() const { return m_actions; }
    QNSettingsCard* shortcutsCard() const { return m_shortcutsCard; }
    UsageBarList* shortcutsList() const { return m_shortcuts; }
    UsageDonut* donut() const { return m_donut; }
    UsageLegend* legend() const { return m_legend; }
    RecentEventsTable* recentEvents() const { return m_recent; }

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateTime now() const;
    void rebuild();
    void clearContent();
    void addCharts();
    void setExportDone(bool done);

    Environment m_environment;
    QNSheetView* m_sheet;
    QWidget* m_content = nullptr;
    UsageStatistics m_statistics;
    bool m_isLoaded = false;
    bool m_loadStarted = false;
    quint64 m_loadGeneration = 0;
    bool m_exportDone = false;
    QNSettingsRow* m_exportRow = nullptr;
    QNSettingsAccentButton* m_exportButton = nullptr;
    QNSettingsCard* m_emptyState = nullptr;
    QList<AnalyticsSummaryCard*> m_summaryCards;
    ActivityChart* m_activity = nullptr;
    UsageBarList* m_actions = nullptr;
    QNSettingsCard* m_shortcutsCard = nullptr;
    UsageBarList* m_shortcuts = nullptr;
    UsageDonut* m_donut = nullptr;
    UsageLegend* m_legend = nullptr;
    RecentEventsTable* m_recent = nullptr;
};
