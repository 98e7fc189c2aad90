#include "HaldenCore/Keyboard/KanataService.h"
#include "KeyboardTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The given line goes under [Service] with another setting after it, so a reader that runs past
// the end of the line would pick up Restart as well.
QString unitWith(const QString& execStart) {
    return "[Unit]\nDescription=x\n\n[Service]\n" + execStart + "\nRestart=always\n";
}

// Asks the system for the account name, because the install request refuses a user that does not
// exist.
QString currentUser() {
    QProcess id;
    id.start("id", {"-un"});
    id.waitForFinished();
    return QString::fromUtf8(id.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(KanataServiceDefinition, ReadsExecStart) {
    using D = KanataService::Definition;
    struct Case {
        const char* name;
        QString unit;
        std::optional<D> expected;
    };
    // The config path is required: without --cfg, or with nothing after it, there is no
    // definition. The port is optional, and a missing, non-numeric or out-of-range value such as
    // 65536 gives 7878. Unit file syntax has to be undone on the way: a leading dash before the
    // binary, quotes, backslash escapes, doubled percent and dollar signs, and a line continued
    // with a backslash.
    const Case cases[] = {
        {"plain", unitWith("ExecStart=/k --cfg /c.kbd --port 9000"), D{"/k", "/c.kbd", 9000}},
        {"no port", unitWith("ExecStart=/k --cfg /c.kbd"), D{"/k", "/c.kbd", 7878}},
        {"port not a number", unitWith("ExecStart=/k --cfg /c --port x"), D{"/k", "/c", 7878}},
        {"port too large", unitWith("ExecStart=/k --cfg /c --port 65536"), D{"/k", "/c", 7878}},
        {"port last", unitWith("ExecStart=/k --cfg /c --port"), D{"/k", "/c", 7878}},
        {"cfg last", unitWith("ExecStart=/k --port 1 --cfg"), std::nullopt},
        {"no cfg", unitWith("ExecStart=/k"), std::nullopt},
        {"no ExecStart", unitWith("ExecStop=/k --cfg /c"), std::nullopt},
        {"outside Service", "[Unit]\nExecStart=/k --cfg /c\n", std::nullopt},
        {"quoted and escaped",
         unitWith(R"(ExecStart=-"/opt/my kanata" --cfg "/home/a b/\"q\" \\ 100%% $$HOME.kbd" --port '7879')"),
         D{"/opt/my kanata", R"(/home/a b/"q" \ 100% $HOME.kbd)", 7879}},
        {"continuation line", "[Service]\nExecStart=/k \\\n  --cfg /c.kbd\n", D{"/k", "/c.kbd", 7878}},
        {"C escapes", unitWith(R"(ExecStart=/k --cfg "/a\x41\tb\u00e9")"), D{"/k", QString("/aA\tb\u00e9"), 7878}},
    };
    for (const Case& c : cases) EXPECT_EQ(KanataService::definition(c.unit), c.expected) << c.name;
}

TEST(KanataServiceDefinition, InstalledDefinitionReadsTheUnitFile) {
    QTemporaryDir dir;
    KanataService::Locations locations;
    locations.unitFile = dir.filePath("quorlin-kanata.service");
    // A unit file that does not exist gives no definition, which is checked before the file is
    // written.
    EXPECT_FALSE(KanataService::installedDefinition(locations));
    writeFileBytes(locations.unitFile, unitWith("ExecStart=/k --cfg /c").toUtf8());
    EXPECT_EQ(KanataService::installedDefinition(locations), (KanataService::Definition{"/k", "/c", 7878}));
}

TEST(KanataCompetingJobs, EnabledUnitsRunningKanata) {
    QTemporaryDir dir;
    const QString system = dir.filePath("system"), user = dir.filePath("user");
    auto unit = [](const QString& folder, const QString& name, const QString& execStart) {
        writeFileBytes(folder + "/" + name, unitWith(execStart).toUtf8());
    };
    // Enabling is represented by a link in a wants folder. The link points to /dev/null, so the
    // unit's contents have to be found by name in the unit folder and not through the link.
    auto enable = [](const QString& root, const QString& name) {
        QDir().mkpath(root + "/multi-user.target.wants");
        QFile::link("/dev/null", root + "/multi-user.target.wants/" + name);
    };
    unit(system, "kanata.service", "ExecStart=/usr/bin/kanata --cfg /c");
    enable(system, "kanata.service");
    // Runs kanata but has no link in a wants folder, so it must not be reported.
    unit(system, "kanata-disabled.service", "ExecStart=/usr/bin/kanata --cfg /c");
    unit(system, "other.service", "ExecStart=/usr/bin/sshd");
    enable(system, "other.service");
    // Quorlin's own unit is enabled and runs kanata too, but it is not a competitor and has to be
    // left out.
    unit(system, "quorlin-kanata.service", "ExecStart=/usr/local/libexec/quorlin/kanata --cfg /c");
    enable(system, "quorlin-kanata.service");
    unit(system, "kanata@.service", "ExecStart=/usr/bin/kanata-cmd --cfg /etc/kanata/%i.kbd");
    enable(system, "kanata@laptop.service");
    unit(system, "upper.SERVICE", "ExecStart=/usr/bin/kanata");
    enable(system, "upper.SERVICE");
    unit(user, "my remap.service", "ExecStart=/home/u/.cargo/bin/kanata -c /x");
    QDir().mkpath(user + "/default.target.wants");
    // Here the link leads to the unit itself, sits under another target and has a space in its
    // name; the job must be found all the same.
    QFile::link(user + "/my remap.service", user + "/default.target.wants/my remap.service");

    // The system folder is given twice, yet its jobs may appear only once in the result. The last
    // value marks user units and is carried over into each job.
    const QList<KanataService::UnitFolder> folders{{system, {system}, false}, {user, {user}, true}, {system, {system}, false}};
    const QList<KanataCompetingJob> jobs = KanataService::competingJobs(folders);
    const QList<KanataCompetingJob> expected{
        {"kanata.service", system + "/kanata.service", false},
        {"kanata@laptop.service", system + "/kanata@.service", false},
        {"my remap.service", user + "/my remap.service", true},
    };
    EXPECT_EQ(jobs, expected);
}

TEST(KanataCompetingJobs, StopCommands) {
    // System units need sudo; user units are addressed with --user and without it.
    EXPECT_EQ((KanataCompetingJob{"kanata.service", "/etc/systemd/system/kanata.service", false}).stopCommand(),
              "sudo systemctl disable --now kanata.service");
    EXPECT_EQ((KanataCompetingJob{"kanata.service", "/home/u/.config/systemd/user/kanata.service", true}).stopCommand(),
              "systemctl --user disable --now kanata.service");
    // The command is meant for a shell, so a name with a space or an apostrophe is quoted. The
    // apostrophe closes the quoted part, is added escaped, and opens a new one.
    EXPECT_EQ((KanataCompetingJob{"it's mine.service", "/x", true}).stopCommand(),
              "systemctl --user disable --now 'it'\\''s mine.service'");
}

TEST(KanataServiceRestart, RequestWritesTheTimeOnlyIntoAnExistingFile) {
    QTemporaryDir dir;
    KanataService::Locations locations;
    locations.supportDirectory = dir.path();
    // The request file must already be there: a request without it fails and must not create it.
    EXPECT_FALSE(KanataService::canRequestRestart(locations));
    EXPECT_FALSE(KanataService::requestRestart(locations));
    EXPECT_FALSE(QFileInfo::exists(locations.restartRequest()));

    // The old contents are longer than a time stamp. If the write left their tail in place, the
    // number would no longer parse below.
    writeFileBytes(locations.restartRequest(), "old contents that are longer\n");
    EXPECT_TRUE(KanataService::canRequestRestart(locations));
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    ASSERT_TRUE(KanataService::requestRestart(locations));
    const QByteArray written = readFileBytes(locations.restartRequest());
    ASSERT_TRUE(written.endsWith('\n'));
    bool ok = false;
    const double stamp = written.trimmed().toDouble(&ok);
    EXPECT_TRUE(ok);
    // The stamp is in seconds since the epoch, so the clock reading in milliseconds is divided by
    // 1000 first. The window is loose on both sides, so a slow run does not fail.
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, before + 60);
}

TEST(KanataServiceScript, ArgumentsForPkexec) {
    const QString user = currentUser();
    EXPECT_EQ(KanataService::installArguments("/k", "/c"), (QStringList{"install", "/k", "/c", "7878", user}));
    // Several requests travel in one pkexec call, separated by an argument holding just a
    // semicolon, so the user is asked for permission once and not once per request.
    EXPECT_EQ(KanataService::pkexecArguments("/s.sh", {{"install-driver"}, {"install", "/k", "/c", "7878", "u"}}),
              (QStringList{"--disable-internal-agent", "/bin/bash", "/s.sh", "install-driver", ";", "install", "/k", "/c",
                           "7878", "u"}));
}

// The real script run through a fake pkexec under a temporary root, with recording fakes of the system tools.
class KanataServiceScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedPath = qgetenv("PATH");
        bin = dir.filePath("bin");
        root = dir.filePath("root");
        QDir().mkpath(root);
        calls = dir.filePath("calls.txt");
        // Records its arguments one per line. With PKEXEC_STATUS set it prints a message and exits
        // with that status without running anything; otherwise it drops the first argument,
        // --disable-internal-agent, and runs the rest as the command.
        writeScript(bin + "/pkexec",
                    "printf '%s\\n' \"$@\" > '" + dir.filePath("pkexec-args.txt") + "'\n"
                    "[ -n \"$PKEXEC_STATUS\" ] && { echo 'Request dismissed'; exit \"$PKEXEC_STATUS\"; }\n"
                    "shift\nexec \"$@\"\n");
        // The fakes append to one shared file, so the order of calls across different tools can be
        // checked. A tool named in FAIL_TOOL is recorded first and then fails, so a failed call
        // shows up as well.
        for (const QString tool : {"systemctl", "modprobe", "udevadm", "groupadd"})
            writeScript(bin + "/" + tool, "echo \"$(basename \"$0\") $*\" >> '" + calls + "'\n"
                                          "[ \"$FAIL_TOOL\" = \"$(basename \"$0\")\" ] && exit 1\nexit 0\n");
        // The fakes come first on PATH and hide the system's tools of the same name, while the
        // rest of PATH stays available to the script.
        qputenv("PATH", (bin + ":" + savedPath).toUtf8());
        qputenv("QUORLIN_ROOT", root.toUtf8());
        kanata = writeScript(dir.filePath("kanata"), "exit 0\n");
    }
    // Environment variables belong to the whole process, so a value left behind would reach the
    // tests that run later.
    void TearDown() override {
        qputenv("PATH", savedPath);
        qunsetenv("QUORLIN_ROOT");
        qunsetenv("FAIL_TOOL");
        qunsetenv("PKEXEC_STATUS");
    }
    // Skipping empty parts drops the piece after the final line break, so each entry is one call
    // with its arguments.
    QStringList recordedCalls() const { return QString::fromUtf8(readFileBytes(calls)).split('\n', Qt::SkipEmptyParts); }
    QString unitFile() const { return root + "/etc/systemd/system/quorlin-kanata.service"; }

    QTemporaryDir dir;
    QByteArray savedPath;
    QString bin, root, calls, kanata;
};

