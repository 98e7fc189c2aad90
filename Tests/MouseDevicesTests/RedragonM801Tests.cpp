/*
 * Tests the mouse driver against a fake mouse that records the reports sent to it, so a test can
 * check the exact order of sessions, reads, writes and commits besides the returned value. A Rig
 * joins the fake, a temporary backup folder, a counted sleep and a stepped clock to one driver.
 * The apply tests read a profile, change it, apply it and compare the recorded reports with the
 * expected addresses and bytes. Reading a profile through the Rig empties the record, so a trace
 * has to be taken before the profile is read again.
 */
#include "MouseDevices/M801Protocol.h"
#include "MouseDevices/RedragonM801.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeM801.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>

using namespace M801Protocol;

namespace {

// One memory write as the mouse received it: the start address and the payload alone, without the
// report's header or padding.
struct Write {
    quint16 address;
    QByteArray data;
    bool operator==(const Write&) const = default;
};

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// The address sits low byte first in bytes 2 and 3: 0x52 then 0x01 gives 0x0152. The quint8 casts
// keep bytes from 0x80 up from being sign-extended where char is signed.
quint16 addressOf(const QByteArray& report) { return quint16(quint8(report[2]) | (quint8(report[3]) << 8)); }

// A driver over a fake mouse, without pauses, backing up into a temporary folder.
struct Rig {
    FakeM801 mouse;
    QTemporaryDir dir;
    QString backups = dir.filePath("Backups/Mouse");
    int pauses = 0;
    int clockTicks = 0;
    // The last member, so it is destroyed first, while the fake, the folder and the counters its
    // callbacks use still exist. The callbacks hold this Rig's address, so a Rig has to stay where
    // it was built.
    std::unique_ptr<RedragonM801> driver;

    Rig() { driver = std::make_unique<RedragonM801>(mouse.connection(), options()); }

    RedragonM801::Options options() {
        RedragonM801::Options o;
        // Counts a pause instead of waiting, and checks that the length asked for is 100 ms.
        o.sleep = [this](std::chrono::milliseconds ms) {
            EXPECT_EQ(ms.count(), 100);
            ++pauses;
        };
        // Each call is one millisecond later than the last, starting at 03:04:05.000, so the name
        // of the first backup is known in advance.
        o.clock = [this] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, clockTicks++), Qt::UTC); };
        o.backupFolder = [this] { return backups; };
        o.allowMainThread = true;
        return o;
    }

    QList<Write> writes() const {
        QList<Write> w;
        // 0xF3 marks a write; byte 4 holds the payload length and the payload starts at byte 8.
        for (const QByteArray& r : mouse.reports())
            if (quint8(r[1]) == 0xF3) w.append({addressOf(r), r.mid(8, quint8(r[4]))});
        return w;
    }
    // The sequence of commands: "begin", "end", "read 0x...", "write 0x...", "commit n".
    QStringList trace() const {
        QStringList t;
        for (const QByteArray& r : mouse.reports()) {
            switch (quint8(r[1])) {
            // One command both opens and closes a session; a nonzero byte 2 means close.
            case 0xF5: t << (r[2] ? "end" : "begin"); break;
            case 0xF2: t << "read " + addressText(addressOf(r)); break;
            case 0xF3: t << "write " + addressText(addressOf(r)); break;
            case 0xF1: t << QStringLiteral("commit %1").arg(quint8(r[3])); break;
            }
        }
        return t;
    }
    QStringList backupFiles() const { return QDir(backups).entryList(QDir::Files); }
    // Reads all profiles through the driver, then empties the fake's record so that what a test
    // looks at next comes from its own calls. Numbers start at 1 and the list at 0, so profile 2
    // is all->at(1). The pause count is not reset. A failed read fails the test but still returns
    // default settings, because ASSERT cannot be used in a function that returns a value.
    MouseProfileSettings profile(int number) {
        const auto all = driver->readProfiles();
        EXPECT_TRUE(all);
        mouse.clearLog();
        return all ? all->at(number - 1) : MouseProfileSettings{};
    }
};

} // namespace

