// Times, on the X server named by DISPLAY:
// - grabbing 150 bindings at start (the registry's bindings handed to the hot-key manager);
// - giving them all back and taking them again, as each opening and closing of the palette does;
// - an XTEST key press until the registered handler runs, over 300 presses.
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyPoster.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Stats {
    double median, p95, max;
};

// Takes the samples by value, so sorting leaves the caller's order alone. Percentiles are picked
// by index, without interpolation: 20 samples give element 10 as the median and element 19, also
// the maximum, as the p95; 300 samples give elements 150 and 285. The list must not be empty,
// since size() - 1 would wrap around and back() would have nothing to return.
Stats stats(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
    return {at(0.5), at(0.95), samples.back()};
}

// 150 distinct combinations: 30 keys (letters and digits) with five modifier sets.
QList<ShortcutBinding> bindings() {
    const quint16 keys[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 31, 32, 34,
                            35, 37, 38, 40, 45, 18, 19, 20, 21, 23};
    const ModifierSet mods[] = {ModifierSet::leftControl | ModifierSet::leftOption,
                                ModifierSet::leftControl | ModifierSet::leftShift,
                                ModifierSet::leftOption | ModifierSet::leftCommand,
                                ModifierSet::leftControl | ModifierSet::leftOption | ModifierSet::leftCommand,
                                ModifierSet::leftShift | ModifierSet::leftOption | ModifierSet::leftCommand};
    QList<ShortcutBinding> out;
    // The id holds both the modifier value and the key code, so no two of the 150 share one. That
    // matters because handlers are run and hot keys given back by id.
    for (ModifierSet m : mods)
        for (quint16 k : keys)
            out.append({QStringLiteral("bench.%1.%2").arg(m.rawValue).arg(k), "bench", "Bench", k, m,
                        ModifierMatchStrategy::exact});
    return out;
}

// Sends key events over an X connection of its own, so a press travels through the server to the
// hot keys instead of being handed over inside the process.
class XTestSender {
public:
    // The key symbols are read through m_c, so m_c must stay declared before m_symbols: members
    // are initialised in declaration order.
    XTestSender() : m_c(xcb_connect(nullptr, nullptr)), m_symbols(xcb_key_symbols_alloc(m_c)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XTestSender() {
        // The symbol table uses the connection, so it is freed before disconnecting.
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }
    // Uses the first key code the server lists for the keysym, so the keysym must be on the
    // current keyboard map. The caller owns the returned array and frees it.
    void key(quint32 keysym, bool press) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        xcb_test_fake_input(m_c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, m_root, 0, 0, 0);
        std::free(codes);
        // Without the flush the request could stay in xcb's output buffer, and the main loop would
        // wait for a press that was never sent.
        xcb_flush(m_c);
    }

private:
    xcb_connection_t* m_c;
    xcb_key_symbols_t* m_symbols;
    xcb_window_t m_root;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "HotkeyEngineTiming needs an X server (run it under scripts/with-xvfb)\n");
        return 1;
    }
    auto hotKeys = std::make_shared<X11GlobalHotKeys>();
    ShortcutRegistry registry;
    CarbonHotkeyManager manager(hotKeys, std::make_shared<X11KeyPoster>());
    // The handlers below capture this, latencies and clock by reference. Each press stores its
    // start here, and the handler subtracts it from the current time to get milliseconds.
    qint64 pressedAt = 0;
    std::vector<double> latencies;
    QElapsedTimer clock;
    clock.start();
    bool released = false;
    // A press goes from the manager to the registry by id, and the registry runs the handler that
    // records the latency. The second callback reports the release, which the press loop waits
    // for.
    manager.start([&](const QString& id) { registry.executeHandler(id); },
                  [&](const QString&) { released = true; });

    // Start-up: the modules' bindings fill the registry, then every bound one goes to the manager.
    const QList<ShortcutBinding> all = bindings();
    for (const ShortcutBinding& b : all) registry.registerBinding(b, [&] { latencies.push_back((clock.nsecsElapsed() - pressedAt) / 1e6); });
    registry.setCarbonHotkeyManager(&manager);
    std::vector<double> grabTimes;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer grab;
        grab.start();
        for (const ShortcutBinding& b : registry.bindings()) manager.registerBinding(b.id, *b.keyCode, b.modifiers);
        grabTimes.push_back(grab.nsecsElapsed() / 1e6);
        // Every run but the last gives the bindings back, so the next one grabs from nothing. The
        // last run keeps its 150 for the suspend and press measurements below.
        if (run < 19)
            for (const ShortcutBinding& b : all) manager.unregister(b.id);
    }
    const Stats grab = stats(grabTimes);
    std::printf("grab %lld bindings: median %.2f ms, p95 %.2f ms, max %.2f ms (20 runs)\n",
                qint64(all.size()), grab.median, grab.p95, grab.max);

    // The palette's open and close: every hot key given back, then taken again.
    std::vector<double> suspendTimes, resumeTimes;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer step;
        step.start();
        manager.suspend(SuspensionReason::palette);
        suspendTimes.push_back(step.nsecsElapsed() / 1e6);
        step.restart();
        // Resumes with the same reason that suspended. Each run ends with the hot keys taken
        // again, so the next run starts alike and the key presses later still find their binding.
        manager.resume(SuspensionReason::palette);
        resumeTimes.push_back(step.nsecsElapsed() / 1e6);
    }
    const Stats suspended = stats(suspendTimes), resumed = stats(resumeTimes);
    std::printf("suspend %lld hot keys: median %.2f ms, p95 %.2f ms; resume: median %.2f ms, p95 %.2f ms (20 runs)\n",
                qint64(all.size()), suspended.median, suspended.p95, resumed.median, resumed.p95);

    // Control+Option+K, pressed 300 times.
    XTestSender sender;
    // The two modifiers go down once and stay held, so each round sends only K; they are released
    // after the loop.
    sender.key(0xffe3, true);
    sender.key(0xffe9, true);
    const int presses = 300;
    for (int i = 0; i < presses; ++i) {
        // The handler adds one sample per press, so a larger count than this shows that it has
        // run. The latency is taken inside the handler, so the time this loop needs to notice it
        // is not included.
        const size_t before = latencies.size();
        // Cleared before the press, so the second wait can only end on a release reported in this
        // round. Waiting for it keeps one press from running into the next.
        released = false;
        pressedAt = clock.nsecsElapsed();
        sender.key(0x6b, true);
        while (latencies.size() == before) app.processEvents(QEventLoop::WaitForMoreEvents);
        sender.key(0x6b, false);
        while (!released) app.processEvents(QEventLoop::WaitForMoreEvents);
    }
    sender.key(0xffe9, false);
    sender.key(0xffe3, false);
    const Stats press = stats(latencies);
    std::printf("XTEST press to handler: median %.3f ms, p95 %.3f ms, max %.3f ms (%d presses)\n", press.median,
                press.p95, press.max, presses);
    return 0;
}