TEST_F(KanataServiceScriptRun, InstallWritesAUnitWhoseCommandLineReadsBackExactly) {
    // The path gathers characters that have a meaning in a unit file or its quoting: a space, both
    // kinds of quotes, a backslash, a percent sign and a dollar sign. Each has to survive being
    // written by the script and read back.
    const QString config = R"(/home/a b/"quoted" \ 100% $HOME's.kbd)";
    ASSERT_TRUE(KanataService::install(kanata, config)) ;
    const auto definition = KanataService::definition(QString::fromUtf8(readFileBytes(unitFile())));
    ASSERT_TRUE(definition);
    // The unit names the path without the temporary root, although the script puts the file below
    // that root, as the check for the executable shows.
    EXPECT_EQ(definition->binary, "/usr/local/libexec/quorlin/kanata");
    EXPECT_EQ(definition->config, config);
    EXPECT_EQ(definition->port, 7878);

    const QString unit = QString::fromUtf8(readFileBytes(unitFile()));
    EXPECT_TRUE(unit.contains("User=" + currentUser() + "\n"));
    EXPECT_TRUE(unit.contains("SupplementaryGroups=input uinput\n"));
    EXPECT_TRUE(unit.contains("Restart=always\nRestartSec=2\n"));
    EXPECT_TRUE(unit.contains("StandardOutput=append:/var/log/quorlin/kanata.log\n"));
    EXPECT_TRUE(QFileInfo(root + "/usr/local/libexec/quorlin/kanata").isExecutable());
    EXPECT_TRUE(QFileInfo::exists(root + "/var/lib/quorlin/kanata/restart-request"));
    // The path unit watches the file that install creates. Changing that file is what triggers it,
    // which is why a restart request only has to write there.
    EXPECT_TRUE(readFileBytes(root + "/etc/systemd/system/quorlin-kanata-restart.path")
                    .contains("PathModified=/var/lib/quorlin/kanata/restart-request\n"));
    const QStringList systemctl = recordedCalls().filter("systemctl");
    // systemd has to reload its unit files before it can enable or restart units that were just
    // written, so the order matters as much as the calls.
    EXPECT_EQ(systemctl, (QStringList{"systemctl daemon-reload",
                                      "systemctl enable quorlin-kanata.service quorlin-kanata-restart.path",
                                      "systemctl restart quorlin-kanata.service",
                                      "systemctl restart quorlin-kanata-restart.path"}));
}

