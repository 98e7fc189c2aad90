/*
 * Shows the usage dashboard in a sheet and exports its events as JSON. The first show starts a
 * background load, whose result is stored as the statistics before the whole content is rebuilt
 * from them. The child pointers refer into the current content and are reset together before each
 * rebuild, so code that runs later has to test them for null. The export writes the events held by
 * those same statistics, and its "Saved" state is kept in the view so that it outlives a rebuild.
 */
#include "Halden/Settings/Analytics/AnalyticsView.h"

#include "Halden/Settings/Analytics/AnalyticsCharts.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Services/UsageAnalytics.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Windows/QNSavePanel.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used by both rebuild and setExportDone, so the row returns to exactly the text it began with.
const QString exportSubtitle = QStringLiteral("Save all recorded events as JSON.");

// A chart card's content: padded 16 left and right and 10 above and below, the card's full width.
QNSettingsCard* chartCard(const QString& title, QWidget* content) {
    // The card is returned without a parent; the caller must put it into a layout, which then
    // takes ownership.
    auto* card = new QNSettingsCard(title);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(content);
    card->addWidget(box);
    return card;
}

// The workspace is looked up once, and the returned function shares ownership of it, so it can
// outlive this call. With no workspace, or an id it does not know, the result is nullopt rather
// than an empty name.
std::function<std::optional<QString>(const QString&)> workspaceNames() {
    std::shared_ptr<Workspace> workspace = PlatformRegistry::shared().get<Workspace>();
    return [workspace](const QString& id) -> std::optional<QString> {
        if (!workspace) return std::nullopt;
        const auto app = workspace->application(id);
        if (!app) return std::nullopt;
        return app->name;
    };
}

} // namespace

AnalyticsView::AnalyticsView(QWidget* parent) : AnalyticsView(Environment{}, parent) {}

// Hooks left empty for names and file choice get their defaults here, so later code calls them
// without a check. The clock, analytics and config are instead resolved at the moment of use.
AnalyticsView::AnalyticsView(Environment environment, QWidget* parent) : QWidget(parent), m_environment(std::move(environment)) {
    if (!m_environment.installedAppName) m_environment.installedAppName = workspaceNames();
    if (!m_environment.chooseExportFile)
        m_environment.chooseExportFile = [](QWidget* parent) {
            return QNSavePanel::chooseFile(parent, QStringLiteral("Export Analytics Data"), QStringLiteral("halden-analytics.json"),
                                           {QNSavePanel::jsonFilter()});
        };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // "Done" is the only footer button; the save label only asks for the footer.
    m_sheet = new QNSheetView(QStringLiteral("Usage Analytics"), QStringLiteral("Done"), QStringLiteral("Done"), false, false,
                              [this] { qnSheetDismiss(this)(); });
    layout->addWidget(m_sheet);
}

QDateTime AnalyticsView::now() const { return m_environment.now ? m_environment.now() : QDateTime::currentDateTime(); }

// A widget can be shown many times; the flag limits the automatic load to the first, and a view
// that is never shown does not start one here.
void AnalyticsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_loadStarted) loadAnalytics();
}

void AnalyticsView::loadAnalytics() {
    m_loadStarted = true;
    // Marks this load as the newest. If loads 1 and 2 overlap, the result of load 1 finds the
    // counter at 2 and is dropped, whichever finishes first.
    const quint64 generation = ++m_loadGeneration;
    UsageAnalytics& analytics = m_environment.analytics ? *m_environment.analytics : UsageAnalytics::shared();
    ConfigManager& config = m_environment.config ? *m_environment.config : ConfigManager::shared();
    const UsageStatistics::Naming naming = UsageStatistics::Naming::from(config.config(), m_environment.installedAppName);
    QPointer<AnalyticsView> self(this);
    // The first function builds the statistics from its own copy of the naming and does not touch
    // the view. Only the second one does, after checking through the QPointer that the view still
    // exists.
    analytics.loadEventsInBackground<UsageStatistics>(
        this, [naming](QList<UsageStatistics::Event> events) { return UsageStatistics(std::move(events), naming); },
        [self, generation](UsageStatistics statistics) {
            if (!self || generation != self->m_loadGeneration) return;
            // The statistics must be in place before rebuild reads them, and the signal comes last
            // so that listeners find the new widgets.
            self->m_statistics = std::move(statistics);
            self->m_isLoaded = true;
            self->rebuild();
            Q_EMIT self->loaded();
        });
}