TEST(RedragonM801, ReadsTheFiveProfiles) {
    Rig rig;
    const auto profiles = rig.driver->readProfiles();
    ASSERT_TRUE(profiles);
    ASSERT_EQ(profiles->size(), 5);
    const MouseProfileSettings& first = profiles->at(0);
    EXPECT_EQ(first.dpiStages.size(), 5);
    EXPECT_EQ(first.dpiStages[4], (MouseDPIStage{true, 6400, 6400}));
    EXPECT_EQ(first.pollingRate, 1000);
    EXPECT_EQ(first.lighting.effect, MouseLightingEffect::steady);
    EXPECT_EQ(first.buttons.size(), 11);
    EXPECT_EQ(first.buttons[0], MouseButtonAction(MouseButtonAction::Kind::leftClick));
    EXPECT_EQ(profiles->at(3).lighting.red, 0xC0);
    // One session: 67 requests and answers between its two reports.
    EXPECT_EQ(rig.mouse.reportCalls(), 67 * 2 + 2);
    EXPECT_EQ(rig.pauses, 2);
    // Called last, since it opens another session and would raise both counts above.
    EXPECT_EQ(rig.driver->currentProfile(), 1);
}

TEST(RedragonM801, SelectProfile) {
    Rig rig;
    // The byte at 0x002C counts profiles from zero, so 0 is profile 1 and selecting 3 has to store
    // 2. The 0x5E beside it must survive the two-byte write.
    rig.mouse.setBytes(0x002C, bytes({0, 0x5E}));
    ASSERT_TRUE(rig.driver->selectProfile(3));
    EXPECT_EQ(rig.writes(), (QList<Write>{{0x002C, bytes({2, 0x5E})}})); // the second byte is kept
    EXPECT_EQ(rig.mouse.commits(), QList<int>{1});
    EXPECT_EQ(rig.mouse.bytes(0x002C, 1), bytes({2}));

    rig.mouse.clearLog();
    ASSERT_TRUE(rig.driver->selectProfile(3)); // already active: one read, no write
    EXPECT_TRUE(rig.writes().isEmpty());
    EXPECT_EQ(rig.trace(), (QStringList{"begin", "read 0x002c", "end"}));

    rig.mouse.clearLog();
    // Both neighbours of the range 1 to 5 are turned down, and 7 by apply, before a single report
    // is sent.
    for (int bad : {0, 6}) EXPECT_EQ(rig.driver->selectProfile(bad).error(), MouseDeviceError::invalidProfile(bad));
    EXPECT_EQ(rig.driver->apply(MouseProfileSettings{}, 7).error(), MouseDeviceError::invalidProfile(7));
    EXPECT_EQ(rig.mouse.reportCalls(), 0);
}

TEST(RedragonM801, AnIgnoredSwitchIsUndone) {
    Rig rig;
    // A stored 1 means that profile 2 is active, which is the number the error names.
    rig.mouse.setBytes(0x002C, bytes({1, 0x09}));
    rig.mouse.setIgnoresProfileSwitch(true);
    const auto result = rig.driver->selectProfile(3);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), MouseDeviceError::writeFailed("profile 2 is still active after selecting 3"));
    EXPECT_EQ(result.error().description(),
              "Couldn't change the mouse: profile 2 is still active after selecting 3. Its previous settings were restored.");
    // The driver notices by reading back, then writes the earlier pair {1, 0x09} again. Each of
    // the two writes has its own commit of group 1.
    EXPECT_EQ(rig.writes(), (QList<Write>{{0x002C, bytes({2, 0x09})}, {0x002C, bytes({1, 0x09})}}));
    EXPECT_EQ(rig.mouse.commits(), (QList<int>{1, 1}));
}

