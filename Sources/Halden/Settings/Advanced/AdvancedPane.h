#pragma once

#include "Halden/Settings/Analytics/AnalyticsView.h"

#include <QWidget>

class ConfigManager;
class QNLabel;
class QNPagePresented;
class QNSettingsNavigationRow;
class QNSettingsPane;
class QNSettingsToggle;
class UsageAnalytics;

// Settings > Advanced: diagnostics and maintenance. Switches write the configuration as they change; the usage
// analytics rows show only while recording is on, and "View Analytics" opens the dashboard as a page.
class AdvancedPane : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        UsageAnalytics* analytics = nullptr;       // none: the shared recorder
        AnalyticsView::Environment analyticsPage;  // the dashboard's own environment
    };

    explicit AdvancedPane(ConfigManager& configManager, QWidget* parent = nullptr);
    AdvancedPane(ConfigManager& configManager, Environment environment, QWidget* parent = nullptr);

    QNSettingsPane* pane() const { return m_pane; }
    QNSettingsToggle* analyticsToggle() const { return m_analytics; }
    // The "Data Stored At" and "View Analytics" rows, shown while recording is on.
    QWidget* analyticsRows() const { return m_analyticsRows; }
    QNLabel* dataPathLabel() const { return m_dataPath; }
    QNSettingsNavigationRow* viewAnalyticsRow() const { return m_viewAnalytics; }
    QNPagePresented* analyticsPage() const { return m_analyticsPage; }

private:
    UsageAnalytics& analytics() const;
    QWidget* buildAnalyticsCard();
    void reload();

    ConfigManager& m_configManager;
    Environment m_environment;
    QNSettingsPane* m_pane;
    QNSettingsToggle* m_analytics = nullptr;
    QWidget* m_analyticsRows = nullptr;
    QNLabel* m_dataPath = nullptr;
    QNSettingsNavigationRow* m_viewAnalytics = nullptr;
    QNPagePresented* m_analyticsPage = nullptr;
    bool m_revealNext = false;
};