TEST_F(KanataServiceScriptRun, InstallRefusesUncheckedInput) {
    struct Case {
        const char* name;
        QStringList invocation;
        QString message;
    };
    const QString user = currentUser();
    // These go straight to the script, as install would fill in the port and user itself. The line
    // break in the second case would otherwise add a line of its own to the unit file.
    const Case cases[] = {
        {"relative config", {"install", kanata, "kanata.kbd", "7878", user}, "The config path must be absolute: kanata.kbd"},
        {"control character", {"install", kanata, "/a\nExecStartPre=/bin/evil", "7878", user}, "A path or name holds a control character."},
        {"missing kanata", {"install", dir.filePath("none"), "/c.kbd", "7878", user}, "Kanata was not found at " + dir.filePath("none") + "."},
        {"unknown user", {"install", kanata, "/c.kbd", "7878", "nosuchuser-q1"}, "There is no user named nosuchuser-q1."},
        {"bad port", {"install", kanata, "/c.kbd", "0", user}, "The port must be a number from 1 to 65535."},
        {"unknown verb", {"explode"}, "Unknown request: explode"},
    };
    for (const Case& c : cases) {
        const auto result = KanataService::runScript({c.invocation});
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), KanataServiceError::failed(c.message)) << c.name;
        // The input has to be refused before anything is written, so no case may leave a unit
        // behind.
        EXPECT_FALSE(QFileInfo::exists(unitFile())) << c.name;
    }
    EXPECT_TRUE(recordedCalls().filter("systemctl").isEmpty());
}

