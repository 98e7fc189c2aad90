/*
 * Checks how text from Kanata and systemctl is turned into diagnoses, summaries, versions and
 * launch states, and how these are explained to the user. The tests pass strings in and compare
 * the results, so neither program has to be installed. The log cases depend on line order: a later
 * line can replace an earlier finding or clear it. Several tests are tables whose row name is
 * printed on failure, so a new rule can be covered by a new row.
 */
#include "HaldenCore/Keyboard/KanataService.h"
#include "HaldenCore/Keyboard/KanataStatus.h"

#include <gtest/gtest.h>

using Kind = KanataDiagnosis::Kind;

namespace {

QString lines(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list.append(QString::fromUtf8(item));
    return list.join('\n');
}

// Gives the lines "filler 0" to "filler count-1" without a final line feed, so callers add their
// own. It moves a help line out of the range that is searched.
QString padding(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list.append(QString("filler %1").arg(i));
    return list.join('\n');
}

} // namespace

TEST(KanataDiagnose, LogRules) {
    struct Case {
        const char* name;
        QString log;
        std::optional<KanataDiagnosis> expected;
    };
    // A grabbed keyboard or a successful reload clears what was found before, while a problem
    // logged afterwards stands. An include failure is kept over the configuration error that
    // follows it, because it is the cause. A new start or a failed live reload begins afresh, and
    // then the configuration error counts. A help line is no longer used when 30 other lines
    // separate it from its error. Upper and lower case make no difference in the matched phrases.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"unrelated", "hello\nworld", std::nullopt},
        {"permission then grabbed", lines({"needs input monitoring permission", "keyboard grabbed, entering event processing loop"}), std::nullopt},
        {"grabbed then permission", lines({"keyboard grabbed, entering event processing loop", "Input Monitoring Permission missing"}),
         KanataDiagnosis::of(Kind::inputMonitoringDenied)},
        {"accessibility", "no accessibility permission", KanataDiagnosis::of(Kind::accessibilityDenied)},
        {"config with help", lines({"[ERROR] Error in configuration", "x", "help: unknown key nope"}),
         KanataDiagnosis::configInvalid(QString("unknown key nope"))},
        {"help too far", QString("[ERROR] Error in configuration\n") + padding(30) + "\nhelp: unknown key nope",
         KanataDiagnosis::configInvalid()},
        {"include then config", lines({"failed to include file x", "error in configuration"}), KanataDiagnosis::of(Kind::configUnreadable)},
        {"starting clears include", lines({"failed to include file x", "kanata v1.10.0 starting", "error in configuration"}),
         KanataDiagnosis::configInvalid()},
        {"live reload failed clears include", lines({"failed to resolve relative path", "live reload failed: error in configuration", "failed to parse"}),
         KanataDiagnosis::configInvalid()},
        {"coloured port", "\x1b[31maddress already in use\x1b[0m", KanataDiagnosis::portInUse(7878)},
        {"uinput open", "Error: failed to open the output uinput device: Permission denied",
         KanataDiagnosis::of(Kind::outputBackendUnavailable)},
        {"exclusive", "could not get exclusive access", KanataDiagnosis::of(Kind::keyboardBusy)},
        {"reload success clears", lines({"address already in use", "live reload successful"}), std::nullopt},
        {"last deciding wins", lines({"exclusive access", "address already in use"}), KanataDiagnosis::portInUse(7878)},
    };
    // No port is passed, so the port rows expect the default, 7878; the next test passes its own.
    for (const Case& c : cases) EXPECT_EQ(KanataStatus::diagnose(c.log), c.expected) << c.name;
}

TEST(KanataDiagnose, PortInUseNamesThePortTheServiceUses) {
    const auto diagnosis = KanataStatus::diagnose("tcp server starts failed: address already in use", 9001);
    ASSERT_TRUE(diagnosis);
    EXPECT_EQ(diagnosis->explanation(), "Port 9001 is in use by another app, so Kanata can't start.");
    EXPECT_EQ(KanataDiagnosis::portInUse(7878).explanation(), "Port 7878 is in use by another app, so Kanata can't start.");
}

TEST(KanataDiagnose, Explanations) {
    // The program's path is named in the permission text, where the user needs it to know what to
    // allow. Without a path that part is left out, and the configuration text doesn't mention a
    // path even when given one.
    EXPECT_EQ(KanataDiagnosis::of(Kind::accessibilityDenied).explanation(QString("/usr/local/bin/kanata")),
              "Kanata needs Accessibility permission for /usr/local/bin/kanata.");
    EXPECT_EQ(KanataDiagnosis::of(Kind::inputMonitoringDenied).explanation(), "Kanata needs Input Monitoring permission.");
    EXPECT_EQ(KanataDiagnosis::configInvalid(QString("bad")).explanation(QString("/k")), "Kanata couldn't load the config: bad");
    EXPECT_EQ(KanataDiagnosis::configInvalid().explanation(), "Kanata couldn't load the config.");
    EXPECT_EQ(KanataDiagnosis::of(Kind::outputBackendUnavailable).explanation(),
              "Kanata can't open /dev/uinput. Choose Set Up Keyboard to allow it.");
    EXPECT_EQ(KanataDiagnosis::of(Kind::keyboardBusy).explanation(),
              "Another app holds the keyboard, or the system refused access to it.");
    EXPECT_EQ(KanataDiagnosis::of(Kind::configUnreadable).explanation(), "Kanata can't read the config or a file it includes.");
    EXPECT_TRUE(KanataDiagnosis::of(Kind::accessibilityDenied).isPermission());
    EXPECT_FALSE(KanataDiagnosis::of(Kind::keyboardBusy).isPermission());
}

