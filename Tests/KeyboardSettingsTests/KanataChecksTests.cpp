/*
 * Checks how KanataChecks turns a KanataStatus into the rows of the keyboard settings: their
 * state, title, detail text and buttons. Each test starts from working(), changes the few fields
 * its case is about and compares the rows, so a difference can be traced to those fields.
 * context() supplies what does not belong to the status, such as the user, known paths and the
 * callbacks that answer questions about files. Several tests keep changing one status step by
 * step, so the order of their lines matters.
 */
#include "Halden/Settings/Keyboard/KanataChecks.h"

#include <gtest/gtest.h>

namespace {

using Action = KanataCheckButton::Action;

// A machine where everything works: the service runs the protected copy of the bundled kanata as user1.
KanataStatus working() {
    KanataStatus s;
    s.binary = "/opt/quorlin/kanata";
    s.version = "1.13.0";
    s.sourceBinary = "/opt/quorlin/kanata";
    s.sourceVersion = "1.13.0";
    s.sourceCompatibility = KanataCompatibility::of(KanataCompatibility::Kind::compatible);
    s.sourceRequiredDriver = "uinput";
    s.driverVersion = "uinput";
    s.requiredDriver = "uinput";
    s.compatibility = KanataCompatibility::of(KanataCompatibility::Kind::compatible);
    s.driverDaemonRunning = true;
    // The service runs the protected copy, whose path differs from binary and sourceBinary. Its
    // layout path equals configFile, and its port is the 7878 that the messages below quote.
    s.service = KanataService::Definition{"/usr/local/libexec/quorlin/kanata", "/home/user1/.config/kanata/kanata.kbd", 7878};
    // Running under process 42 with no exit status. Tests for a stopped service replace this
    // value, and those for an unloaded one reset it.
    s.launchState = KanataLaunchState{"running", 42, std::nullopt};
    s.configFile = "/home/user1/.config/kanata/kanata.kbd";
    s.configExists = true;
    s.layer = "typing-mode";
    s.serviceOwner = "user1";
    return s;
}

// The user and home match the owner and paths in working(), so a path in the home folder is
// shortened with a tilde and the service counts as the user's own. With busy set, buttons that
// start an action are expected to be disabled.
KanataChecksContext context(bool busy = false) {
    KanataChecksContext c;
    c.busy = busy;
    c.home = "/home/user1";
    c.userName = "user1";
    c.bundledBinary = "/opt/quorlin/kanata";
    c.protectedBinary = "/usr/local/libexec/quorlin/kanata";
    c.logFile = "/var/log/quorlin/kanata.log";
    // Any path containing the word deleted counts as missing, so a case can simulate a removed
    // program by its path alone, without touching the disk.
    c.isExecutable = [](const QString& path) { return !path.contains("deleted"); };
    c.exists = [](const QString&) { return true; };
    return c;
}

QStringList titles(const QList<KanataCheckRow>& rows) {
    QStringList list;
    for (const auto& row : rows) list.append(row.title);
    return list;
}

} // namespace

TEST(KanataChecks, AWorkingMachineHasNoIssuesAndListsEveryCheckUnderDetails) {
    const KanataStatus s = working();
    const auto summary = KanataChecks::rows(s, KanataChecks::Phase::summary, context());
    ASSERT_EQ(summary.size(), 1);
    // The whole row is compared, including button order, arguments and tooltip, so a new button or
    // changed text in the summary must be reflected here.
    EXPECT_EQ(summary[0], (KanataCheckRow{KeyboardCheck::passed, "Remapping Active", "Layer Typing Mode",
                                          {{"Open Log", Action::openLog, false, "/var/log/quorlin/kanata.log"},
                                           {"Reload Keyboard", Action::reloadKeyboard, false, {}, false, false,
                                            KanataChecks::reloadTooltip}}}));
    // With nothing wrong the issues phase is empty, and the checks appear under the passed phase
    // instead, in the order listed below.
    EXPECT_TRUE(KanataChecks::rows(s, KanataChecks::Phase::issues, context()).isEmpty());
    const auto passed = KanataChecks::rows(s, KanataChecks::Phase::passed, context());
    EXPECT_EQ(titles(passed), (QStringList{"Kanata Installed", "Virtual Keyboard Driver", "Driver Daemon", "Config File",
                                           "Background Service"}));
    EXPECT_EQ(passed.last().detail,
              "Running \u00B7 restarts automatically after a crash \u00B7 Runs user1's config for every account on this computer");
    // The plain Uninstall button comes ahead of Restart. Tests of the service row therefore look
    // at the last button to find the main action.
    EXPECT_EQ(passed.last().buttons[0].title, "Uninstall");
    EXPECT_TRUE(passed.last().buttons[0].isPlain);
    EXPECT_EQ(passed.last().buttons[1].title, "Restart");
    EXPECT_EQ(passed[3].buttons[0], (KanataCheckButton{"Open Folder", Action::openFolder, false, "/home/user1/.config/kanata"}));

    // Busy: every button greys out.
    for (const auto& row : KanataChecks::allRows(s, context(true)))
        for (const auto& b : row.buttons) EXPECT_TRUE(b.disabled || b.isLink) << b.title.toStdString();
}