TEST_F(KanataServiceScriptRun, SetUpRunsTheDriverFirstAndStopsAtTheFirstFailure) {
    ASSERT_TRUE(KanataService::setUp(true, std::pair{kanata, QString("/c.kbd")}));
    EXPECT_EQ(readFileBytes(root + "/etc/udev/rules.d/99-quorlin-uinput.rules"),
              "KERNEL==\"uinput\", SUBSYSTEM==\"misc\", MODE=\"0660\", GROUP=\"uinput\", OPTIONS+=\"static_node=uinput\"\n");
    EXPECT_EQ(readFileBytes(root + "/etc/modules-load.d/quorlin-uinput.conf"), "uinput\n");
    const QStringList order = recordedCalls();
    // indexOf gives -1 for a call that was not made. Without the check that follows, a missing
    // modprobe would still compare as earlier than the reload.
    const qsizetype modprobe = order.indexOf("modprobe uinput");
    const qsizetype reload = order.indexOf("systemctl daemon-reload");
    ASSERT_GE(modprobe, 0);
    EXPECT_GT(reload, modprobe);
    EXPECT_TRUE(order.contains("udevadm control --reload-rules"));

    // Clears the traces of the first, successful run, so that the checks below see only what the
    // failing run leaves.
    QFile::remove(unitFile());
    QFile::remove(calls);
    qputenv("FAIL_TOOL", "modprobe");
    const auto failed = KanataService::setUp(true, std::pair{kanata, QString("/c.kbd")});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), KanataServiceError::failed("The uinput module could not be loaded."));
    // The driver step failed, so the install request behind it must not have started: no unit file
    // and no systemctl call.
    EXPECT_FALSE(QFileInfo::exists(unitFile()));
    EXPECT_TRUE(recordedCalls().filter("systemctl").isEmpty());
}

