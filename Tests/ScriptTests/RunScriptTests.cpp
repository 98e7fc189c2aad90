// scripts/run as a person runs it in a terminal without a desktop session: it starts a virtual display, a session
// bus and a keyring, then Quorlin; Ctrl+C (SIGINT to the terminal's foreground process group) or a SIGTERM sent to
// the script must end Quorlin through its quit sequence, with status 0.
#include "Support/TestFolders.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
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
