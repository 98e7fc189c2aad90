#pragma once

#include "Halden/Keyboard/KeyboardPaneHelpers.h"
#include "HaldenCore/Keyboard/KanataStatus.h"

#include <QList>
#include <QString>

#include <functional>

// One button of a check row, and what pressing it does.
struct KanataCheckButton {
    enum class Action {
        reloadKeyboard, openLog, installDriver, setupGuide, openFolder, createStarterConfig, copyCommand,
        installService, restartService, uninstallService,
    };
    KanataCheckButton(QString title, Action action, bool disabled = false, QString argument = {}, bool isLink = false,
                      bool isPlain = false, QString tooltip = {})
        : title(std::move(title)), action(action), disabled(disabled), argument(std::move(argument)), isLink(isLink),
          isPlain(isPlain), tooltip(std::move(tooltip)) {}
    QString title;
    Action action;
    bool disabled = false;
    QString argument; // the folder, the log, the command or the guide's address
    bool isLink = false;  // drawn as a link, never disabled
    bool isPlain = false; // drawn without a border ("Uninstall")
    QString tooltip;
    bool operator==(const KanataCheckButton&) const = default;
};

// One check of the kanata set-up checklist.
struct KanataCheckRow {
    KeyboardCheck check = KeyboardCheck::unknown;
    QString title;
    QString detail; // empty: no subtitle
    QList<KanataCheckButton> buttons;
    bool operator==(const KanataCheckRow&) const = default;
};

// What the rows read besides the status copy.
struct KanataChecksContext {
    bool busy = false;               // the runtime's busyTask is set
    QString home;                    // for display paths
    QString userName;                // the current account
    QString bundledBinary;           // kanata beside Quorlin
    QString protectedBinary;         // the service's protected copy
    QString logFile;                 // the service's log
    std::function<bool(const QString&)> isExecutable; // empty: the file system's test
    std::function<bool(const QString&)> exists;       // empty: the file system's test

    static KanataChecksContext standard(bool busy);
    static QString currentUserName();
};

namespace KanataChecks {

enum class Phase { summary, issues, passed };

inline constexpr auto setupGuide = "https://github.com/jtroo/kanata/blob/main/docs/setup-linux.md";
inline constexpr auto reloadTooltip =
    "Restarts Kanata so it picks up newly connected keyboards, and restarts Espanso if it runs.";

KanataCheckRow liveRow(const KanataStatus& status, const KanataChecksContext& context);
KanataCheckRow kanataRow(const KanataStatus& status, const KanataChecksContext& context);
KanataCheckRow driverRow(const KanataStatus& status, const KanataChecksContext& context);
KanataCheckRow driverDaemonRow(const KanataStatus& status);
KanataCheckRow configRow(const KanataStatus& status, const KanataChecksContext& context);
KanataCheckRow serviceRow(const KanataStatus& status, const KanataChecksContext& context);
// Every check but the live one, in checklist order.
QList<KanataCheckRow> allRows(const KanataStatus& status, const KanataChecksContext& context);
// What one list shows: the live row alone, the rows that need attention, or the ones that are fine or pending.
QList<KanataCheckRow> rows(const KanataStatus& status, Phase phase, const KanataChecksContext& context);
bool isIssue(KeyboardCheck check);

QString serviceDetail(const std::optional<KanataLaunchState>& state);
QString installBlockedNote(const KanataStatus& status, const KanataChecksContext& context);

} // namespace KanataChecks