TEST(RedragonM801, StaleAnswersAreRetriedTwice) {
    {
        Rig rig;
        LogCapture log("com.quorlin.app.MouseDevices");
        rig.mouse.setStaleAnswers(2);
        // Two stale answers use up two of the three attempts. The caller sees only the good value;
        // the rejections show in the log.
        EXPECT_EQ(rig.driver->currentProfile(), 1);
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_TRUE(log.lines()[0].message.startsWith("M801 read attempt 1 rejected: 0x002c answered 02f2"));
        EXPECT_TRUE(log.lines()[1].message.startsWith("M801 read attempt 2 rejected: 0x002c answered "));
    }
    {
        Rig rig;
        ASSERT_TRUE(rig.driver->readProfiles()); // its last answer (the second polling block) is what stale replies repeat
        rig.mouse.clearLog();
        rig.mouse.setStaleAnswers(3);
        const auto result = rig.driver->selectProfile(2);
        ASSERT_FALSE(result);
        // Bytes 2 and 3 of the answer are 38 00, which is address 0x0038 and not the requested
        // 0x002C.
        EXPECT_EQ(result.error(), MouseDeviceError::unexpectedResponse("0x002c answered 020838000400fafa01000100"));
        EXPECT_EQ(rig.trace().count("end"), 3); // every attempt closes its session
        EXPECT_TRUE(rig.writes().isEmpty());
        // Each attempt pauses twice: 2 from readProfiles, then 3 attempts times 2.
        EXPECT_EQ(rig.pauses, 2 + 6);
    }
}

TEST(RedragonM801, TransportFailures) {
    struct Case {
        const char* name;
        std::function<void(FakeM801&)> fault;
        MouseDeviceError error;
        QString log;
    };
    // A timeout counts as a mouse that is not there, while EPIPE is reported with the command and
    // the name of the error. An empty log text means that the log is not checked for that case.
    const QList<Case> cases{
        {"begin session not responding", [](FakeM801& m) { m.failBeginSession(ETIMEDOUT); }, MouseDeviceError::notConnected(), {}},
        {"begin session broken pipe", [](FakeM801& m) { m.failBeginSession(EPIPE); },
         MouseDeviceError::unexpectedResponse("sending f5 0x0000 failed with EPIPE"), {}},
        {"unplugged", [](FakeM801& m) { m.setGoneAfterReports(0); }, MouseDeviceError::notConnected(), {}},
        {"no permission", [](FakeM801& m) { m.failOpen(EACCES); }, MouseDeviceError::notConnected(),
         "M801 open failed: permission denied on /dev/hidraw-fake"},
    };
    for (const Case& c : cases) {
        Rig rig;
        LogCapture log("com.quorlin.app.MouseDevices");
        c.fault(rig.mouse);
        const auto result = rig.driver->currentProfile();
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
        // No read may follow a begin report that failed or was never sent.
        EXPECT_FALSE(rig.trace().contains("read 0x002c")) << c.name;
        if (!c.log.isEmpty()) {
            EXPECT_TRUE(log.contains(c.log)) << c.name;
        }
    }
    // The begin report failed, yet the session was closed.
    Rig rig;
    rig.mouse.failBeginSession(ETIMEDOUT);
    (void)rig.driver->currentProfile();
    EXPECT_EQ(rig.trace(), (QStringList{"begin", "end"}));
    // A failed open is tried again by the next operation.
    Rig again;
    again.mouse.failOpen(EACCES);
    EXPECT_FALSE(again.driver->currentProfile());
    again.mouse.failOpen(std::nullopt);
    EXPECT_EQ(again.driver->currentProfile(), 1);
}

TEST(RedragonM801, ApplyingTheStoredProfileWritesNothing) {
    Rig rig;
    const MouseProfileSettings stored = rig.profile(2);
    ASSERT_TRUE(rig.driver->apply(stored, 2));
    EXPECT_TRUE(rig.writes().isEmpty());
    // Applying reads 79 blocks to compare with, twelve more than readProfiles asks for. A
    // read-back would add to that number, so there was none.
    EXPECT_EQ(rig.trace().filter(QRegularExpression("^read ")).size(), 79);
    EXPECT_TRUE(rig.backupFiles().isEmpty());
}

