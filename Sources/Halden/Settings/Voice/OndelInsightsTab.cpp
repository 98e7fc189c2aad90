/*
 * Turns the engine's dictation totals into settings cards. Free functions without widgets make the
 * texts and rows, and the view loads the figures and lays them out. Showing the tab, or a new
 * store revision while it is visible, runs the loader on a worker thread; its result replaces
 * `m_stats` on the main thread and the cards are rebuilt from scratch. A settings change rebuilds
 * the cards from the figures already held, without a load.
 */
#include "Halden/Settings/Voice/OndelInsightsTab.h"

#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFutureWatcher>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace OndelInsightsModel {

namespace {

QString days(qint64 n) { return QString::number(n) + (n == 1 ? QStringLiteral(" day") : QStringLiteral(" days")); }

// Stands in the value column for a figure that has no value, which differs from a figure of zero.
const QString dash = QStringLiteral("\u2013");

} // namespace

// A missing setting, a value that is not a string and an unknown text all give none; the texts
// below then use wording that names no period.
std::optional<OndelHistoryRetention> retention(const std::optional<OndelSetting>& setting) {
    if (!setting || setting->value.kind != OndelSettingValue::Kind::string) return std::nullopt;
    return OndelHistoryRetentions::fromRawValue(setting->value.text);
}

// An empty optional never equals `off`, so an unknown retention gets the "first dictation" text.
QString emptySubtitle(const std::optional<OndelHistoryRetention>& retention) {
    return retention == OndelHistoryRetention::off ? QStringLiteral("History is turned off in Engine Settings")
                                                   : QStringLiteral("Stats appear after your first dictation");
}

QString footer(const std::optional<OndelHistoryRetention>& retention) {
    if (retention == OndelHistoryRetention::off)
        return QStringLiteral("The engine isn't keeping a history, so there is nothing to add up.");
    // Stays as it is when the retention is unknown, because the switch is then skipped.
    QString middle = QStringLiteral("the dictations the engine has kept");
    if (retention) switch (*retention) {
        case OndelHistoryRetention::day: middle = QStringLiteral("dictations from the last 24 hours"); break;
        case OndelHistoryRetention::week: middle = QStringLiteral("dictations from the last 7 days"); break;
        case OndelHistoryRetention::month: middle = QStringLiteral("dictations from the last 30 days"); break;
        case OndelHistoryRetention::forEver: middle = QStringLiteral("every dictation the engine has kept"); break;
        // Not reached, since `off` returned above; it is listed so that the switch names this
        // value too.
        case OndelHistoryRetention::off: break;
        }
    return QStringLiteral("Adds up ") + middle + QStringLiteral(". Change how long it keeps them in Engine Settings.");
}

// Whole seconds only, cut and not rounded: 999 ms gives "0s", 3'599'999 ms gives "59m 59s", and
// 3'725'000 ms is 3725 s, which gives "1h 2m" and drops the last 5 s.
QString duration(quint64 audioMs) {
    const quint64 seconds = audioMs / 1000;
    QStringList parts;
    const auto add = [&](quint64 n, const char* unit) {
        if (n > 0) parts << QString::number(n) + QLatin1String(unit);
    };
    if (audioMs < 3'600'000) {
        add(seconds / 60, "m");
        add(seconds % 60, "s");
    } else {
        add(seconds / 3600, "h");
        // Evaluated from left to right: the seconds past the last full hour, then their minutes.
        // 3725 % 3600 is 125, and 125 / 60 is 2.
        add(seconds % 3600 / 60, "m");
    }
    // Only a time under one second leaves the list empty; a full hour always adds its "h" part, so
    // exactly one hour reads "1h".
    return parts.isEmpty() ? QStringLiteral("0s") : parts.join(QLatin1Char(' '));
}

QList<StatRow> overview(const OndelHistoryStats& stats) {
    // May have no value, and the row then shows the dash instead of a percentage.
    const std::optional<qint64> changed = stats.changedPercent();
    return {
        {QStringLiteral("mic"), QStringLiteral("Dictations"), QString::number(stats.dictations), std::nullopt},
        {QStringLiteral("text.word.spacing"), QStringLiteral("Words"), QString::number(stats.words), std::nullopt},
        {QStringLiteral("speedometer"), QStringLiteral("Words per Minute"),
         stats.wordsPerMinute ? QString::number(*stats.wordsPerMinute) : dash, std::nullopt},
        {QStringLiteral("clock"), QStringLiteral("Audio Time"), duration(stats.audioMs), std::nullopt},
        {QStringLiteral("sparkles"), QStringLiteral("Edited by AI"), changed ? QString::number(*changed) + QLatin1Char('%') : dash,
         QStringLiteral("Dictations whose text differs from the transcript")},
        {QStringLiteral("flame"), QStringLiteral("Daily Streak"), days(stats.streakDays),
         QString::number(stats.activeDays) + QStringLiteral(" active ") + (stats.activeDays == 1 ? QStringLiteral("day") : QStringLiteral("days"))
             + QStringLiteral(" in total")},
    };
}

