/*
 * Checks how KanataStatus::probe builds its picture of kanata from a unit file, a log, a process
 * list, a port and a version call. The fixture prepares an environment of temporary paths and
 * fakes; a test adds the files it wants, probes, then compares the status and the counters that
 * show which sources were asked. The layer is asked for over a real socket, while the list of port
 * listeners is faked. Further tests cover the derived flags, the search for a binary, build
 * identifiers, the log tail and the reading of Linux's socket table.
 */
#include "HaldenCore/Keyboard/KanataStatus.h"
#include "KeyboardTestSupport.h"
#include "Platform/Linux/ProcPortListeners.h"
#include "Support/FakeKanataPeer.h"
#include "Support/FakePortListeners.h"
#include "Support/FakeProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Listening on port 0 lets the system pick a free port. The number is read before close, because a
// QTcpServer that is not listening reports port 0.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Points the service, driver and search paths into a temporary folder, so a kanata installed on
// the host does not change the results. Nothing is installed at first: the unit file, log, driver
// device and protected binary do not exist until a test creates them.
class KanataProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = dir.filePath("home");
        QDir().mkpath(home);
        environment.service.unitFile = dir.filePath("etc/quorlin-kanata.service");
        environment.service.logFile = dir.filePath("log/kanata.log");
        environment.service.supportDirectory = dir.filePath("lib");
        environment.service.binary = dir.filePath("libexec/kanata");
        environment.driverDevice = dir.filePath("dev/uinput");
        environment.searchPath = {dir.filePath("empty-path")};
        environment.unitFolders = QList<KanataService::UnitFolder>{};
        environment.bundled = writeScript(dir.filePath("app/kanata"), "echo run >> '" + dir.filePath("version-runs.txt") +
                                                                          "'\necho 'kanata 1.7.0'\n");
        // Counts its calls, so a test can show that the launch state was not asked for. The
        // process ID 512 matches the first entry of the process table below.
        environment.launchState = [this] {
            ++launchStateCalls;
            return std::optional<KanataLaunchState>(KanataLaunchState{"running", 512, std::nullopt});
        };
        processes = std::make_shared<FakeProcessTable>();
        // 512 is the process the launch state names and 700 is another kanata. 800 merely has a
        // name that begins with kanata and must not be taken for one. 900 has arguments but no
        // executable path set, so it can be recognised only by its first argument.
        processes->processes[512] = FakeProcessTable::running(QString("/usr/local/libexec/quorlin/kanata"));
        processes->processes[700] = FakeProcessTable::running(QString("/usr/bin/kanata"));
        processes->processes[800] = FakeProcessTable::running(QString("/usr/bin/kanata-helper"));
        FakeProcessTable::Process otherUser;
        otherUser.arguments = QStringList{"/opt/kanata", "--cfg", "x"};
        processes->processes[900] = otherUser;
        environment.processes = processes;
        ports = std::make_shared<FakePortListeners>();
        environment.ports = ports;
    }
    // Writes a unit whose command line holds the binary, layout and port that the probe reads
    // back. SetUp must have filled in the environment first. The binary named here is not created.
    void installUnit(quint16 port) {
        writeFileBytes(environment.service.unitFile,
                       QString("[Service]\nExecStart=%1 --cfg %2 --port %3\n")
                           .arg(environment.service.binary, dir.filePath("cfg/main.kbd"))
                           .arg(port)
                           .toUtf8());
    }
    int versionRuns() const { return QString::fromUtf8(readFileBytes(dir.filePath("version-runs.txt"))).count("run"); }

    QTemporaryDir dir;
    QString home;
    KanataProbeEnvironment environment;
    std::shared_ptr<FakeProcessTable> processes;
    std::shared_ptr<FakePortListeners> ports;
    int launchStateCalls = 0;
};

} // namespace