TEST(KanataDiagnose, CheckSummary) {
    const QString longLine = QString(300, 'e');
    struct Case {
        const char* name;
        QString output;
        QString expected;
    };
    // Pins the order of choice: a help line near the top, then the text after the last [ERROR],
    // then the last non-blank line. In the second row 34 filler lines put the help line at 35, too
    // far down, so "last one" wins. The limit of 240 counts visible characters: 239 letters plus
    // an e with two accents make 240, so the accents stay and the x is cut.
    const Case cases[] = {
        {"help line", "[ERROR] x\n  help: unknown key nope  \n", "unknown key nope"},
        {"help beyond 30 lines uses last ERROR", padding(34) + "\nhelp: late\n[ERROR] first\nz [ERROR] a [ERROR]  last one \n", "last one"},
        {"last non-blank", "one\n two \n\n", "two"},
        {"only blank", "\n  \n\n", ""},
        {"cut to 240", longLine, QString(240, 'e')},
        {"combining marks count once", QString(239, 'a') + "e\u0301\u0301x", QString(239, 'a') + "e\u0301\u0301"},
        {"colours removed", "\x1b[31m[ERROR]\x1b[0m bad key", "bad key"},
    };
    for (const Case& c : cases) EXPECT_EQ(KanataStatus::checkSummary(c.output), c.expected) << c.name;
}

TEST(KanataDiagnose, VersionsAndCompatibility) {
    using CK = KanataCompatibility::Kind;
    // Text after the patch number is ignored, but the first two parts must be plain numbers:
    // "1.12rc1" is refused and not read as 1.12, and a leading "v" is refused too.
    EXPECT_EQ(KanataStatus::majorMinor(QString("1.10.0-prerelease-1")), std::make_optional(std::pair{1, 10}));
    EXPECT_EQ(KanataStatus::majorMinor(QString("2.0")), std::make_optional(std::pair{2, 0}));
    for (const char* bad : {"1", "v1.2.3", "1.12rc1"}) EXPECT_FALSE(KanataStatus::majorMinor(QString(bad))) << bad;
    EXPECT_FALSE(KanataStatus::majorMinor(std::nullopt));

    EXPECT_EQ(KanataStatus::compatibilityOf(QString("1.7.0"), QString("uinput"), true).kind, CK::compatible);
    EXPECT_EQ(KanataStatus::compatibilityOf(QString("1.7.0"), QString("uinput"), false).kind, CK::incompatible);
    // A missing driver makes the device incompatible, while a missing version in the next line
    // leaves the answer open as unknown. The two must stay apart because they mean different
    // things: a known problem and a lack of knowledge.
    EXPECT_EQ(KanataStatus::compatibilityOf(QString("1.7.0"), std::nullopt, true).kind, CK::incompatible);
    EXPECT_EQ(KanataStatus::compatibilityOf(std::nullopt, QString("uinput"), true).kind, CK::unknown);
    EXPECT_EQ(KanataDriver::required(QString("1.7.0")), QString("uinput"));
    EXPECT_EQ(KanataStatus::parseVersion("kanata 1.10.0-prerelease-1\n"), QString("1.10.0-prerelease-1"));
    // Two numbers are not enough for a version here, although majorMinor accepts "2.0".
    EXPECT_FALSE(KanataStatus::parseVersion("kanata 1.10"));
}

TEST(KanataLaunchStateParse, SystemctlShowOutput) {
    struct Case {
        const char* name;
        QString output;
        std::optional<KanataLaunchState> expected;
    };
    // A MainPID of 0 means that no process runs, so it becomes an empty value. In the first row
    // ExecMainCode is 0, as nothing has exited yet, so the status 0 beside it is not reported as
    // an exit; in the second the code is 1 and "78" is kept. A unit that wasn't found, or output
    // without a SubState, gives no state. A number too large for a process id drops the id but
    // keeps the state.
    const Case cases[] = {
        {"running", "LoadState=loaded\nSubState=running\nMainPID=512\nExecMainCode=0\nExecMainStatus=0\n",
         KanataLaunchState{"running", 512, std::nullopt}},
        {"exited and restarting", "LoadState=loaded\nSubState=auto-restart\nMainPID=0\nExecMainCode=1\nExecMainStatus=78\n",
         KanataLaunchState{"auto-restart", std::nullopt, QString("78")}},
        {"first key wins", "SubState=running\nSubState=dead\nMainPID=7\nMainPID=9\n", KanataLaunchState{"running", 7, std::nullopt}},
        {"not found", "LoadState=not-found\nSubState=dead\nMainPID=0\n", std::nullopt},
        {"no sub-state", "LoadState=loaded\nMainPID=3\n", std::nullopt},
        {"pid out of range", "SubState=running\nMainPID=99999999999\n", KanataLaunchState{"running", std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(KanataService::parseLaunchState(c.output), c.expected) << c.name;
}