TEST(RedragonM801, OneButtonIsOneWriteThenAReadBack) {
    Rig rig;
    rig.mouse.setDeviceNumber(std::nullopt); // the backup then names registry id 0
    MouseProfileSettings wanted = rig.profile(2);
    wanted.buttons[4] = MouseButtonAction::key(0x04);
    LogCapture log("com.quorlin.app.MouseDevices");
    ASSERT_TRUE(rig.driver->apply(wanted, 2));

    const QStringList trace = rig.trace();
    const qsizetype written = trace.indexOf("write 0x0152");
    ASSERT_GE(written, 0);
    // The write is not inside a session: the next report is the read-back's begin, with no end
    // between them. The read-back also covers the bytes around the profile's lighting record,
    // which runs from 0x0449 + 8 = 0x0451 to 0x0457: 0x0450 lies just before it and 0x0458 just
    // after.
    EXPECT_EQ(trace.mid(written), (QStringList{"write 0x0152", "begin", "read 0x0450", "read 0x0458", "read 0x0152", "end"}));
    EXPECT_EQ(rig.writes(), (QList<Write>{{0x0152, bytes({0x90, 0, 0x04, 0})}}));
    EXPECT_TRUE(rig.mouse.commits().isEmpty());
    EXPECT_TRUE(log.contains("Applied 1 change(s) to M801 profile 2"));
    // This read empties the fake's record, so it comes after the checks on trace, writes and
    // commits.
    EXPECT_EQ(rig.profile(2), wanted);

    const QStringList files = rig.backupFiles();
    ASSERT_EQ(files, QStringList{"m801-20250102T030405.000Z.json"});
    const QString backup = rig.backups + "/" + files[0];
    EXPECT_EQ(fileMode(backup), 0600);
    EXPECT_TRUE(readFileBytes(backup).contains("\n  \"registry_id\": 0,\n"));
    EXPECT_TRUE(log.contains("Saved M801 backup m801-20250102T030405.000Z.json"));
}

TEST(RedragonM801, LightingIsWrittenInItsOwnSession) {
    Rig rig;
    MouseProfileSettings wanted = rig.profile(4);
    wanted.lighting = {MouseLightingEffect::breathing, 1, 2, 3};
    ASSERT_TRUE(rig.driver->apply(wanted, 4));
    // Lighting records lie 8 bytes apart and profile 4 has index 3: 0x0449 + 24 = 0x0461. Six
    // bytes go there, and the one at 0x0467 is a write of its own.
    const quint16 record = 0x0449 + 8 * 3;
    EXPECT_EQ(rig.writes(), (QList<Write>{{record, bytes({1, 2, 3, 0x01, 0, 0x04})}, {quint16(0x044F + 8 * 3), bytes({0})}}));
    const QStringList trace = rig.trace();
    const qsizetype at = trace.indexOf("write " + addressText(record));
    EXPECT_EQ(trace.mid(at - 1, 5), (QStringList{"begin", "write 0x0461", "write 0x0467", "commit 4", "end"}));
    EXPECT_EQ(rig.profile(4).lighting, wanted.lighting);
}

TEST(RedragonM801, StagesAndPollingCommitTheirGroups) {
    Rig rig;
    MouseProfileSettings wanted = rig.profile(1);
    // Stages lie 6 bytes apart, so index 0 is at 0x0045 and index 3 at 0x0045 + 18 = 0x0057.
    wanted.dpiStages[0].x = 500;
    wanted.dpiStages[3].y = 12400;
    wanted.pollingRate = 250;
    ASSERT_TRUE(rig.driver->apply(wanted, 1));
    EXPECT_EQ(rig.mouse.commits(), (QList<int>{2, 8}));
    const QStringList trace = rig.trace();
    const qsizetype at = trace.indexOf("write 0x0045");
    // Both stage writes share one commit of group 2 inside a session. The two polling blocks
    // follow outside it, with their own commit of group 8. Unchanged stages are not written.
    EXPECT_EQ(trace.mid(at - 1, 8), (QStringList{"begin", "write 0x0045", "write 0x0057", "commit 2", "end", "write 0x0032",
                                                 "write 0x0038", "commit 8"}));
    EXPECT_EQ(rig.profile(1), wanted);
}

