// Prints the dictation context of a window of the desktop, with all four options: its application, window title,
// focused field, selection, clipboard and screen text.
//   ContextCaptureBench [--window ID]   ID in decimal or 0x hex; without it the focused window
// The window is brought to the front first, so the capture sees it as the user would.
#include "VoiceTranscription/ContextCaptureService.h"
#include "VoiceTranscription/ScreenOCRService.h"

#include "Platform/ActiveWindowInfo.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/LoadedTextRecognizer.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Platform.h"

#include "Support/TestFolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>

namespace {

void print(const char* label, const std::optional<QString>& value) {
    std::printf("%-14s %s\n", label, value ? qUtf8Printable(QStringLiteral("\"%1\"").arg(*value)) : "(absent)");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorlin.*.debug=false"));
    PlatformRegistry& platform = PlatformRegistry::shared();
    installLinuxPlatformBackends(platform);
    installX11PlatformBackends(platform);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--window"));
    if (at >= 0 && at + 1 < args.size()) {
        bool ok = false;
        const quint64 id = args.at(at + 1).toULongLong(&ok, 0);
        if (!ok) {
            std::fprintf(stderr, "ContextCaptureBench: --window takes a window id\n");
            return 2;
        }
        const auto windows = platform.get<ActiveWindowInfo>();
        const auto activated = windows ? windows->activateWindow(id, 2000) : Result<bool, PlatformError>(false);
        if (!activated || !*activated) std::fprintf(stderr, "ContextCaptureBench: window %s did not come to the front\n", qUtf8Printable(args.at(at + 1)));
    }
    ScreenOCRService ocr(ScreenOCRService::Services::standard());
    ContextCaptureService capture(ContextCaptureService::Services::standard(&ocr));
    std::optional<RecordingContextSnapshot> snapshot;
    QElapsedTimer clock;
    clock.start();
    capture.capture({true, true, true, true}, [&](RecordingContextSnapshot s) { snapshot = s; });
    waitUntil([&] { return snapshot.has_value(); }, 10000);
    if (!snapshot) return 1;
    print("application", snapshot->appName);
    print("bundle id", snapshot->bundleId);
    print("window title", snapshot->windowTitle);
    print("focused field", snapshot->focusedElementText);
    print("selection", snapshot->selectedText);
    print("clipboard", snapshot->clipboardText);
    print("screen text", snapshot->screenText);
    std::printf("(captured in %lld ms)\n", qlonglong(clock.elapsed()));
    return 0;
}
