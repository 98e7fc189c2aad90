#include "VoiceTranscription/ContextCaptureService.h"
#include "VoiceTranscription/ScreenOCRService.h"

#include "OpenboxDesk.h"

#include "Platform/Linux/AtspiFocusedElement.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/Linux/LoadedTextRecognizer.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11WindowCapture.h"

#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// One desk for the whole executable: openbox, a session bus of its own and the accessibility bus on it. The
// accessibility library connects once per process, so the buses stay for every test of the run.
struct AccessibilityDesk {
    PrivateSessionBus bus;
    QProcess launcher;
    OpenboxDesk desk;
    QString address;
    bool ready = false;

    AccessibilityDesk() {
        address = bus.start();
        if (address.isEmpty()) return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        if (!launcher.waitForStarted()) return;
        ready = desk.startWindowManager();
    }
    ~AccessibilityDesk() {
        launcher.kill();
        launcher.waitForFinished();
    }
    static AccessibilityDesk& shared() {
        static AccessibilityDesk desk;
        return desk;
    }
};

// One peer program with its window.
struct Peer {
    QProcess process;
    quint64 window = 0;

    bool start(const QStringList& arguments, bool accessible) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), AccessibilityDesk::shared().address);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (accessible) env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        else env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORLIN_CONTEXT_PEER), arguments);
        if (!waitUntil([&] { return process.canReadLine(); }, 10000)) return false;
        bool ok = false;
        window = process.readLine().trimmed().toULongLong(&ok, 16);
        if (!ok || !window) return false;
        // Qt's window id is the client window openbox manages and activates.
        return AccessibilityDesk::shared().desk.activate(xcb_window_t(window));
    }
    ~Peer() {
        process.kill();
        process.waitForFinished();
    }
};

struct ContextX11 : ::testing::Test {
    void SetUp() override {
        if (!PrivateSessionBus::available() || !QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
            GTEST_SKIP() << "no dbus-daemon or at-spi-bus-launcher";
        ASSERT_TRUE(AccessibilityDesk::shared().ready);
    }

    std::unique_ptr<ContextCaptureService> captureService(qint64 pid) {
        ContextCaptureService::Services services;
        services.windows = std::make_shared<X11ActiveWindowInfo>();
        services.focusedElement = std::make_shared<AtspiFocusedElement>();
        services.pasteboard = std::make_shared<QtPasteboard>();
        services.focusedWindow = [pid] { return WindowIdentifier{qint32(pid), QStringLiteral("Context Peer")}; };
        return std::make_unique<ContextCaptureService>(services);
    }
    RecordingContextSnapshot capture(ContextCaptureService& service, TranscriptionContextOptions options) {
        std::optional<RecordingContextSnapshot> result;
        service.capture(options, [&](RecordingContextSnapshot s) { result = s; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(RecordingContextSnapshot{});
    }
};

TEST_F(ContextX11, TheFocusedFieldAndItsSelectionComeFromAccessibility) {
    Peer peer;
    ASSERT_TRUE(peer.start({"--field", "Lunch at noon with Ann", "--select", "9", "4"}, true));
    const qint64 pid = peer.process.processId();
    auto service = captureService(pid);
    RecordingContextSnapshot snapshot;
    // The peer's application appears on the accessibility bus a moment after its window.
    EXPECT_TRUE(waitUntil([&] {
        snapshot = capture(*service, {true, true, false, false});
        return snapshot.focusedElementText.has_value();
    }, 15000));
    EXPECT_EQ(snapshot.focusedElementText, "Lunch at noon with Ann");
    EXPECT_EQ(snapshot.selectedText, "noon");
}

TEST_F(ContextX11, AProgramWithoutAccessibilityGivesItsPrimarySelection) {
    Peer peer;
    ASSERT_TRUE(peer.start({"--primary", "echo selected in a terminal"}, false));
    auto service = captureService(peer.process.processId());
    RecordingContextSnapshot snapshot;
    EXPECT_TRUE(waitUntil([&] {
        snapshot = capture(*service, {false, true, false, false});
        return snapshot.selectedText.has_value();
    }, 10000));
    EXPECT_EQ(snapshot.selectedText, "echo selected in a terminal");
    EXPECT_FALSE(snapshot.focusedElementText);
}

TEST_F(ContextX11, TheFocusedWindowsLinesAreRecognisedInOrder) {
    Peer peer;
    ASSERT_TRUE(peer.start({"--lines", "Quarterly report|Budget approved|Meeting on Friday"}, false));
    const qint64 pid = peer.process.processId();
    ScreenOCRService::Services services;
    services.focusedWindow = [pid] { return WindowIdentifier{qint32(pid), QStringLiteral("Context Peer")}; };
    services.capture = std::make_shared<X11WindowCapture>();
    services.recognizer = std::make_shared<LoadedTextRecognizer>();
    if (!services.recognizer->isAvailable()) GTEST_SKIP() << "no English recognition data";
    ScreenOCRService ocr(services);
    ocr.timeLimitMs = 60000; // this test checks what is read, not how fast
    std::optional<std::optional<QString>> text;
    ocr.captureFocusedWindowText([&](std::optional<QString> t) { text = t; });
    ASSERT_TRUE(waitUntil([&] { return text.has_value(); }, 70000));
    EXPECT_EQ(*text, "Quarterly report\nBudget approved\nMeeting on Friday");
}

} // namespace