// Keeps the order and the number of the apps as the statistics give them; nothing is sorted or cut
// here.
QList<StatRow> topApps(const OndelHistoryStats& stats) {
    QList<StatRow> rows;
    for (const OndelAppCount& app : stats.topApps)
        rows.append({QStringLiteral("app"), app.application, QString::number(app.dictations), std::nullopt});
    return rows;
}

} // namespace OndelInsightsModel

namespace IM = OndelInsightsModel;

namespace {

QNSettingsRow* statRow(const IM::StatRow& row) {
    // The system font's digits are of one width already.
    auto* value = new QNLabel(row.value, QNFonts::system(13, QFont::Medium), QNColors::text);
    return new QNSettingsRow(row.icon, std::nullopt, row.title, row.subtitle, value);
}

// The default loader. It runs on a worker thread, so it takes the retention as an argument and
// touches neither the view nor the store. The clock is read at each load.
OndelHistoryStats loadHistory(const std::optional<OndelHistoryRetention>& retention) {
    return OndelHistoryStats::load(retention, QDateTime::currentMSecsSinceEpoch(),
                                   QDir(OndelEngine::dataDirectory()).filePath(QStringLiteral("history.json")));
}

} // namespace

OndelInsightsTabView::OndelInsightsTabView(OndelEngineStore& store, Loader loader, QWidget* parent)
    : QWidget(parent), m_store(store), m_loader(loader ? std::move(loader) : Loader(loadHistory)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(20);
    // A hidden tab skips the load; showEvent() starts one when the tab appears again, so no
    // revision is missed.
    connect(&store, &OndelEngineStore::revisionChanged, this, [this] {
        if (isVisible()) reload();
    });
    // The texts follow the retention at once; the figures with the next load.
    connect(&store, &OndelEngineStore::settingsChanged, this, &OndelInsightsTabView::redraw);
}

void OndelInsightsTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

// Each call starts its own load with its own watcher; a load already running is not cancelled, and
// its result is still shown when it ends.
void OndelInsightsTabView::reload() {
    // Read here, on the main thread, because the store must not be used from the worker.
    const std::optional<OndelHistoryRetention> retention = IM::retention(m_store.setting(QStringLiteral("history_retention")));
    // A child of the view: if the view goes first, the watcher goes with it and the handler below
    // cannot run on a dead view.
    auto* watcher = new QFutureWatcher<OndelHistoryStats>(this);
    connect(watcher, &QFutureWatcher<OndelHistoryStats>::finished, this, [this, watcher] {
        m_stats = watcher->result();
        ++m_loads;
        // Deferred, because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        redraw();
        // Comes after redraw(), so listeners find the new figures and the new rows together.
        Q_EMIT statsChanged();
    });
    // Set after the connection, so that even a load that ends at once is noticed.
    watcher->setFuture(QtConcurrent::run(m_loader, retention));
}

// Hides the parts at once, since deleteLater() waits for the event loop and the old cards would
// otherwise show beside the new ones. The card and row pointers are reset too, so the accessors do
// not hand out widgets that are about to go.
void OndelInsightsTabView::clear() {
    for (QWidget* part : std::as_const(m_parts)) {
        part->hide();
        part->deleteLater();
    }
    m_parts.clear();
    m_emptyCard = m_overviewCard = m_topAppsCard = nullptr;
    m_footer = nullptr;
    m_overviewRows.clear();
    m_topAppRows.clear();
}

void OndelInsightsTabView::redraw() {
    clear();
    // Until the first load has ended there is nothing to draw, even if the settings change before
    // that.
    if (!m_stats) return;
    const std::optional<OndelHistoryRetention> retention = IM::retention(m_store.setting(QStringLiteral("history_retention")));
    // Holds the first card and the footer with no gap between them; the layout's spacing of 20
    // then applies only between this block and the Top Apps card.
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_stats->dictations == 0) {
        m_emptyCard = new QNSettingsCard;
        m_emptyCard->addRow(new QNSettingsRow(QStringLiteral("chart.bar"), QNColors::textMuted, QStringLiteral("No Dictations Yet"),
                                              IM::emptySubtitle(retention)));
        column->addWidget(m_emptyCard);
    } else {
        m_overviewCard = new QNSettingsCard;
        for (const IM::StatRow& r : IM::overview(*m_stats)) {
            // A divider goes before each row but the first, so six rows get five dividers.
            if (!m_overviewRows.isEmpty()) m_overviewCard->addDivider(48);
            m_overviewRows.append(m_overviewCard->addRow(statRow(r)));
        }
        column->addWidget(m_overviewCard);
    }
    m_footer = new QNSettingsFooterText(IM::footer(retention));
    column->addWidget(m_footer);
    m_layout->addWidget(block);
    m_parts.append(block);
    if (m_stats->dictations > 0 && !m_stats->topApps.isEmpty()) {
        m_topAppsCard = new QNSettingsCard(QStringLiteral("Top Apps"));
        for (const IM::StatRow& r : IM::topApps(*m_stats)) {
            if (!m_topAppRows.isEmpty()) m_topAppsCard->addDivider(48);
            m_topAppRows.append(m_topAppsCard->addRow(statRow(r)));
        }
        m_layout->addWidget(m_topAppsCard);
        // Must be listed for clear() to remove it. The other card and the footer need no entry, as
        // they sit inside `block`.
        m_parts.append(m_topAppsCard);
    }
}