TEST_F(KanataServiceScriptRun, NothingAskedMeansNoPrompt) {
    ASSERT_TRUE(KanataService::setUp(false, std::nullopt));
    // The fake pkexec writes this file as soon as it is called, so its absence shows that no
    // prompt would have appeared.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pkexec-args.txt")));
}

TEST_F(KanataServiceScriptRun, DismissedPromptIsCancelledAndOtherFailuresShowTheLastLines) {
    // pkexec exits with 126 when the user dismisses the authentication dialog. That is reported as
    // a cancellation, and the text that the fake printed is not shown.
    qputenv("PKEXEC_STATUS", "126");
    const auto cancelled = KanataService::restart();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error(), KanataServiceError::cancelled());
    EXPECT_EQ(cancelled.error().description(), "Cancelled");
    // Has to be cleared, or the fake would go on dismissing the request and the script would never
    // reach the failing systemctl.
    qunsetenv("PKEXEC_STATUS");

    qputenv("FAIL_TOOL", "systemctl");
    const auto failed = KanataService::restart();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description(), "The service could not be restarted.");
}

TEST_F(KanataServiceScriptRun, UninstallRemovesTheUnits) {
    ASSERT_TRUE(KanataService::install(kanata, "/c.kbd"));
    // Makes sure there is a unit to remove; without this the check after the uninstall would also
    // pass if the install had written nothing.
    ASSERT_TRUE(QFileInfo::exists(unitFile()));
    ASSERT_TRUE(KanataService::uninstall());
    EXPECT_FALSE(QFileInfo::exists(unitFile()));
    EXPECT_FALSE(QFileInfo::exists(root + "/etc/systemd/system/quorlin-kanata-restart.path"));
    EXPECT_TRUE(recordedCalls().contains("systemctl disable --now quorlin-kanata.service quorlin-kanata-restart.path"));
}

TEST_F(KanataServiceScriptRun, WithoutPkexecTheServiceCannotBeInstalled) {
    // Replaces PATH entirely, so neither the fake pkexec nor one on the system can be found.
    // TearDown puts the saved value back.
    qputenv("PATH", "/nonexistent");
    const auto result = KanataService::install(kanata, "/c.kbd");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().description(), "Installing the background service needs pkexec.");
}
