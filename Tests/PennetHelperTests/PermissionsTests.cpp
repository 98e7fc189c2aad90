/*
 * Tests how the helper reports permissions and how it probes the screen. Fakes stand in for the
 * display, the devices and the capture, so each outcome can be set by hand, while other tests call
 * microphoneAccess and cameraAccess on made-up servers and folders. Two tests start the real
 * helper process without DISPLAY and read the JSON it prints. Throughout, whatever cannot be
 * reached must come back as a word or an error field within a bounded time.
 */
#include "HelperRun.h"

#include "pennet-helper/CaptureDevices.h"
#include "pennet-helper/Permissions.h"

#include "Support/PrivateSoundServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QTemporaryDir>

using namespace pennet;

namespace {

// Answers from plain fields that a test sets before calling Permissions::statuses. The defaults
// grant nothing, so a test names just what differs.
class FakePermissionSources : public PermissionSources {
public:
    bool display = false;
    bool xtest = false;
    PermissionWord mic = PermissionWord::notDetermined;
    PermissionWord cam = PermissionWord::notDetermined;
    bool displayAnswers() override { return display; }
    bool displayPostsKeys() override { return xtest; }
    PermissionWord microphone() override { return mic; }
    PermissionWord camera() override { return cam; }
};

TEST(HelperPermissions, ReportsFourKeysWithTheirWords) {
    FakePermissionSources sources;
    sources.display = true;
    sources.mic = PermissionWord::denied;
    sources.cam = PermissionWord::granted;
    const QJsonObject report = Permissions::statuses(sources);
    // The display answers but xtest stays false, so screen recording is granted while
    // accessibility is not: the two are judged separately. Denied must also pass through as its
    // own word rather than merge with not-determined.
    EXPECT_EQ(report, (QJsonObject{{"accessibility", "not-determined"},
                                   {"camera", "granted"},
                                   {"microphone", "denied"},
                                   {"screen-recording", "granted"}}));
}

// Without a display, X11 grants nothing; the other two depend on the machine but stay permission words.
TEST(HelperPermissions, WithoutADisplayScreenAndKeysAreNotDetermined) {
    QTemporaryDir runtime;
    const HelperOutcome run = runPennetHelper({"permissions"}, [&](QProcessEnvironment& env) {
        env.remove("DISPLAY");
        // Nothing listens at this path in the fresh folder, so the microphone answer no longer
        // depends on a sound server running on the machine.
        env.insert("PULSE_SERVER", "unix:" + runtime.filePath("none"));
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    const QJsonObject report = run.object();
    EXPECT_EQ(report.keys(), (QStringList{"accessibility", "camera", "microphone", "screen-recording"}));
    EXPECT_EQ(report.value("screen-recording"), "not-determined");
    EXPECT_EQ(report.value("accessibility"), "not-determined");
    EXPECT_EQ(report.value("microphone"), "not-determined");
    // The camera is the one answer still taken from the real machine, so any of the three words is
    // accepted.
    EXPECT_TRUE(QStringList({"granted", "denied", "not-determined"}).contains(report.value("camera").toString()));
}

TEST(HelperPermissions, AMicrophoneIsGrantedOnlyWhenTheServerListsACaptureSource) {
    PrivateSoundServer withSource({QStringLiteral("module-null-source source_name=mic")});
    // Without a private server there is nothing to ask, so the test is skipped instead of failed.
    // Once one has started, a second that does not start is a failure.
    if (!withSource.running()) GTEST_SKIP() << "no private PulseAudio server could start here: " << withSource.log().toStdString();
    // The null source counts as a capture source although no hardware stands behind it; being
    // listed by the server is enough.
    EXPECT_EQ(microphoneAccess(withSource.server()), PermissionWord::granted);

    PrivateSoundServer sinkOnly; // only a sink's monitor, which is no microphone
    ASSERT_TRUE(sinkOnly.running()) << sinkOnly.log().toStdString();
    EXPECT_EQ(microphoneAccess(sinkOnly.server()), PermissionWord::notDetermined);
}

TEST(HelperPermissions, AMissingOrSilentSoundServerIsNotDeterminedWithinTheTimeOut) {
    QTemporaryDir dir;
    // No socket exists here, so connecting fails, unlike the silent server below, where the
    // connection is made but no reply follows.
    EXPECT_EQ(microphoneAccess("unix:" + dir.filePath("none").toUtf8()), PermissionWord::notDetermined);

    QLocalServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(dir.filePath("silent")));
    QElapsedTimer clock;
    clock.start();
    // The 300 is the time-out in milliseconds. The bound of 2000 below leaves room for a slow
    // machine but still catches a call that waits for an answer without end.
    EXPECT_EQ(microphoneAccess("unix:" + dir.filePath("silent").toUtf8(), 300), PermissionWord::notDetermined);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(HelperPermissions, NodesThatAreNoCaptureDevicesGrantNoCamera) {
    QTemporaryDir dev;
    // An empty device folder holds no candidate at all; the second check adds one that has the
    // right name but is a regular file.
    EXPECT_EQ(cameraAccess(dev.path()), PermissionWord::notDetermined);
    QFile plain(dev.filePath("video0")); // opens, but answers no capture query
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(cameraAccess(dev.path()), PermissionWord::notDetermined);
}

// Stands in for the X display. By default each step succeeds with one display and a 64x40 picture,
// and a test breaks one step by replacing a field. It also records how often and at what size a
// capture was asked for.
class FakeScreen : public ScreenSource {
public:
    bool connects = true;
    Result<int> displays = 1;
    Result<QImage> image = QImage(64, 40, QImage::Format_RGB32);
    int captures = 0;
    QSize asked;
    bool preflight() override { return connects; }
    Result<int> shareableDisplays() override { return displays; }
    Result<QImage> captureFirstDisplay(QSize size) override {
        ++captures;
        asked = size;
        return image;
    }
};

// Runs the probe once per case with one step broken, and compares the whole result so that a stray
// or absent key fails too.
TEST(HelperScreenProbe, ReportsEachStepThatFailed) {
    struct Case {
        const char* label;
        std::function<void(FakeScreen&)> setUp;
        QJsonObject expected; // without "pid" and "ms"
    };
    // The keys show how far the probe got: "screenshot" appears once an image came back, and
    // "error" when a step failed. With no displays the content query itself still counts as true.
    // An empty image is the odd case, since the capture succeeded: it gives "0x0" and ok false
    // with no error text.
    const Case cases[] = {
        {"captured", [](FakeScreen&) {},
         QJsonObject{{"preflight", true}, {"shareableContent", true}, {"screenshot", "64x40"}, {"ok", true}}},
        {"content query failed",
         [](FakeScreen& s) {
             s.connects = false;
             s.displays = failure("Cannot open the X display");
         },
         QJsonObject{{"preflight", false}, {"shareableContent", false}, {"ok", false}, {"error", "Cannot open the X display"}}},
        {"no displays", [](FakeScreen& s) { s.displays = 0; },
         QJsonObject{{"preflight", true}, {"shareableContent", true}, {"ok", false}, {"error", "no displays"}}},
        {"capture failed", [](FakeScreen& s) { s.image = failure("The screen could not be read"); },
         QJsonObject{{"preflight", true}, {"shareableContent", true}, {"ok", false}, {"error", "The screen could not be read"}}},
        {"empty image", [](FakeScreen& s) { s.image = QImage(); },
         QJsonObject{{"preflight", true}, {"shareableContent", true}, {"screenshot", "0x0"}, {"ok", false}}},
    };
    for (const Case& c : cases) {
        // A new fake for each case keeps one case's failures and capture count out of the next.
        FakeScreen screen;
        c.setUp(screen);
        QJsonObject result = ScreenProbe::once(screen);
        // take() removes "pid" and "ms" after checking them, because they differ from run to run
        // and would spoil the exact comparison below.
        EXPECT_EQ(result.take("pid").toInteger(), qint64(QCoreApplication::applicationPid())) << c.label;
        const QJsonValue ms = result.take("ms");
        EXPECT_TRUE(ms.isDouble() && ms.toInteger() >= 0) << c.label;
        EXPECT_EQ(result, c.expected) << c.label;
        // Cases that fail before the capture leave the count at 0 and have no size to check.
        if (screen.captures) {
            EXPECT_EQ(screen.asked, QSize(64, 40)) << c.label;
        }
    }
}

TEST(HelperScreenProbe, WatchesOnlyWhenAskedAndAlwaysProbesOnce) {
    FakeScreen screen;
    QElapsedTimer clock;
    int lines = 0;
    const auto count = [&](const QJsonObject&) { ++lines; };

    clock.start();
    // No duration means one probe and an immediate return.
    ScreenProbe::run(std::nullopt, screen, count);
    EXPECT_EQ(lines, 1);
    EXPECT_LT(clock.elapsed(), 900); // no pause after a single probe

    lines = 0;
    clock.restart();
    // A negative duration is already over, yet the probe comes before the time check, so one line
    // is still written. Being asked to watch at all is what brings in the pause.
    ScreenProbe::run(-3.0, screen, count);
    EXPECT_EQ(lines, 1);
    EXPECT_GE(clock.elapsed(), 990); // the pause still follows the probe
}

TEST(HelperScreenProbe, WithoutADisplayTheProbeFailsInItsLine) {
    const HelperOutcome run = runPennetHelper({"sck-probe"}, [](QProcessEnvironment& env) { env.remove("DISPLAY"); });
    ASSERT_TRUE(run.finished);
    // A failed probe is still a successful run: the failure is told in the JSON line, while the
    // exit status stays 0 and the error output stays empty.
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines().size(), 1);
    QJsonObject line = run.object();
    EXPECT_GT(line.take("pid").toInteger(), 0);
    EXPECT_TRUE(line.take("ms").isDouble());
    EXPECT_EQ(line, (QJsonObject{{"preflight", false}, {"shareableContent", false}, {"ok", false},
                                 {"error", "Cannot open the X display"}}));
    EXPECT_EQ(run.err, QByteArray());
}

} // namespace