TEST(KanataChecks, LiveRow) {
    // layer, diagnosis and launch replace the matching fields of working(), so a null value
    // removes what the working machine had there.
    struct Case {
        const char* name;
        std::optional<QString> layer;
        std::optional<KanataDiagnosis> diagnosis;
        std::optional<KanataLaunchState> launch;
        KeyboardCheck check;
        QString title, detail;
    };
    const auto busy = KanataDiagnosis::of(KanataDiagnosis::Kind::keyboardBusy);
    // The first two cases both report a layer and differ only in the diagnosis: an invalid config
    // still leaves the keyboard remapped, while a busy keyboard does not, although a layer is
    // reported. The last two report no layer, and the launch state decides between a kanata that
    // isn't running and one that doesn't answer.
    const Case cases[] = {
        {"config invalid still remaps", QString("base"), KanataDiagnosis::configInvalid(QString("x")), std::nullopt,
         KeyboardCheck::passed, "Remapping Active", "Layer Base"},
        {"busy keyboard", QString("base"), busy, std::nullopt, KeyboardCheck::failed, "Not Remapping", busy.explanation()},
        {"nothing runs", std::nullopt, std::nullopt, std::nullopt, KeyboardCheck::failed, "Not Remapping", "Kanata isn't running."},
        {"runs but silent", std::nullopt, std::nullopt, KanataLaunchState{"running", 7, std::nullopt}, KeyboardCheck::failed,
         "Not Remapping", "Kanata is running but not answering on port 7878."},
    };
    for (const Case& c : cases) {
        KanataStatus s = working();
        s.layer = c.layer;
        s.diagnosis = c.diagnosis;
        s.launchState = c.launch;
        const auto row = KanataChecks::liveRow(s, context());
        EXPECT_EQ(row.check, c.check) << c.name;
        EXPECT_EQ(row.title, c.title) << c.name;
        EXPECT_EQ(row.detail, c.detail) << c.name;
    }
    // Without a kanata program the row names that, as the set-up and Reload Keyboard do.
    KanataStatus missing = working();
    // Both the program in use and the source program have to go, as the row accepts either one as
    // installed.
    missing.binary.reset();
    missing.sourceBinary.reset();
    missing.layer.reset();
    EXPECT_EQ(KanataChecks::liveRow(missing, context()).detail, "Kanata isn't installed.");
}

