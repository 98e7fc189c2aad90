#pragma once

#include "VoiceTranscription/Ondel/OndelHistoryStats.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OndelEngineStore;
class QNSettingsCard;
class QNSettingsFooterText;
class QNSettingsRow;
class QVBoxLayout;

// The texts of the insights tab, without a screen.
namespace OndelInsightsModel {

struct StatRow {
    QString icon;
    QString title;
    QString value;
    std::optional<QString> subtitle;
    bool operator==(const StatRow&) const = default;
};

// The engine's "history_retention" when it is one of the known texts.
std::optional<OndelHistoryRetention> retention(const std::optional<OndelSetting>& setting);
QString emptySubtitle(const std::optional<OndelHistoryRetention>& retention);
QString footer(const std::optional<OndelHistoryRetention>& retention);
// Minutes and seconds below an hour ("59m 59s"), else hours and minutes ("1h 2m"); zero units left out; "0s".
QString duration(quint64 audioMs);
QList<StatRow> overview(const OndelHistoryStats& stats);
QList<StatRow> topApps(const OndelHistoryStats& stats);

} // namespace OndelInsightsModel

// Totals of the engine's dictation history: loaded off the main thread when the tab is shown and after every
// completed store reload; the figures on screen stay until the next ones are ready.
class OndelInsightsTabView : public QWidget {
    Q_OBJECT
public:
    // Reads the statistics of a retention; any thread.
    using Loader = std::function<OndelHistoryStats(const std::optional<OndelHistoryRetention>&)>;

    // `loader` empty: the history file in the engine's data folder, now.
    explicit OndelInsightsTabView(OndelEngineStore& store, Loader loader = {}, QWidget* parent = nullptr);

    const std::optional<OndelHistoryStats>& stats() const { return m_stats; }
    // Loads finished so far.
    int loads() const { return m_loads; }
    QNSettingsCard* emptyCard() const { return m_emptyCard; }
    QNSettingsCard* overviewCard() const { return m_overviewCard; }
    QNSettingsCard* topAppsCard() const { return m_topAppsCard; }
    QNSettingsFooterText* footerText() const { return m_footer; }
    QList<QNSettingsRow*> overviewRows() const { return m_overviewRows; }
    QList<QNSettingsRow*> topAppRows() const { return m_topAppRows; }
    // Starts a load (what showing the tab and a new revision do).
    void reload();

Q_SIGNALS:
    void statsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void clear();

    OndelEngineStore& m_store;
    Loader m_loader;
    std::optional<OndelHistoryStats> m_stats;
    int m_loads = 0;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_parts;
    QNSettingsCard* m_emptyCard = nullptr;
    QNSettingsCard* m_overviewCard = nullptr;
    QNSettingsCard* m_topAppsCard = nullptr;
    QNSettingsFooterText* m_footer = nullptr;
    QList<QNSettingsRow*> m_overviewRows;
    QList<QNSettingsRow*> m_topAppRows;
};