TEST_F(KanataProbeTest, WithoutAServiceEveryKanataIsStrayAndTheDefaultPortIsAsked) {
    // The same message yields a port-in-use diagnosis once a service is installed, so an empty
    // diagnosis below comes from the missing unit and not from a harmless log.
    writeFileBytes(environment.service.logFile, "address already in use\n");
    const KanataStatus status = KanataStatus::probe(home, environment);
    EXPECT_FALSE(status.service);
    EXPECT_EQ(status.configFile, home + "/.config/kanata/kanata.kbd");
    EXPECT_FALSE(status.configExists);
    EXPECT_EQ(launchStateCalls, 0);
    EXPECT_FALSE(status.launchState);
    EXPECT_FALSE(status.diagnosis); // the log is read only for an installed service
    // With no service, 512 belongs to nobody and counts as stray too; 800 is left out because its
    // program is kanata-helper.
    EXPECT_EQ(status.strayProcessIDs, (QList<qint32>{512, 700, 900}));
    EXPECT_EQ(status.sourceBinary, environment.bundled);
    EXPECT_EQ(status.binary, environment.bundled);
    EXPECT_EQ(status.version, QString("1.7.0"));
    EXPECT_EQ(versionRuns(), 1); // the same file is asked once
    // The driver device was not created, so no driver is found and kanata counts as incompatible.
    EXPECT_FALSE(status.driverVersion);
    EXPECT_EQ(status.compatibility.kind, KanataCompatibility::Kind::incompatible);
    EXPECT_FALSE(status.serviceNeedsUpdate());
    // 7878 is a real port on the host, outside the fixture's control. The listener list is
    // consulted only when no layer came back, so the check holds just for that case.
    if (!status.layer) { // unless something on this machine answers on 7878
        EXPECT_EQ(ports->asked, QList<quint16>{7878});
    }
}

TEST_F(KanataProbeTest, InstalledServiceAnsweringOnItsPort) {
    FakeKanataPeer peer;
    // The peer waits for the probe's request line before it answers with the layer name.
    peer.setScript({FakeKanataPeer::awaitLine(), FakeKanataPeer::send("{\"CurrentLayerName\":{\"name\":\"base\"}}\n")});
    installUnit(peer.port());
    writeFileBytes(environment.service.logFile, "kanata v1.7.0 starting\n[ERROR] address already in use\n");
    // The owner of the restart request file is what the probe reports as serviceOwner, so the file
    // must exist although it is empty.
    writeFileBytes(environment.service.restartRequest(), "");
    // An empty file at the device path is enough for the driver to be reported as "uinput".
    writeFileBytes(environment.driverDevice, "");

    const KanataStatus status = KanataStatus::probe(home, environment);
    ASSERT_TRUE(status.service);
    EXPECT_EQ(status.service->port, peer.port());
    EXPECT_EQ(status.configFile, dir.filePath("cfg/main.kbd"));
    EXPECT_EQ(status.launchState, (KanataLaunchState{"running", 512, std::nullopt}));
    // 512 is now the service's own process by its launch state and drops out of the strays.
    EXPECT_EQ(status.strayProcessIDs, (QList<qint32>{700, 900}));
    EXPECT_EQ(status.layer, QString("base"));
    EXPECT_FALSE(status.portListener);
    // A layer answered, so there was no reason to look up who holds the port.
    EXPECT_TRUE(ports->asked.isEmpty());
    EXPECT_EQ(status.diagnosis, KanataDiagnosis::portInUse(peer.port()));
    // The layer alone would mean remapping, but the port-in-use diagnosis from the log overrides
    // it.
    EXPECT_FALSE(status.isRemapping());
    EXPECT_EQ(status.serviceOwner, QFileInfo(environment.service.restartRequest()).owner());
    EXPECT_EQ(status.driverVersion, QString("uinput"));
    EXPECT_TRUE(status.driverDaemonRunning);
    // The protected copy does not exist, so the source kanata is the one in use.
    EXPECT_EQ(status.binary, environment.bundled);
    EXPECT_TRUE(status.serviceNeedsUpdate()); // the service does not run the system's protected copy
}

TEST_F(KanataProbeTest, SilentPortNamesItsListenerAndVersionsAreCachedPerFileState) {
    // Nothing listens here, so the probe gets no layer and turns to the listener list.
    const quint16 port = closedPort();
    installUnit(port);
    // Kanata comes first on purpose: it must be passed over, so that the other program is the one
    // named.
    ports->byPort[port] = {{90, "kanata"}, {812, "node"}};
    const KanataStatus first = KanataStatus::probe(home, environment);
    EXPECT_FALSE(first.layer);
    EXPECT_EQ(ports->asked, QList<quint16>{port});
    EXPECT_EQ(first.portListener, QString("node (pid 812)"));
    // Compares the count before and after the second probe. The binary has not changed in between,
    // so its version must come from the cache without another start.
    const int runs = versionRuns();
    const KanataStatus second = KanataStatus::probe(home, environment);
    EXPECT_EQ(versionRuns(), runs);
    EXPECT_EQ(second, first);
}