TEST(RedragonM801, AnAlteredGuardIsRestoredButStaysChanged) {
    Rig rig;
    LogCapture log("com.quorlin.app.MouseDevices");
    MouseProfileSettings wanted = rig.profile(4);
    const QByteArray before = rig.mouse.bytes(button(3, 0).address, 4);
    wanted.buttons[0] = MouseButtonAction(MouseButtonAction::Kind::back);
    // From here a write also changes the byte at 0x0460, just before profile 4's lighting record
    // at 0x0461.
    rig.mouse.setGuardAlteredByWrites(rgbGuardBefore(3).address);
    const auto result = rig.driver->apply(wanted, 4);
    ASSERT_FALSE(result);
    // The first reason comes from the apply, the second from the check after the restore, which
    // fails again because the guard is read but not written.
    EXPECT_EQ(result.error(), MouseDeviceError::restoreFailed("readback differs at 0x0460; then readback differs at 0x0460"));
    // The button was written back; the guard byte never is.
    EXPECT_EQ(rig.mouse.bytes(button(3, 0).address, 4), before);
    const QList<Write> writes = rig.writes();
    EXPECT_TRUE(std::none_of(writes.begin(), writes.end(), [](const Write& w) { return w.address == 0x0460; }));
    EXPECT_EQ(writes.size(), 2); // the button, then its stored bytes
    EXPECT_TRUE(log.contains("M801 profile 4 write failed, restoring: readback differs at 0x0460"));
    EXPECT_TRUE(log.contains("M801 profile 4 restore failed: readback differs at 0x0460"));
}

TEST(RedragonM801, AFailedBackupWritesNothing) {
    Rig rig;
    // A plain file stands where the parent folder should be, so Backups/Mouse cannot be created.
    writeFileBytes(rig.dir.filePath("Backups"), "not a folder");
    MouseProfileSettings wanted = rig.profile(1);
    wanted.buttons[1] = MouseButtonAction(MouseButtonAction::Kind::disabled);
    const auto result = rig.driver->apply(wanted, 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), MouseDeviceError::Kind::writeFailed);
    EXPECT_TRUE(result.error().text().startsWith("couldn't save a backup first (")) << result.error().text().toStdString();
    EXPECT_TRUE(result.error().text().endsWith(")"));
    EXPECT_TRUE(rig.writes().isEmpty());
}

TEST(RedragonM801, ARefusedPlanTouchesNothing) {
    Rig rig;
    MouseProfileSettings wanted = rig.profile(1);
    // The value is refused before the backup is taken, so neither the mouse nor the backup folder
    // changes.
    wanted.pollingRate = 300;
    EXPECT_EQ(rig.driver->apply(wanted, 1).error(), MouseDeviceError::unsupportedValue("300 Hz polling"));
    EXPECT_TRUE(rig.writes().isEmpty());
    EXPECT_TRUE(rig.backupFiles().isEmpty());
}

TEST(RedragonM801, UnpluggedWhileApplying) {
    const ExpectedLog restoreFailed(QStringLiteral("com.quorlin.app.MouseDevices"), QStringLiteral("restore failed"));
    Rig rig;
    MouseProfileSettings wanted = rig.profile(1);
    wanted.buttons[2] = MouseButtonAction(MouseButtonAction::Kind::forward);
    wanted.lighting.blue = 7;
    // The known-blocks read (79 requests and answers in one session) and the lighting's begin report go through;
    // the first write does not.
    rig.mouse.setGoneAfterReports(79 * 2 + 2 + 1);
    const auto result = rig.driver->apply(wanted, 1);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), MouseDeviceError::restoreFailed("the mouse disconnected; then the mouse disconnected"));
    EXPECT_EQ(result.error().description(),
              "Couldn't change the mouse, and restoring its previous settings failed: the mouse disconnected; then the mouse "
              "disconnected.");
    // The backup is saved before the first write, so it is there although the restore failed.
    EXPECT_EQ(rig.backupFiles().size(), 1);
}
