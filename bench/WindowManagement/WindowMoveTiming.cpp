// Latency of a window snap: from Super+Left (or Super+Right) typed through XTest to the other application's outer
// frame read back at its target, under openbox, over 200 moves. Prints the median and the 95th percentile.
#include "OpenboxDesk.h"

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11ScreenLayout.h"
#include "Platform/X11/X11WindowControl.h"
#include "WindowManagement/WindowManagementModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTest>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int moves = 200;
constexpr quint32 superL = 0xffeb, leftKey = 0xff51, rightKey = 0xff53;

void fake(xcb_connection_t* c, xcb_key_symbols_t* symbols, quint8 type, quint32 keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    xcb_test_fake_input(c, type, codes ? codes[0] : 0, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(codes);
}

void typeShortcut(xcb_connection_t* c, xcb_key_symbols_t* symbols, quint32 arrow) {
    fake(c, symbols, XCB_KEY_PRESS, superL);
    fake(c, symbols, XCB_KEY_PRESS, arrow);
    fake(c, symbols, XCB_KEY_RELEASE, arrow);
    fake(c, symbols, XCB_KEY_RELEASE, superL);
    xcb_flush(c);
}

double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[i];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorlin.*=false"));
    OpenboxDesk desk;
    if (!desk.startWindowManager() || !desk.setMonitors({QStringLiteral("1440x900+0+0")}) || !desk.openTopPanel(1440)) {
        std::fprintf(stderr, "WindowMoveTiming: no window manager or screen layout (run under scripts/with-xvfb)\n");
        return 1;
    }
    const xcb_window_t window = desk.openWindow({"--title", "Editor", "--geometry", "400x300+100+100"});
    if (!window || !desk.activate(window)) return 1;

    auto& registry = PlatformRegistry::shared();
    registry.set<WindowControl>(std::make_shared<X11WindowControl>());
    registry.set<ScreenLayout>(std::make_shared<X11ScreenLayout>());
    WindowManagementModule module(WindowManagementModule::Environment::standard());

    X11GlobalHotKeys hotKeys;
    const quint16 super = ModifierSet::leftCommand.rawValue;
    if (!hotKeys.installHandler([&](quint32 id, GlobalHotKeys::Event event) {
            if (event == GlobalHotKeys::Event::pressed)
                module.handleShortcut(id == 1 ? QStringLiteral("window.leftHalf") : QStringLiteral("window.rightHalf"));
        }) ||
        !hotKeys.registerHotKey(1, KeyCode::leftArrow, super) || !hotKeys.registerHotKey(2, KeyCode::rightArrow, super)) {
        std::fprintf(stderr, "WindowMoveTiming: global hot keys are not available\n");
        return 1;
    }

    xcb_connection_t* typist = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(typist);
    QList<double> latencies;
    for (int i = 0; i < moves; ++i) {
        const bool left = i % 2 == 0;
        const QRectF target = left ? QRectF(0, 25, 720, 875) : QRectF(720, 25, 720, 875);
        QElapsedTimer timer;
        timer.start();
        typeShortcut(typist, symbols, left ? leftKey : rightKey);
        if (!desk.waitForFrame(window, target, 1, 2000)) {
            std::fprintf(stderr, "WindowMoveTiming: move %d did not arrive\n", i + 1);
            return 1;
        }
        latencies.append(double(timer.nsecsElapsed()) / 1e6);
        QTest::qWait(200); // the move's checks end, as between two presses of a person
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(typist);
    std::printf("window snap, shortcut to frame at target, %d moves: median %.1f ms, p95 %.1f ms\n", moves,
                percentile(latencies, 0.5), percentile(latencies, 0.95));
    return 0;
}