TEST(KanataStatusValues, DerivedFlags) {
    KanataStatus status;
    status.layer = "base";
    EXPECT_TRUE(status.isRemapping());
    // An invalid configuration leaves an answering kanata remapping, unlike a port in use, where
    // the answer does not count.
    status.diagnosis = KanataDiagnosis::configInvalid();
    EXPECT_TRUE(status.isRemapping());
    status.diagnosis = KanataDiagnosis::portInUse(7878);
    EXPECT_FALSE(status.isRemapping());

    // Uses the system's protected binary path, since a service running another binary needs an
    // update for that reason alone and would hide the conditions tested below.
    status.service = KanataService::Definition{KanataService::systemLocations().binary, "/c", 7878};
    status.requiredDriver = "6.2.0";
    status.sourceRequiredDriver = "8.x";
    EXPECT_TRUE(status.installBreaksDriver());
    EXPECT_FALSE(status.serviceNeedsUpdate());
    // Equal driver requirements take the driver conflict out of the way before versions and copies
    // are compared.
    status.sourceRequiredDriver = status.requiredDriver;
    status.sourceBinary = "/k";
    status.sourceVersion = "1.7.0";
    status.version = "1.7.0";
    EXPECT_FALSE(status.serviceNeedsUpdate());
    // The versions are still equal, so a differing copy must be enough by itself.
    status.serviceCopyMatchesSource = false;
    EXPECT_TRUE(status.serviceNeedsUpdate());
    status.serviceCopyMatchesSource = true;
    // The copy matches again, which leaves 1.6.0 against the source's 1.7.0 as the only
    // difference.
    status.version = "1.6.0";
    EXPECT_TRUE(status.serviceNeedsUpdate());
}

// Adds candidates from the weakest to the strongest and leaves the earlier ones in place, so each
// new result proves precedence and not mere presence. From strongest to weakest: Quorlin's own
// folder, the bundled binary, the search path, .cargo/bin, then the versioned folders.
TEST(KanataStatusValues, SourceBinaryCandidates) {
    QTemporaryDir home;
    const QString bundled = home.filePath("app/kanata");
    EXPECT_FALSE(KanataStatus::findSourceBinary(home.path(), bundled, {home.filePath("nothing")}));
    writeScript(home.filePath(".local/share/kanata/1.10.0/bin/kanata"), "");
    // 1.9.0 is the expected pick although 1.10.0 exists too: compared as text, 9 sorts after 1.
    writeScript(home.filePath(".local/share/kanata/1.9.0/bin/kanata"), "");
    EXPECT_EQ(KanataStatus::findSourceBinary(home.path(), bundled, {home.filePath("nothing")}),
              home.filePath(".local/share/kanata/1.9.0/bin/kanata"));
    writeScript(home.filePath(".cargo/bin/kanata"), "");
    EXPECT_EQ(KanataStatus::findSourceBinary(home.path(), bundled, {home.filePath("nothing")}), home.filePath(".cargo/bin/kanata"));
    writeScript(home.filePath("path/kanata"), "");
    EXPECT_EQ(KanataStatus::findSourceBinary(home.path(), bundled, {home.filePath("path")}), home.filePath("path/kanata"));
    // The file exists but lacks the execute permission, so it is skipped and the search path still
    // wins. Writing it as a script below sets the permission, and then it comes first.
    writeFileBytes(bundled, "not executable");
    EXPECT_EQ(KanataStatus::findSourceBinary(home.path(), bundled, {home.filePath("path")}), home.filePath("path/kanata"));
    writeScript(bundled, "");
    EXPECT_EQ(KanataStatus::findSourceBinary(home.path(), bundled, {home.filePath("path")}), bundled);
    writeScript(home.filePath(".local/share/quorlin/kanata/bin/kanata"), "");
    EXPECT_EQ(KanataStatus::findSourceBinary(home.path(), bundled, {home.filePath("path")}),
              home.filePath(".local/share/quorlin/kanata/bin/kanata"));
}

