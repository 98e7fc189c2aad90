/*
 * Checks how espanso is started, stopped and asked for its state, using a fake program that
 * answers from files. Each EspansoCLITest works in its own temporary folder: SetUp points HOME,
 * TMPDIR and the fake's control folder there, and TearDown restores the environment of the test
 * process. A test lays down replies with answer(), calls EspansoCLI or EspansoSetup, then compares
 * the result, using calls() for the commands that ran and leftoverCaptures() for files left
 * behind. The secure input test needs no program, as it parses log text directly.
 */
#include "HaldenCore/Keyboard/EspansoCLI.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fake espanso of Tests/Support, copied as "espanso" into a folder of its own, answering from `control`.
class EspansoCLITest : public ::testing::Test {
protected:
    void SetUp() override {
        control = dir.filePath("control");
        QDir().mkpath(control);
        QDir().mkpath(dir.filePath("bin"));
        binary = dir.filePath("bin/espanso");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Tests/Support/fake-espanso"), binary));
        // The copy is started as a program, so its owner needs the execute bit whatever the source
        // file's mode is.
        QFile::setPermissions(binary, QFile::permissions(binary) | QFileDevice::ExeOwner);
        qputenv("FAKE_ESPANSO_DIR", control.toUtf8());
        home = dir.filePath("home");
        QDir().mkpath(home);
        // Read before the next line overwrites it: the environment belongs to the whole process,
        // so later tests would otherwise inherit a deleted folder.
        savedHome = qgetenv("HOME");
        qputenv("HOME", home.toUtf8());
        // Capture files go to a temporary folder of this test alone.
        savedTemp = qgetenv("TMPDIR");
        QDir().mkpath(dir.filePath("tmp"));
        qputenv("TMPDIR", dir.filePath("tmp").toUtf8());
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        // qgetenv gives a null array for a variable that was not set. Unsetting it then matters,
        // because putting the null value back would leave TMPDIR defined but empty.
        if (savedTemp.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTemp);
        qunsetenv("FAKE_ESPANSO_DIR");
    }
    // The key is the command's arguments joined by underscores, so `service register` is answered
    // from service_register.out, .err and .status. Answers stay until their file is removed or
    // overwritten, also across several calls in one test.
    void answer(const QString& key, const QString& kind, const QByteArray& content) {
        writeFileBytes(control + "/" + key + "." + kind, content);
    }
    // One line per call, its arguments separated by tabs. Dropping empty parts removes the piece
    // after the last newline, so a log of one call gives a list of one.
    QStringList calls() const { return QString::fromUtf8(readFileBytes(control + "/calls")).split('\n', Qt::SkipEmptyParts); }
    QStringList leftoverCaptures() const { return QDir(dir.filePath("tmp")).entryList({"espanso-*"}, QDir::Files); }

    QTemporaryDir dir;
    QString control, binary, home;
    QByteArray savedHome, savedTemp;
};

} // namespace

TEST_F(EspansoCLITest, RunCapturesBothStreamsAndRemovesItsFiles) {
    answer("status", "out", "running\n");
    // Spaces and blank lines at both ends show that the error text is trimmed, while the output
    // above keeps its newline. message() then takes the last error line, "warn two".
    answer("status", "err", "  warn one\nwarn two  \n\n");
    answer("status", "status", "4");
    const auto result = EspansoCLI::run(binary, {"status"}, 5);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 4);
    EXPECT_EQ(result->output, "running\n");
    EXPECT_EQ(result->error, "warn one\nwarn two");
    EXPECT_EQ(result->message(), "warn two");
    EXPECT_TRUE(leftoverCaptures().isEmpty());
    // A program that cannot be started gives no result at all, unlike one that exits with an
    // error, and must leave no capture files either.
    EXPECT_FALSE(EspansoCLI::run(dir.filePath("missing"), {}, 1));
    EXPECT_TRUE(leftoverCaptures().isEmpty());
}

TEST_F(EspansoCLITest, Messages) {
    // message() prefers the error text, then the output, then the exit code. The extra parentheses
    // keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ((EspansoCLI::Output{2, "", ""}).message(), "exit code 2");
    // The last non-empty line is used as it stands: the newline at the end adds no line, and the
    // two trailing spaces stay.
    EXPECT_EQ((EspansoCLI::Output{1, "a\nlast  \n", ""}).message(), "last  ");
    EXPECT_EQ((EspansoCLI::Output{1, "out", "err"}).message(), "err");
}

