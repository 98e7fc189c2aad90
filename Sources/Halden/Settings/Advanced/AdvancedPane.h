#pragma once

#include "Halden/Settings/Advanced/LogViewerView.h"
#include "Halden/Settings/Analytics/AnalyticsView.h"
#include "HaldenCore/UI/Sheets/QNAlert.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class HaldenConfig;
struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class FeedbackCard;
class FeedbackConnection;
class LogSource;
class Pasteboard;
class QNLabel;
class QNPagePresented;
class QNSettingsAccentButton;
class QNSettingsAdvanced;
class QNSettingsNavigationRow;
class QNSettingsPane;
class QNSettingsRow;
class QNSettingsToggle;
class UsageAnalytics;

// Settings > Advanced: debug logging, copying the last five minutes of the log, the fuzzy score explorer, the log
// viewer, local usage analytics with its dashboard, the feedback host and token, export, import and reset of the
// configuration, and the version. Switches and the host write the configuration as they change; questions and
// errors are the window's alerts.
class AdvancedPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    struct Environment {
        UsageAnalytics* analytics = nullptr;              // none: the shared recorder
        AnalyticsView::Environment analyticsPage;         // the dashboard's own environment
        std::shared_ptr<FeedbackConnection> feedback;     // none: the feedback service and kit
        std::shared_ptr<LogSource> logs;                  // none: Quorlin's log file
        std::shared_ptr<Pasteboard> pasteboard;           // none: the registry's
        std::function<QDateTime()> now;                   // none: the clock
        // Where to export, which file to import; none: the save and open panels.
        std::function<std::optional<QString>(QWidget* parent)> chooseExportFile;
        std::function<std::optional<QString>(QWidget* parent)> chooseImportFile;
        // The version line's parts; none: the application's version and its build number.
        std::optional<QString> version;
        std::function<std::optional<QString>()> buildNumber;
    };

    static constexpr int copiedDurationMs = 2000;

    explicit AdvancedPane(ConfigManager& configManager, QWidget* parent = nullptr);
    AdvancedPane(ConfigManager& configManager, Environment environment, QWidget* parent = nullptr);
    ~AdvancedPane() override;

    // What the buttons do.
    void copyRecentLogs();
    void exportConfig();
    void importConfig();
    void performImport(bool merge);
    void askToClearAnalytics();
    void askToReset();

    QNSettingsPane* pane() const { return m_pane; }
    QNSettingsToggle* debugLoggingToggle() const { return m_debugLogging; }
    QNSettingsRow* copyLogsRow() const { return m_copyLogsRow; }
    QNSettingsAccentButton* copyLogsButton() const { return m_copyLogs; }
    QNSettingsToggle* fuzzyExplorerToggle() const { return m_fuzzyExplorer; }
    QNSettingsAdvanced* logViewerSection() const { return m_logSection; }
    LogViewerView* logViewer() const { return m_logViewer; }
    QNSettingsToggle* analyticsToggle() const { return m_analytics; }
    // The "Data Stored At" and "View Analytics" rows, shown while recording is on.
    QWidget* analyticsRows() const { return m_analyticsRows; }
    QNLabel* dataPathLabel() const { return m_dataPath; }
    QNSettingsNavigationRow* viewAnalyticsRow() const { return m_viewAnalytics; }
    QNPagePresented* analyticsPage() const { return m_analyticsPage; }
    FeedbackCard* feedbackCard() const { return m_feedbackCard; }
    QNSettingsAccentButton* exportButton() const { return m_export; }
    QNSettingsAccentButton* importButton() const { return m_import; }
    QNLabel* versionLabel() const { return m_version; }
    QNSettingsAccentButton* clearAnalyticsButton() const { return m_clearAnalytics; }
    QNSettingsAccentButton* resetButton() const { return m_reset; }
    // The alert shown now, if any (a confirmation or an error), and the import question while it is open.
    QMessageBox* alert() const { return m_alert; }
    QNAlert* importQuestion() const { return m_importQuestion; }
    std::optional<QString> importFile() const { return m_importFile; }

private:
    UsageAnalytics& analytics() const;
    QWidget* buildDiagnosticsCard();
    QWidget* buildAnalyticsCard();
    QWidget* buildConfigurationCard();
    QWidget* buildMaintenanceCard();
    QMessageBox* showAlert(const QString& title, const QString& message);
    void showError(const QString& title, const QString& message);
    void showCopyOutcome(const QString& subtitle);
    void reload();

    ConfigManager& m_configManager;
    Environment m_environment;
    QNSettingsPane* m_pane;
    QNSettingsToggle* m_debugLogging = nullptr;
    QNSettingsRow* m_copyLogsRow = nullptr;
    QNSettingsAccentButton* m_copyLogs = nullptr;
    QNSettingsToggle* m_fuzzyExplorer = nullptr;
    QNSettingsAdvanced* m_logSection = nullptr;
    LogViewerView* m_logViewer = nullptr;
    QNSettingsToggle* m_analytics = nullptr;
    QWidget* m_analyticsRows = nullptr;
    QNLabel* m_dataPath = nullptr;
    QNSettingsNavigationRow* m_viewAnalytics = nullptr;
    QNPagePresented* m_analyticsPage = nullptr;
    FeedbackCard* m_feedbackCard = nullptr;
    QNSettingsAccentButton* m_export = nullptr;
    QNSettingsAccentButton* m_import = nullptr;
    QNLabel* m_version = nullptr;
    QNSettingsAccentButton* m_clearAnalytics = nullptr;
    QNSettingsAccentButton* m_reset = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<QNAlert> m_importQuestion;
    std::optional<QString> m_importFile;
    QTimer m_copyOutcome;
    bool m_revealNext = false;
};