TEST(KanataStatusValues, BuildIdentifiers) {
    const QString self = QCoreApplication::applicationFilePath();
    QProcess readelf;
    readelf.start("readelf", {"-n", self});
    ASSERT_TRUE(readelf.waitForFinished());
    const QString notes = QString::fromUtf8(readelf.readAllStandardOutput());
    const qsizetype at = notes.indexOf("Build ID: ");
    if (at < 0) GTEST_SKIP() << "this executable carries no build identifier";
    // Skips the 10 characters of "Build ID: " and takes the rest of that line, which is the
    // identifier in hexadecimal.
    const QString expected = notes.mid(at + 10).section('\n', 0, 0).trimmed();
    const auto id = KanataStatus::buildID(self);
    ASSERT_TRUE(id);
    EXPECT_EQ(QString::fromLatin1(id->toHex()), expected);

    QTemporaryDir dir;
    // A copy carries the same build identifier as its source, whatever its path.
    ASSERT_TRUE(QFile::copy(self, dir.filePath("copy")));
    EXPECT_TRUE(KanataStatus::sameBuild(self, dir.filePath("copy")));
    EXPECT_FALSE(KanataStatus::sameBuild(self, "/bin/sh"));
    // Plain text has no build identifier, so sameBuild must decide by content. "same" and "diff"
    // are both four bytes long, so comparing sizes would not tell them apart.
    writeFileBytes(dir.filePath("a"), "same");
    writeFileBytes(dir.filePath("b"), "same");
    writeFileBytes(dir.filePath("c"), "diff");
    EXPECT_FALSE(KanataStatus::buildID(dir.filePath("a")));
    EXPECT_TRUE(KanataStatus::sameBuild(dir.filePath("a"), dir.filePath("b")));
    EXPECT_FALSE(KanataStatus::sameBuild(dir.filePath("a"), dir.filePath("c")));
}

TEST(KanataStatusValues, LogTailAndListeners) {
    QTemporaryDir dir;
    // 5 + 2 + 10 = 17 bytes. The last 11 begin with the second byte of the letter, which is not
    // valid UTF-8 alone and becomes one replacement character.
    writeFileBytes(dir.filePath("log"), QByteArray("head\n") + QByteArray("\xC3\xA9", 2) + "tail line\n");
    const QString tail = KanataStatus::readTail(dir.filePath("log"), 11); // cuts the two-byte letter in half
    EXPECT_EQ(tail, QString("\uFFFDtail line\n"));
    EXPECT_EQ(KanataStatus::readTail(dir.filePath("missing"), 10), "");
    EXPECT_EQ(KanataStatus::portListenerOf({{812, "node"}}), QString("node (pid 812)"));
    // Kanata holding its own port is no conflict, so no listener is named.
    EXPECT_FALSE(KanataStatus::portListenerOf({{90, "kanata"}}));
    EXPECT_FALSE(KanataStatus::portListenerOf({}));
}

TEST(ProcPortListeners, FindsThisProcessListening) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ProcPortListeners listeners;
    const auto found = listeners.listeners(server.serverPort());
    // Must stop the test on failure, because first() needs a non-empty list.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().pid, qint32(getpid()));
    // The comm file ends with a newline, hence the trim.
    EXPECT_EQ(found.first().command,
              QString::fromUtf8(readFileBytes(QString("/proc/%1/comm").arg(getpid()))).trimmed());
    server.close();
    EXPECT_TRUE(listeners.listeners(server.serverPort()).isEmpty());
}

TEST(ProcPortListeners, ReadsOnlyListeningSocketsOfThePort) {
    // Ports are hexadecimal: 1EC6 is 4096 + 3584 + 192 + 6 = 7878, and 1EC7 is 7879. State 0A
    // means listening and 01 established, so row 1 is left out although its local port matches.
    // Row 2 listens on all addresses and still counts.
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1EC6 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0 100 0 0 10 0\n"
        "   1: 0100007F:1EC6 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000        0 4343 1 0 20 4 30 10 -1\n"
        "   2: 00000000:1EC7 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4444 1 0 100 0 0 10 0\n";
    EXPECT_EQ(ProcPortListeners::listeningInodes(table, 7878), QList<quint64>{4242});
    EXPECT_EQ(ProcPortListeners::listeningInodes(table, 7879), QList<quint64>{4444});
}
