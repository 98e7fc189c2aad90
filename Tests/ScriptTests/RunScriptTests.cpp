// scripts/run as a person runs it in a terminal without a desktop session: it starts a virtual display, a session
// bus and a keyring, then Quorlin; Ctrl+C (SIGINT to the terminal's foreground process group) or a SIGTERM sent to
// the script must end Quorlin through its quit sequence, with status 0.
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Case {
    const char* label;
    const char* sendAfter; // the line of the output after which the signals are sent
    int signal;
    bool toGroup;          // to the whole process group, as a terminal sends Ctrl+C; else to the script alone
    int times;             // sent this often, 100 ms apart (a person pressing Ctrl+C twice)
};

class RunScript : public ::testing::TestWithParam<Case> {};

QProcessEnvironment privateSession(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("QUORLIN_BUILD_DIR", QStringLiteral(QUORLIN_TEST_BINARY_DIR));
    return env;
}

} // namespace

TEST_P(RunScript, SignalsEndQuorlinThroughItsQuitSequence) {
    const Case c = GetParam();
    QTemporaryDir home;
    QProcess script;
    script.setProcessEnvironment(privateSession(home));
    script.setProcessChannelMode(QProcess::MergedChannels);
    // A terminal's shell starts a command in a process group of its own, with the default signal actions.
    script.setChildProcessModifier([] {
        ::setsid();
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    });
    QString output;
    QObject::connect(&script, &QProcess::readyRead, [&] { output += QString::fromUtf8(script.readAll()); });
    script.start(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/scripts/run"), {});
    ASSERT_TRUE(script.waitForStarted());
    const pid_t group = pid_t(script.processId());
    const bool reached = waitUntil([&] { return output.contains(QLatin1String(c.sendAfter)) ||
                                                script.state() == QProcess::NotRunning; }, 120000);
    if (!reached || script.state() == QProcess::NotRunning) {
        ::kill(-group, SIGKILL);
        script.waitForFinished();
        FAIL() << "never printed \"" << c.sendAfter << "\"\n" << output.toStdString();
    }
    for (int i = 0; i < c.times; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(c.toGroup ? -group : group, c.signal);
    }
    const bool ended = waitUntil([&] { return script.state() == QProcess::NotRunning; }, 30000);
    if (!ended) ::kill(-group, SIGKILL), script.waitForFinished();
    output += QString::fromUtf8(script.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(script.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Quit requested by a signal")) << output.toStdString();
    EXPECT_TRUE(output.contains("Terminating gracefully")) << output.toStdString();
    EXPECT_TRUE(output.contains("scripts/run: Quorlin ended (0)")) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.filePath("data/Quorlin/config.json"))) << "the quit sequence saves the settings";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunScript,
    ::testing::Values(Case{"CtrlCAfterTheStartUp", "Startup complete", SIGINT, true, 1},
                      Case{"CtrlCDuringTheStartUp", "Launched Quorlin", SIGINT, true, 1},
                      Case{"CtrlCTwice", "Startup complete", SIGINT, true, 2},
                      Case{"SigtermToTheScriptAlone", "Startup complete", SIGTERM, false, 1},
                      Case{"SigtermToTheGroup", "Startup complete", SIGTERM, true, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

namespace {

// scripts/run in a pseudo-terminal of its own, as a shell in a terminal window starts it: the script leads the
// terminal's foreground process group, and a Ctrl+C typed there is the terminal's SIGINT to that whole group.
class TerminalRun {
public:
    TerminalRun(const QProcessEnvironment& environment, const QString& program) {
        QList<QByteArray> variables;
        for (const QString& entry : environment.toStringList()) variables.append(entry.toLocal8Bit());
        const QByteArray path = program.toLocal8Bit();
        std::vector<char*> envp;
        for (QByteArray& entry : variables) envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(path.constData()), nullptr};
        m_pid = ::forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        if (m_master >= 0) ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    }
    ~TerminalRun() {
        if (!ended()) {
            // The script's own SIGTERM stops what it started (its display among them); then everything of it goes.
            ::kill(m_pid, SIGTERM);
            waitForEnd(15000);
            if (!ended()) ::kill(-m_pid, SIGKILL), waitForEnd(5000);
        }
        if (m_master >= 0) ::close(m_master);
    }
    bool started() const { return m_pid > 0; }

    // Reads what the script wrote until `done` holds, the script has ended or the time is up.
    bool readUntil(const std::function<bool()>& done, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (ended() || std::chrono::steady_clock::now() >= deadline) return done();
            pollfd fd{m_master, POLLIN, 0};
            if (::poll(&fd, 1, 5) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n > 0) output.append(buffer, n);
            }
            reap();
        }
        return true;
    }
    bool waitForEnd(int timeoutMs) { return readUntil([this] { return ended(); }, timeoutMs); }
    void typeCtrlC() { (void)!::write(m_master, "\x03", 1); }
    bool ended() const { return m_status.has_value(); }
    int status() const { return m_status.value_or(-1); }

    QByteArray output;

private:
    void reap() {
        int status = 0;
        if (!m_status && ::waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
    }

    pid_t m_pid = -1;
    int m_master = -1;
    std::optional<int> m_status;
};

class CtrlCAtTheStart : public ::testing::TestWithParam<int> {};

} // namespace

// One Ctrl+C, typed at any moment once the script says it starts Quorlin (the moments right after it most
// densely: the application is forked then, and a command started in the background ignores SIGINT until it runs),
// ends Quorlin through its quit sequence, and the script with it. One that comes while the fork is still this
// shell ends it with the signal's status before anything was made.
TEST_P(CtrlCAtTheStart, OnePressQuitsQuorlin) {
    const int delayMs = GetParam();
    QTemporaryDir home;
    TerminalRun run(privateSession(home), QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/scripts/run"));
    ASSERT_TRUE(run.started());
    const QByteArray starting = "scripts/run: starting Quorlin (Ctrl+C quits)";
    ASSERT_TRUE(run.readUntil([&] { return run.output.contains(starting); }, 120000)) << run.output.toStdString();
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    run.typeCtrlC();
    const bool ended = run.waitForEnd(30000);
    ASSERT_TRUE(ended) << "one Ctrl+C " << delayMs << " ms after the start left Quorlin running\n" << run.output.toStdString();
    ASSERT_TRUE(WIFEXITED(run.status())) << run.output.toStdString();
    if (WEXITSTATUS(run.status()) == 128 + SIGINT) {
        EXPECT_TRUE(run.output.contains("scripts/run: Quorlin ended (130)")) << run.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.filePath("data/Quorlin"))) << "ended by the signal after it began";
        return;
    }
    EXPECT_EQ(WEXITSTATUS(run.status()), 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Terminating gracefully")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("scripts/run: Quorlin ended (0)")) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moments, CtrlCAtTheStart, ::testing::Values(0, 1, 2, 3, 5, 8, 12, 20, 35, 60, 100, 200, 400),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

namespace {

// A build folder whose Quorlin ends at once, with status 0, on its first SIGINT: a tiny project with the two targets
// the script builds, and in place of the application a script (named Quorlin, as the script looks for).
bool makeQuickQuittingBuild(const QTemporaryDir& folder) {
    QDir(folder.path()).mkpath(QStringLiteral("project"));
    QFile project(folder.filePath(QStringLiteral("project/CMakeLists.txt")));
    if (!project.open(QIODevice::WriteOnly)) return false;
    project.write("cmake_minimum_required(VERSION 3.20)\nproject(quick NONE)\n"
                  "add_custom_target(Quorlin)\nadd_custom_target(QuorlinTasksMCP)\n");
    project.close();
    QProcess cmake;
    cmake.start(QStringLiteral("cmake"), {QStringLiteral("-S"), folder.filePath(QStringLiteral("project")), QStringLiteral("-B"),
                                          folder.filePath(QStringLiteral("build")), QStringLiteral("-G"), QStringLiteral("Ninja")});
    if (!cmake.waitForFinished(60000) || cmake.exitCode() != 0) return false;
    QDir(folder.path()).mkpath(QStringLiteral("build/Sources/Quorlin"));
    QFile app(folder.filePath(QStringLiteral("build/Sources/Quorlin/Quorlin")));
    if (!app.open(QIODevice::WriteOnly)) return false;
    app.write("#!/usr/bin/python3\nimport signal, sys, time\n"
              "signal.signal(signal.SIGINT, lambda *_: sys.exit(0))\n"
              "print('Startup complete', flush=True)\nwhile True:\n    time.sleep(1)\n");
    app.close();
    return app.setPermissions(app.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// An application that ends while the script passes the Ctrl+C on (a quick quit): the script says and ends with the
// application's own status, not with the status of its cut-short wait (130).
TEST(RunScriptStatus, IsTheApplicationsOwnWhenItEndsWhileACtrlCIsPassedOn) {
    QTemporaryDir home, build;
    ASSERT_TRUE(makeQuickQuittingBuild(build));
    QProcessEnvironment env = privateSession(home);
    env.insert(QStringLiteral("QUORLIN_BUILD_DIR"), build.filePath(QStringLiteral("build")));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        TerminalRun run(env, QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/scripts/run"));
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.readUntil([&] { return run.output.contains("Startup complete"); }, 120000)) << run.output.toStdString();
        run.typeCtrlC();
        ASSERT_TRUE(run.waitForEnd(30000)) << run.output.toStdString();
        ASSERT_TRUE(WIFEXITED(run.status())) << run.output.toStdString();
        EXPECT_EQ(WEXITSTATUS(run.status()), 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("scripts/run: Quorlin ended (0)")) << run.output.toStdString();
    }
}