TEST_F(EspansoCLITest, TimeOutTerminatesThenKills) {
    answer("start", "sleep", "30");
    // With the polite request to stop ignored, only the kill that follows can end the process.
    writeFileBytes(control + "/ignore-term", "");
    QElapsedTimer timer;
    timer.start();
    const auto result = EspansoCLI::run(binary, {"start"}, 0.3);
    ASSERT_TRUE(result);
    // The first 300 is the 0.3 second limit in milliseconds. The sum, 3800 ms, leaves room for the
    // step from terminate to kill.
    EXPECT_LT(timer.elapsed(), 300 + 2000 + 1500);
    // A timed-out run still returns a result, with the signal's number as its status.
    EXPECT_EQ(result->status, 9); // ended by SIGKILL
    EXPECT_TRUE(leftoverCaptures().isEmpty());
}

TEST_F(EspansoCLITest, StartRegistersTheServiceAndAcceptsExitThree) {
    answer("start", "status", "3");
    // No value means success; otherwise start() returns the text to show. Exit code 3 from `start`
    // counts as success here, while 2 further down does not.
    EXPECT_EQ(EspansoCLI::start(binary), std::nullopt);
    EXPECT_EQ(calls(), (QStringList{"service\tregister", "start"}));

    // Clears the log of the calls made so far.
    QFile::remove(control + "/calls");
    answer("service_register", "status", "1");
    answer("service_register", "err", "no systemd\n");
    EXPECT_EQ(EspansoCLI::start(binary), QString("Couldn't register Espanso's service: no systemd"));
    // Without its status file registration succeeds again, although its error text is still there.
    // The failure that follows therefore comes from `start`, and its message from the output, as
    // `start` has no error text.
    QFile::remove(control + "/service_register.status");
    answer("start", "status", "2");
    answer("start", "out", "already broken\n");
    EXPECT_EQ(EspansoCLI::start(binary), QString("already broken"));
    EXPECT_EQ(EspansoCLI::start(dir.filePath("missing")), QString("Couldn't run espanso service register."));
}

TEST_F(EspansoCLITest, RestartIsUnmanagedWithoutTheUserUnit) {
    // The new home holds no registered service, so restart must pass --unmanaged, and the log
    // shows that it makes no other call.
    EXPECT_FALSE(EspansoCLI::isServiceRegistered(home));
    ASSERT_TRUE(EspansoCLI::restart(binary));
    EXPECT_EQ(calls(), (QStringList{"restart\t--unmanaged"}));
}

TEST_F(EspansoCLITest, LoadedTriggersAndStatus) {
    answer("match_list_-j", "out", R"([{"triggers":[":a",":b"],"replace":"x"},{"label":"no triggers"},{"triggers":null}])");
    // Every entry keeps its place: one with no triggers, or with null, becomes an empty list, so
    // the three entries give three lists.
    EXPECT_EQ(EspansoCLI::loadedTriggers(binary), (QList<QStringList>{{":a", ":b"}, {}, {}}));
    // The list from before is still valid JSON, but a failing exit code discards it.
    answer("match_list_-j", "status", "1");
    EXPECT_FALSE(EspansoCLI::loadedTriggers(binary));
    // The top level must be an array, and triggers that are present but not a list make the whole
    // answer invalid instead of one empty entry.
    EXPECT_FALSE(EspansoCLI::parseMatchList(R"({"triggers":[]})"));
    EXPECT_FALSE(EspansoCLI::parseMatchList(R"([{"triggers":"x"}])"));
    EXPECT_TRUE(EspansoCLI::isRunning(binary));
    answer("status", "status", "1");
    EXPECT_FALSE(EspansoCLI::isRunning(binary));
}

TEST_F(EspansoCLITest, DiscoverAsksForPathsAndVersion) {
    // Names match in any letter case and with spaces around them. Only the first colon separates,
    // so the runtime path keeps its own colon; a line without one is skipped, and the last line's
    // missing value does not replace the folder read first.
    answer("path", "out", "Config: /home/u/.config/espanso\nPackages: /p\nRUNTIME :  /run/es:panso\nbroken line\nconfig:\n");
    answer("--version", "out", "espanso 2.2.1\n");
    const EspansoSetup setup = EspansoSetup::discover(home, {dir.filePath("bin")});
    EXPECT_EQ(setup.binary, binary);
    EXPECT_EQ(setup.version, QString("2.2.1"));
    EXPECT_EQ(setup.configDirectory, "/home/u/.config/espanso");
    EXPECT_EQ(setup.runtimeDirectory, QString("/run/es:panso"));
    EXPECT_EQ(setup.logFile(), QString("/run/es:panso/espanso.log"));

    // When the paths cannot be asked for, the config folder falls back to the usual one under
    // home. The runtime folder has no such default, so there is no log file either.
    answer("path", "status", "1");
    const EspansoSetup fallback = EspansoSetup::discover(home, {dir.filePath("bin")});
    EXPECT_EQ(fallback.configDirectory, home + "/.config/espanso");
    EXPECT_FALSE(fallback.runtimeDirectory);
    EXPECT_FALSE(fallback.logFile());
    EXPECT_FALSE(EspansoSetup::parseVersion(" \n"));
}