TEST(KanataChecks, KanataDriverAndConfigRows) {
    KanataStatus s = working();
    // The source program is preferred: its missing version is shown as unknown, even though
    // version still holds 1.13.0.
    s.sourceVersion.reset();
    EXPECT_EQ(KanataChecks::kanataRow(s, context()).detail, "Unknown version \u00B7 /opt/quorlin/kanata");
    // Without a source program the row falls back to binary and version, giving 1.13.0 and a path
    // shortened to the home folder.
    s.sourceBinary.reset();
    s.binary = "/home/user1/bin/kanata";
    EXPECT_EQ(KanataChecks::kanataRow(s, context()).detail, "1.13.0 \u00B7 ~/bin/kanata");
    s.binary.reset();
    EXPECT_EQ(KanataChecks::kanataRow(s, context()),
              (KanataCheckRow{KeyboardCheck::failed, "Kanata Installed", "Not found. Put a kanata program on PATH.", {}}));
    // The status still has no program from the step above. With none there is nothing to match a
    // driver against, so the check is unknown and not failed.
    EXPECT_EQ(KanataChecks::driverRow(s, context()).check, KeyboardCheck::unknown);

    // Starts over from a working machine; the driver steps that follow build on each other.
    s = working();
    s.compatibility = KanataCompatibility::of(KanataCompatibility::Kind::incompatible);
    s.driverVersion.reset();
    s.version.reset();
    auto driver = KanataChecks::driverRow(s, context());
    EXPECT_EQ(driver.detail, "Not installed \u00B7 Kanata  needs uinput");
    EXPECT_EQ(driver.buttons, (QList<KanataCheckButton>{{"Set Up uinput", Action::installDriver, false}}));
    // Any requirement other than uinput cannot be met by the set-up button, so this one gets a
    // guide link in its place. The context is busy to show that a link is exempt from the
    // disabling.
    s.requiredDriver = "8.x";
    driver = KanataChecks::driverRow(s, context(true));
    EXPECT_EQ(driver.buttons[0].title, "Setup Guide");
    EXPECT_TRUE(driver.buttons[0].isLink);
    EXPECT_FALSE(driver.buttons[0].disabled) << "links stay usable while busy";
    s.requiredDriver.reset();
    EXPECT_EQ(KanataChecks::driverRow(s, context()).detail, "Not installed \u00B7 no verified driver for Kanata ");
    // A warning outranks the missing driver here: driverVersion is still empty, yet the row warns
    // instead of failing.
    s.compatibility = {KanataCompatibility::Kind::warning, "the device belongs to another group"};
    EXPECT_EQ(KanataChecks::driverRow(s, context()).check, KeyboardCheck::warning);
    s.driverVersion = "uinput";
    // The driver is present again and only its daemon is down, which has its own text. Once the
    // driver is removed as well, the daemon's state can no longer be judged and becomes unknown.
    s.driverDaemonRunning = false;
    EXPECT_EQ(KanataChecks::driverDaemonRow(s).detail, "Not running. Approve the driver, then install or restart the background service.");
    s.driverVersion.reset();
    EXPECT_EQ(KanataChecks::driverDaemonRow(s).check, KeyboardCheck::unknown);

    s = working();
    s.configExists = false;
    // The missing layout is named by its shortened path, and the first button offers to create a
    // starter layout.
    const auto config = KanataChecks::configRow(s, context());
    EXPECT_EQ(config.detail, "~/.config/kanata/kanata.kbd not found");
    EXPECT_EQ(config.buttons[0].action, Action::createStarterConfig);
}

TEST(KanataChecks, BackgroundServiceFirstMatchWins) {
    // arrange changes a working status, and button names the last button of the row. disabled
    // defaults to false, so only the case whose button must be greyed out sets it.
    struct Case {
        const char* name;
        std::function<void(KanataStatus&)> arrange;
        KeyboardCheck check;
        QString detail;
        QString button;
        bool disabled = false;
    };
    // Expected at the end of the detail whenever no service is installed, with or without a stray
    // process.
    const QString everyone = " The service runs your config for every account on this computer.";
    // Where several conditions hold, the expected text shows which one wins. With version 1.10.0
    // against a source of 1.13.0 the row names both numbers; with equal versions and a differing
    // copy it speaks of a different build. Another owner comes before a stray process, and a
    // missing service before a missing layout, which only disables Install.
    const Case cases[] = {
        {"no service", [](KanataStatus& s) { s.service.reset(); }, KeyboardCheck::warning,
         "Not installed. Kanata won't start at login or restart after it exits." + everyone, "Install"},
        {"no service, no layout", [](KanataStatus& s) { s.service.reset(); s.configExists = false; }, KeyboardCheck::warning,
         "Not installed. Kanata won't start at login or restart after it exits." + everyone, "Install", true},
        {"stray without service", [](KanataStatus& s) { s.service.reset(); s.strayProcessIDs = {9}; }, KeyboardCheck::warning,
         "Kanata is running without supervision. It won't come back after it exits." + everyone, "Replace with Service"},
        {"program deleted", [](KanataStatus& s) { s.service->binary = "/usr/local/libexec/quorlin/deleted"; }, KeyboardCheck::failed,
         "Points to /usr/local/libexec/quorlin/deleted, which is missing", "Reinstall"},
        {"user folder", [](KanataStatus& s) { s.service->binary = "/home/user1/bin/kanata"; }, KeyboardCheck::warning,
         "Runs Kanata from ~/bin/kanata, which apps running as you can replace. Update the service to run a protected copy.",
         "Update Service"},
        {"older version", [](KanataStatus& s) { s.version = "1.10.0"; s.serviceCopyMatchesSource = false; }, KeyboardCheck::warning,
         "The service runs Kanata 1.10.0, but the one Quorlin includes is 1.13.0. Update it to switch.", "Update Service"},
        {"other build", [](KanataStatus& s) { s.serviceCopyMatchesSource = false; }, KeyboardCheck::warning,
         "The service runs a different build of Kanata 1.13.0 than the one Quorlin includes. Update it to switch to that build.",
         "Update Service"},
        {"other owner beats stray", [](KanataStatus& s) { s.serviceOwner = "user2"; s.strayProcessIDs = {9}; }, KeyboardCheck::warning,
         "Set up by user2, so it runs their config and only they can use Reload Keyboard. The service runs one account's config "
         "for everyone on this computer.",
         "Use My Config"},
        {"stray beside service", [](KanataStatus& s) { s.strayProcessIDs = {9}; }, KeyboardCheck::warning,
         "Another Kanata is running outside the service", "Replace with Service"},
        {"not loaded", [](KanataStatus& s) { s.launchState.reset(); s.serviceOwner.reset(); }, KeyboardCheck::warning,
         "Installed but not loaded", "Start"},
        {"normal quit", [](KanataStatus& s) { s.launchState = KanataLaunchState{"dead", std::nullopt, QString(":0")}; s.serviceOwner.reset(); },
         KeyboardCheck::warning, "Stopped \u00B7 Kanata quit normally, for example through its emergency exit", "Start"},
        {"failed quit", [](KanataStatus& s) { s.launchState = KanataLaunchState{"dead", std::nullopt, QString("1: Operation not permitted")}; s.serviceOwner.reset(); },
         KeyboardCheck::warning, "Stopped \u00B7 last exit 1: Operation not permitted", "Start"},
        {"empty exit", [](KanataStatus& s) { s.launchState = KanataLaunchState{"dead", std::nullopt, QString("")}; s.serviceOwner.reset(); },
         KeyboardCheck::warning, "Stopped \u00B7 last exit ", "Start"},
    };
    for (const Case& c : cases) {
        KanataStatus s = working();
        c.arrange(s);
        const KanataCheckRow row = KanataChecks::serviceRow(s, context());
        EXPECT_EQ(row.check, c.check) << c.name;
        EXPECT_EQ(row.detail, c.detail) << c.name;
        // Fatal on purpose: last() on an empty list would be undefined, so the button checks run
        // only when there is a button.
        ASSERT_FALSE(row.buttons.isEmpty()) << c.name;
        EXPECT_EQ(row.buttons.last().title, c.button) << c.name;
        EXPECT_EQ(row.buttons.last().disabled, c.disabled) << c.name;
    }
    // A stopped service starts through Reload Keyboard, an unloaded one through the privileged restart.
    KanataStatus stopped = working();
    // A dead launch state without an exit status is still a loaded service, whereas no launch
    // state at all means it is not loaded. Both cases offer a last button, but the action behind
    // it differs.
    stopped.launchState = KanataLaunchState{"dead", std::nullopt, std::nullopt};
    EXPECT_EQ(KanataChecks::serviceRow(stopped, context()).buttons.last().action, Action::reloadKeyboard);
    stopped.launchState.reset();
    EXPECT_EQ(KanataChecks::serviceRow(stopped, context()).buttons.last().action, Action::restartService);
}

