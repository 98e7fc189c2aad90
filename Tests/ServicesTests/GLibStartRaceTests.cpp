#include "Platform/Linux/GLibTypes.h"
#include "Platform/Linux/LinuxSystemSwitches.h"
#include "Platform/Linux/SecretServiceSearch.h"

#include "Support/ChildTestRun.h"
#include "Support/SecretServiceSession.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>
#include <list>
#include <thread>

// The first keyring search and the first settings read of a process, started at the same moment on two threads,
// as the keyring thread and the quick toggles' thread do at start-up. Without prepareGLibTypes() about one
// fresh process in a hundred deadlocked inside GLib; each round is therefore a new process. The role
// "glib-race-unprepared" leaves the preparation out, for bench/Halden/glib-start-race.sh's comparison.
TEST(GLibStartRaceChild, FirstKeyringSearchAndSettingsReadTogether) {
    const QString role = ChildTestRun::role();
    if (role != QStringLiteral("glib-race") && role != QStringLiteral("glib-race-unprepared"))
        GTEST_SKIP() << "runs as a child process";
    if (role == QStringLiteral("glib-race")) prepareGLibTypes();
    std::atomic<int> waiting{2};
    auto together = [&waiting] {
        --waiting;
        while (waiting.load() > 0) std::this_thread::yield();
    };
    std::thread keyring([&] {
        together();
        (void)secretServiceAccounts(QStringLiteral("com.quorlin.start-race"));
    });
    std::thread settings([&] {
        together();
        LinuxSystemSwitches switches;
        (void)switches.read(SystemSwitch::darkMode);
    });
    keyring.join();
    settings.join();
}

TEST(GLibStartRace, TwoHundredFreshStartsNeverHang) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    SecretServiceSession& session = SecretServiceSession::shared();
    if (!session.isRunning()) GTEST_SKIP() << "no private Secret Service: " << session.problem().toStdString();

    constexpr int rounds = 200, together = 4, hangMs = 10000;
    int started = 0, hangs = 0;
    QStringList failures;
    while (started < rounds) {
        std::list<QProcess> children;
        for (int i = 0; i < together && started < rounds; ++i, ++started)
            ChildTestRun::start(children.emplace_back(), QStringLiteral("GLibStartRaceChild.*"), QStringLiteral("glib-race"));
        for (QProcess& child : children) {
            if (!child.waitForFinished(hangMs)) {
                ++hangs;
                child.kill();
                child.waitForFinished();
            } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                failures.append(QString::fromUtf8(child.readAll().right(400)));
            }
        }
    }
    EXPECT_EQ(hangs, 0) << "of " << rounds << " starts";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}