void AnalyticsView::clearContent() {
    if (m_content) {
        // deleteLater waits for the event loop, so the old content is hidden at once to keep it
        // from showing beside its replacement. The delay also allows a rebuild while one of its
        // children is still handling an event.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_exportRow = nullptr;
    m_exportButton = nullptr;
    m_emptyState = nullptr;
    m_summaryCards.clear();
    m_activity = nullptr;
    m_actions = nullptr;
    m_shortcutsCard = nullptr;
    m_shortcuts = nullptr;
    m_donut = nullptr;
    m_legend = nullptr;
    m_recent = nullptr;
}

void AnalyticsView::rebuild() {
    clearContent();
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* exportCard = new QNSettingsCard;
    m_exportButton = new QNSettingsAccentButton(QStringLiteral("Export"));
    // Reads the flag instead of assuming the plain subtitle, so a rebuild shortly after an export
    // still shows "Saved".
    m_exportRow = exportCard->addRow(new QNSettingsRow(QStringLiteral("square.and.arrow.up"), std::nullopt, QStringLiteral("Export Events"),
                                                       m_exportDone ? QStringLiteral("Saved") : exportSubtitle, m_exportButton));
    connect(m_exportButton, &QAbstractButton::clicked, this, &AnalyticsView::exportAnalytics);
    column->addWidget(exportCard);

    // With no events the chart pointers stay null, as clearContent left them; the export card is
    // shown either way.
    if (m_statistics.isEmpty()) {
        m_emptyState = new QNSettingsCard;
        m_emptyState->addRow(new QNSettingsRow(
            QStringLiteral("chart.bar.xaxis"), QNColors::textMuted, QStringLiteral("No Analytics Data"),
            QStringLiteral("Enable analytics in Advanced settings and use Quorlin for a while to collect data.")));
        column->addWidget(m_emptyState);
    } else {
        addCharts();
    }
    m_sheet->addContent(m_content);
}

// Relies on rebuild having just given m_content a QVBoxLayout, as the cast is not checked.
void AnalyticsView::addCharts() {
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    // One reading of the clock serves both the summary and the daily chart, so they cannot
    // disagree when midnight passes between them.
    const QDateTime moment = now();
    const UsageStatistics::Summary summary = m_statistics.summary(moment);

    auto* cards = new QWidget;
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const struct {
        const char* title;
        QString value;
        const char* icon;
    } figures[] = {
        {"Total Events", QString::number(summary.totalEvents), "number"},
        {"Unique Actions", QString::number(summary.uniqueActions), "star"},
        {"Days Tracked", QString::number(summary.daysTracked), "calendar"},
        {"Daily Average", summary.dailyAverageText, "chart.line.uptrend.xyaxis"},
    };
    // Doubles as the palette index, giving the four cards colours 0 to 3 in the order of the
    // table.
    int index = 0;
    for (const auto& f : figures) {
        auto* card = new AnalyticsSummaryCard(QString::fromUtf8(f.title), f.value, QString::fromUtf8(f.icon), index++);
        m_summaryCards.append(card);
        row->addWidget(card, 1);
    }
    column->addWidget(cards);

    m_activity = new ActivityChart(m_statistics.dailyCounts(UsageStatistics::activityDays, moment));
    column->addWidget(chartCard(QStringLiteral("Activity — Last 14 Days"), m_activity));

    m_actions = new UsageBarList(m_statistics.mostUsedActions());
    column->addWidget(chartCard(QStringLiteral("Most Used Actions"), m_actions));

    const QList<UsageStatistics::CountedEntry> shortcuts = m_statistics.mostUsedShortcuts();
    // Without shortcuts the card is left out and both of its pointers stay null.
    if (!shortcuts.isEmpty()) {
        m_shortcuts = new UsageBarList(shortcuts);
        m_shortcutsCard = chartCard(QStringLiteral("Most Used Shortcuts"), m_shortcuts);
        column->addWidget(m_shortcutsCard);
    }

    const QList<UsageStatistics::CountedEntry> modules = m_statistics.usageByModule();
    QList<qint64> counts;
    // Keeps the order of modules, because the donut and the legend each colour item i with palette
    // entry i and have to match.
    for (const auto& m : modules) counts.append(m.count);
    auto* usage = new QWidget;
    auto* usageRow = new QHBoxLayout(usage);
    usageRow->setContentsMargins(0, 0, 0, 0);
    usageRow->setSpacing(24);
    m_donut = new UsageDonut(UsageStatistics::donutSlices(counts), summary.totalEvents);
    m_legend = new UsageLegend(modules, summary.totalEvents);
    usageRow->addWidget(m_donut, 0, Qt::AlignVCenter);
    usageRow->addWidget(m_legend, 1, Qt::AlignVCenter);
    column->addWidget(chartCard(QStringLiteral("Usage by Module"), usage));

    m_recent = new RecentEventsTable(m_statistics.recentEvents());
    column->addWidget(chartCard(QStringLiteral("Recent Events"), m_recent));
}

// Writes one object per event in list order, with the timestamp as stored rather than as display
// text. No events give an empty array.
QByteArray AnalyticsView::exportData(const QList<UsageStatistics::Event>& events) {
    QJsonArray array;
    for (const auto& e : events) {
        QJsonObject object;
        object.insert(QStringLiteral("event"), e.event);
        object.insert(QStringLiteral("ts"), e.ts);
        array.append(object);
    }
    return Json::prettyPrinted(array);
}

void AnalyticsView::exportAnalytics() {
    // Taken before the dialog opens, so a load that finishes while the user is choosing does not
    // change what is written.
    const QByteArray data = exportData(m_statistics.events());
    const std::optional<QString> file = m_environment.chooseExportFile(window());
    // Without a chosen file the export ends quietly: no error, and the subtitle stays as it was.
    if (!file) return;
    if (auto written = Json::writeFileAtomically(*file, data); !written) {
        HaldenHUD::shared().showError(QStringLiteral("Couldn't export analytics: ") + written.error().message);
        return;
    }
    // Reached only after a successful write. The timer that follows has the view as its context,
    // so it does not fire once the view is gone.
    setExportDone(true);
    // Each export ends its own "Saved"; a later one does not move an earlier reset.
    QTimer::singleShot(savedDurationMs, this, [this] { setExportDone(false); });
}

void AnalyticsView::setExportDone(bool done) {
    // Stored before the row is checked, so the state is kept even while there is no label to
    // update.
    m_exportDone = done;
    if (m_exportRow && m_exportRow->label()->subtitleLabel())
        m_exportRow->label()->subtitleLabel()->setText(done ? QStringLiteral("Saved") : exportSubtitle);
}