TEST(KanataChecks, CompetingServicesAndThePortAreIssuesInOrder) {
    KanataStatus s = working();
    // Without a service the Background Service row becomes an issue too, and the port shown falls
    // back to 7878.
    s.service.reset();
    // One system-wide unit and one from the user's own folder, told apart by the last flag. Each
    // gets a row of its own under the same title, in the order of this list.
    s.competingJobs = {{"kanata.service", "/etc/systemd/system/kanata.service", false},
                       {"kanata-user.service", "/home/user1/.config/systemd/user/kanata-user.service", true}};
    s.portListener = "python3 (pid 12)";
    // The stray process has the same number, 12, as the listener on the port. The port row goes by
    // the listener's name and still asks the user to quit that program.
    s.strayProcessIDs = {12};
    s.layer.reset();
    const auto issues = KanataChecks::rows(s, KanataChecks::Phase::issues, context());
    EXPECT_EQ(titles(issues), (QStringList{"Another Kanata Service", "Another Kanata Service", "Port 7878", "Background Service"}));
    EXPECT_TRUE(issues[0].detail.startsWith("kanata.service also runs Kanata and restarts it"));
    // The button carries the stop command of its own job, taken from the second entry, so rows and
    // jobs must stay in step.
    EXPECT_EQ(issues[1].buttons[0].argument, s.competingJobs[1].stopCommand());
    EXPECT_EQ(issues[2].detail, "In use by python3 (pid 12). Kanata needs this port to start. Quit that app, then choose Reload Keyboard.");
    EXPECT_EQ(s.notRunningReason(), "Kanata is running but not answering on port 7878.");
    // With no stray process and no launch state, nothing suggests that kanata is running. The
    // reason changes accordingly, even though a service with another port is installed.
    s.strayProcessIDs.clear();
    s.service = KanataService::Definition{"/x", "/y", 7000};
    s.launchState.reset();
    EXPECT_EQ(s.notRunningReason(), "Kanata isn't running.");
}
