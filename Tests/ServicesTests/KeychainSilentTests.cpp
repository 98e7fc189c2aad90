/*
 * Checks that a keyring which holds its bus name but does not answer costs a caller one deadline
 * and no more. The parent test starts a private bus and a keyring daemon with a temporary home,
 * waits for the bus name, freezes the daemon and then runs the child test on that bus. The stuck
 * state is static, so the separate process keeps it away from other tests.
 */
#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/Linux/KeychainSecretStore.h"

#include "Support/ChildTestRun.h"
#include "Support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

// A keyring that owns its bus name but never answers (a stopped gnome-keyring): the first call fails at its
// deadline, later calls at once while the first is still unanswered, and no call blocks its caller longer.
TEST(KeychainSilentChild, UnansweringKeyringTimesOutInsteadOfBlocking) {
    if (ChildTestRun::role() != QStringLiteral("silent-keyring")) GTEST_SKIP() << "runs as a child process";
    KeychainSecretStore store(1500);
    QElapsedTimer clock;
    clock.start();
    const auto first = store.read(KeychainManager::serviceName, QStringLiteral("provider"));
    // restart() returns the time of the first call and sets the clock to zero, so the 200 ms below
    // cover the write, the listing and the manager's read together.
    const qint64 firstMs = clock.restart();
    ASSERT_FALSE(first.has_value());
    EXPECT_EQ(first.error().kind, PlatformError::Kind::timedOut);
    EXPECT_EQ(first.error().detail, QStringLiteral("The keyring does not answer."));
    // With a deadline of 1500 ms, the lower bound leaves 100 ms for timer tolerance and the upper
    // one equals two deadlines, so a second full wait would fail.
    EXPECT_GE(firstMs, 1400);
    EXPECT_LT(firstMs, 3000);
    EXPECT_TRUE(KeychainSecretStore::isStuck());

    const auto write = store.write(KeychainManager::serviceName, QStringLiteral("provider"), QStringLiteral("k"));
    const auto accounts = store.accounts(KeychainManager::serviceName);
    // A new store object also fails at once, so the stuck state reaches beyond the store that met
    // it.
    KeychainManager keychain(std::make_shared<KeychainSecretStore>(1500));
    const auto viaManager = keychain.getKey(QStringLiteral("provider"));
    EXPECT_LT(clock.elapsed(), 200) << "later calls fail at once";
    ASSERT_FALSE(write.has_value());
    EXPECT_EQ(write.error().kind, PlatformError::Kind::timedOut);
    ASSERT_FALSE(accounts.has_value());
    EXPECT_EQ(accounts.error().kind, PlatformError::Kind::timedOut);
    EXPECT_EQ(viaManager, std::nullopt);
}

TEST(KeychainSilent, UnansweringKeyringTimesOutInsteadOfBlocking) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() || !PrivateSessionBus::available())
        GTEST_SKIP() << "needs dbus-daemon and gnome-keyring-daemon";
    PrivateSessionBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty());
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    QProcess keyring;
    keyring.setProcessEnvironment(env);
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    ASSERT_TRUE(keyring.waitForStarted());
    // --unlock reads the password from standard input up to its end, so the channel must be closed
    // before the daemon goes on.
    keyring.write("quorlin-test");
    keyring.closeWriteChannel();
    const bool owned = waitUntil([&] {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"), {QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"),
                                               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                               QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                               QStringLiteral("string:org.freedesktop.secrets")});
        ask.waitForFinished(5000);
        return ask.readAllStandardOutput().contains("boolean true");
    }, 10000);
    // SIGSTOP freezes the daemon with its bus connection open: the name stays owned and calls are
    // delivered but go unanswered. Stopped before owning the name, it would look like a missing
    // service.
    ASSERT_TRUE(owned) << "the keyring did not take its bus name";
    ::kill(pid_t(keyring.processId()), SIGSTOP);

    QProcess child;
    ChildTestRun::start(child, QStringLiteral("KeychainSilentChild.*"), QStringLiteral("silent-keyring"), env);
    const bool finished = child.waitForFinished(30000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    // SIGKILL also ends a stopped process, whereas SIGTERM would stay pending. It comes before the
    // assertions because a failed ASSERT leaves the test at once.
    keyring.kill();
    keyring.waitForFinished();
    if (!finished) child.kill();
    ASSERT_TRUE(finished) << "the child hung on the silent keyring";
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
