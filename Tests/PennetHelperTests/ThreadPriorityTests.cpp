#include "Fixtures.h"

#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The desktop's RealtimeKit as the helper asks it: the floor it grants down to and the calls it was given.
class FakeRealtimeKit : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MinNiceLevel READ minNiceLevel)
public:
    explicit FakeRealtimeKit(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    int minNiceLevel() const { return floor; }

    int floor = -15;
    QList<std::pair<qulonglong, int>> calls;

public Q_SLOTS:
    void MakeThreadHighPriority(qulonglong thread, int priority) { calls.append({thread, priority}); }
};

// The nice level of each thread of a process, by thread id.
QMap<qulonglong, int> threadNiceLevels(qint64 pid) {
    QMap<qulonglong, int> levels;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = readFileBytes(tasks.filePath(task + QStringLiteral("/stat")));
        // After the command's closing parenthesis: state is field 3, nice field 19.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16) levels.insert(task.toULongLong(), fields[16].toInt());
    }
    return levels;
}

// Whether this process could set a thread's nice level to -10 itself.
bool mayRaiseDirectly() {
    rlimit limit{};
    return ::geteuid() == 0 || (::getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur >= 30);
}

// The live transcriber started and past its model's load (it raised its decoding thread before), with `before`
// prefixing its command line; its thread levels read then, and its main thread's, which it leaves as it was started
// (the test's own level, under `nice` too).
struct Started {
    QMap<qulonglong, int> levels;
    int startedAt = 0;
    bool ready = false;
};

Started startTranscriber(QProcess& helper, const QStringList& before, const QProcessEnvironment& environment) {
    helper.setProcessEnvironment(environment);
    QStringList arguments = before;
    arguments << QStringLiteral(PENNET_HELPER_PATH) << QStringLiteral("transcribe-stream");
    helper.start(arguments.takeFirst(), arguments);
    Started started;
    started.ready = helper.waitForStarted(10000) &&
                    waitUntil([&] { return helper.canReadLine() || helper.state() == QProcess::NotRunning; }, 60000) &&
                    helper.readLine().contains("\"ready\":true");
    if (started.ready) {
        started.levels = threadNiceLevels(helper.processId());
        started.startedAt = started.levels.value(qulonglong(helper.processId()));
    }
    helper.closeWriteChannel();
    helper.waitForFinished(60000);
    return started;
}

// Where the system lets a program raise its own threads, the decoding thread and the one that reads the speech for
// it run at a raised priority: a person waits on them at each stop, and on a busy machine they fell behind.
TEST(HelperLiveTranscription, DecodesOnAThreadOfRaisedPriority) {
    if (!englishModelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    if (!mayRaiseDirectly()) GTEST_SKIP() << "this user may not raise a thread's priority";
    QProcess helper;
    const Started started = startTranscriber(helper, {}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(started.ready);
    EXPECT_EQ(started.levels.values().count(-10), 2) << QDebug::toString(started.levels).toStdString();
    EXPECT_EQ(helper.exitCode(), 0);
}

// Where it may not, it asks the desktop's RealtimeKit for those threads, no lower than the service grants.
TEST(HelperLiveTranscription, AsksRealtimeKitForThoseThreadsWhereItMayNotRaiseThemItself) {
    if (!englishModelInstalled()) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    if (!PrivateSessionBus::available()) GTEST_SKIP() << "dbus-daemon is needed";
    // Without the capability, root is held to the nice limit as any user is.
    QStringList unprivileged;
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) GTEST_SKIP() << "setpriv is needed";
        unprivileged = {QStringLiteral("setpriv"), QStringLiteral("--inh-caps=-sys_nice"), QStringLiteral("--bounding-set=-sys_nice"),
                        QStringLiteral("--")};
    } else if (mayRaiseDirectly()) {
        GTEST_SKIP() << "this user may raise a thread's priority itself";
    }
    PrivateSessionBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty());
    QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("fake-rtkit"));
    QObject kitObject;
    auto* kit = new FakeRealtimeKit(&kitObject);
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), &kitObject));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.RealtimeKit1")));

    struct Case {
        int floor;
        int granted;
    };
    for (const Case& c : {Case{-15, -10}, Case{-5, -5}}) {
        SCOPED_TRACE(c.floor);
        kit->floor = c.floor;
        kit->calls.clear();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        QProcess helper;
        const Started started = startTranscriber(helper, unprivileged, environment);
        ASSERT_TRUE(started.ready) << helper.readAllStandardError().toStdString();
        ASSERT_EQ(kit->calls.size(), 2);
        EXPECT_NE(kit->calls[0].first, kit->calls[1].first);
        for (const auto& [thread, priority] : kit->calls) {
            EXPECT_EQ(priority, c.granted);
            EXPECT_TRUE(started.levels.contains(thread)) << "not a thread of the helper";
            EXPECT_EQ(started.levels.value(thread), started.startedAt); // the fake grants nothing itself
        }
        EXPECT_EQ(helper.exitCode(), 0);
    }
    connection.unregisterService(QStringLiteral("org.freedesktop.RealtimeKit1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-rtkit"));
}

} // namespace

#include "ThreadPriorityTests.moc"
