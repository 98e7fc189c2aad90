/*
 * Supplies the settings search with the Advanced pane's entries from one fixed table. Each entry
 * holds an id, a title, a subtitle or nullptr, the section, an icon name and a string of
 * lower-case search words. AdvancedPane::searchRows hands the whole table to the shared
 * SettingsPaneSearchRows::rows, which makes the results. The texts are literals of their own: the
 * subtitle of "advanced.copyLogs", for example, repeats the wording of copyLogsSubtitle in
 * AdvancedPaneModel, so a change to one has to be made in the other too.
 */
#include "Halden/Settings/Advanced/AdvancedPane.h"

#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text advancedRows[] = {
    {"advanced.debugLogging", "Debug Logging", "Log verbose details for troubleshooting.", S::advanced, "ladybug", "debug logging verbose log logs troubleshooting"},
    {"advanced.copyLogs", "Copy Recent Logs", "Copy the last 5 minutes of logs to the clipboard.", S::advanced, "doc.on.doc", "copy recent logs log file clipboard report problem"},
    {"advanced.fuzzyScores", "Fuzzy Score Explorer", "Typing { in the palette shows every item with its score.", S::advanced, "magnifyingglass", "fuzzy score explorer ranking palette results debug"},
    {"advanced.analytics", "Local Usage Analytics", "Record feature usage to a local file. Nothing is sent anywhere.", S::advanced, "chart.bar.xaxis", "local usage analytics statistics record feature usage privacy"},
    {"advanced.analyticsFile", "Data Stored At", nullptr, S::advanced, "doc", "analytics data stored at file folder path"},
    {"advanced.viewAnalytics", "View Analytics", nullptr, S::advanced, "chart.pie", "view analytics dashboard usage statistics charts"},
    {"advanced.clearAnalytics", "Clear Analytics Data", "Delete all locally recorded usage events.", S::advanced, "trash", "clear delete analytics data usage events"},
    {"advanced.feedbackToken", "Access Token", nullptr, S::advanced, "key.fill", "feedback access token keyring secret"},
    {"advanced.feedbackConnection", "Connection", nullptr, S::advanced, "exclamationmark.bubble", "feedback connection test save"},
    {"advanced.export", "Export Configuration", nullptr, S::advanced, "square.and.arrow.up", "export configuration config settings backup save file json"},
    {"advanced.import", "Import Configuration", nullptr, S::advanced, "square.and.arrow.down", "import configuration config settings restore load file json"},
    {"advanced.version", "Version", nullptr, S::advanced, "info.circle", "version build number release"},
    {"advanced.reset", "Reset to Basic Configuration", "Restore all settings and shortcuts to the basic defaults.", S::advanced, "arrow.counterclockwise", "reset basic configuration defaults restore start over"},
};
// clang-format on

} // namespace

// Both parameters are unnamed because the table does not depend on them: the same entries are
// offered whatever the configuration or the shortcuts. The table's length is taken from the array
// itself, so a new entry needs no count changed.
QList<SettingsSearchResult> AdvancedPane::searchRows(const HaldenConfig&, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(advancedRows);
}