TEST_F(EspansoCLITest, DiscoverWithoutTheProgramRunsNothing) {
    const EspansoSetup setup = EspansoSetup::discover(home, {dir.filePath("nothing")});
    // Discovery can find a program outside the folders passed in, and the expectations below hold
    // only where none is installed.
    if (setup.binary) GTEST_SKIP() << "an espanso is installed on this machine at " << setup.binary->toStdString();
    EXPECT_EQ(setup, (EspansoSetup{std::nullopt, std::nullopt, home + "/.config/espanso", std::nullopt}));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(EspansoCLITest, FirstRunMarkersAndWatchedFiles) {
    EspansoSetup setup{binary, QString("2.2.1"), dir.filePath("cfg"), dir.filePath("run")};
    // An existing marker is left as it is, even with "false" in it; only the two missing ones are
    // written.
    writeFileBytes(dir.filePath("run/kvs/has_displayed_welcome"), "false");
    ASSERT_TRUE(setup.skipFirstRunScreens());
    EXPECT_EQ(readFileBytes(dir.filePath("run/kvs/has_completed_wizard")), "true");
    EXPECT_EQ(readFileBytes(dir.filePath("run/kvs/has_selected_auto_start_option")), "true");
    EXPECT_EQ(readFileBytes(dir.filePath("run/kvs/has_displayed_welcome")), "false");

    writeFileBytes(dir.filePath("cfg/match/base.yml"), "");
    writeFileBytes(dir.filePath("cfg/match/sub/more.yaml"), "");
    writeFileBytes(dir.filePath("cfg/match/notes.txt"), "");
    writeFileBytes(dir.filePath("cfg/config/app.yml"), "");
    writeFileBytes(dir.filePath("cfg/config/deep/x.yml"), "");
    // The match folder is searched with its subfolders, for both .yml and .yaml, but the config
    // folder only at its top level, so deep/x.yml is absent. default.yml is listed though it does
    // not exist, so its creation can be noticed.
    EXPECT_EQ(setup.watchedFiles(), (QStringList{dir.filePath("cfg/config/app.yml"), dir.filePath("cfg/config/default.yml"),
                                                 dir.filePath("cfg/match/base.yml"), dir.filePath("cfg/match/sub/more.yaml")}));
}

// The last relevant line decides: an acquisition followed by "disabled" or "monitoring" reads as
// off. A name without its closing quote runs to the end, "Pass", and an empty or unknown name
// still means held, just with no holder. A log that cannot be read counts as off.
TEST(EspansoSecureInput, ReadsTheLastWord) {
    struct Case {
        const char* name;
        QString log;
        EspansoSecureInput expected;
    };
    const Case cases[] = {
        {"empty", "", EspansoSecureInput::off()},
        {"acquired", "x\nsecure input has been acquired, caused by 'Terminal' (pid 3)\n", EspansoSecureInput::heldBy(QString("Terminal"))},
        {"then disabled", "secure input has been acquired, caused by 'Terminal'\nsecure input has been disabled\n", EspansoSecureInput::off()},
        {"unknown cause", "detected secure input, but could not figure out which app\n", EspansoSecureInput::heldBy(std::nullopt)},
        {"name without end quote", "secure input has been acquired, caused by 'Pass", EspansoSecureInput::heldBy(QString("Pass"))},
        {"empty name", "secure input has been acquired, caused by ''", EspansoSecureInput::heldBy(std::nullopt)},
        {"monitoring", "secure input has been acquired\nmonitoring the status of secure input\n", EspansoSecureInput::off()},
    };
    for (const Case& c : cases) EXPECT_EQ(EspansoSecureInput::parse(c.log), c.expected) << c.name;
    EXPECT_EQ(EspansoSecureInput::read("/nonexistent/espanso.log", 65536), EspansoSecureInput::off());
}
