// Times the modes under a virtual display with openbox, against a stand-in kanata on a loopback port:
//  1. from asking the window manager to activate a window to kanata's reading of the ChangeLayer line, over 200
//     switches between two applications whose modes have layers (median, p95, worst);
//  2. the mode lookup and mouse target of one re-evaluation over 50 modes of 20 apps each, the front application
//     matching the last rule;
//  3. from the activation request to the mouse's selectProfile, with the 0.15 s debounce.
// Run with scripts/with-xvfb build/bench/Modes/ModesBench.
#include "OpenboxDesk.h"

#include "Modes/ModesModule.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/X11WorkspaceEvents.h"
#include "Support/FakeMouseDevice.h"
#include "Support/KanataStandIn.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

void print(const char* what, QList<double> ms, double limit) {
    std::sort(ms.begin(), ms.end());
    const double p95 = ms[qsizetype(double(ms.size() - 1) * 0.95)];
    std::printf("%-40s median %8.4f ms  p95 %8.4f ms  worst %8.4f ms  (limit %.1f ms)\n", what, ms[ms.size() / 2], p95,
                ms.last(), limit);
}

AppMode mode(const QString& name, const QString& layer, int profile, QList<ModeApp> apps) {
    AppMode m;
    m.name = name;
    m.kanataLayer = layer;
    m.mouseProfile = MouseProfileRef{QStringLiteral("redragon-m801"), profile};
    m.apps = std::move(apps);
    return m;
}

ModeApp byId(const QString& id) {
    ModeApp a;
    a.bundleId = id;
    return a;
}

// Two desktop entries whose windows carry the classes One and Two.
void writeEntries(const QString& data) {
    QDir().mkpath(data + QStringLiteral("/applications"));
    for (const char* name : {"One", "Two"})
        writeFileBytes(data + QStringLiteral("/applications/org.bench.%1.desktop").arg(QLatin1String(name)),
                       QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nStartupWMClass=%1\n")
                           .arg(QLatin1String(name), QStringLiteral(QUORLIN_TEST_WINDOW))
                           .toUtf8());
}

// Asks the window manager to activate the window, as a pager does (desk.activate() waits in 10 ms naps, which
// would delay the application's own events).
void requestActivation(OpenboxDesk& desk, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = desk.atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    xcb_connection_t* c = desk.connection();
    xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// Handles events without pausing until `done` holds; false after `timeoutMs`.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    writeEntries(dir.filePath(QStringLiteral("data")));
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorlin.app.Modes.info=false"));
    OpenboxDesk desk;
    if (!desk.startWindowManager()) {
        std::printf("openbox did not start (run under scripts/with-xvfb)\n");
        return 1;
    }
    auto windows = std::make_shared<X11Windows>();
    auto workspace = std::make_shared<GioWorkspace>([windows] { return std::static_pointer_cast<ApplicationWindows>(windows); });
    QElapsedTimer clock;
    clock.start();
    // Where the time goes: the desktop-id lookup, and the arrival of the activation event itself.
    qint64 lookupNs = 0;
    std::atomic<qint64> eventArrived{0};
    X11WorkspaceEvents::Lookups lookups;
    lookups.applicationId = [workspace, &lookupNs, &clock](const ClientWindow& w) {
        const qint64 start = clock.nsecsElapsed();
        auto id = workspace->applicationIdOf(w);
        lookupNs = clock.nsecsElapsed() - start;
        return id;
    };
    lookups.executablePath = [](qint32 pid) { return ProcProcessTable().executablePath(pid); };
    auto events = std::make_shared<X11WorkspaceEvents>(lookups);
    QObject probe;
    (void)events->observe(&probe, {{}, [&](const RunningApplication&) { eventArrived = clock.nsecsElapsed(); }, {}});

    KanataStandIn kanata;
    std::atomic<qint64> changeArrived{0};
    kanata.onChangeLayer = [&](const QString&) { changeArrived = clock.nsecsElapsed(); };
    auto mouse = std::make_shared<FakeMouseDevice>();

    ModesModule::Environment e;
    e.workspaceEvents = events;
    e.frontmost = [] { return FrontmostApp{}; };
    e.kanataPort = [&kanata] { return kanata.port(); };
    e.ownPid = QCoreApplication::applicationPid();
    ModesModule modes([mouse](const QString&) -> std::shared_ptr<MouseDevice> { return mouse; }, e);
    ModesConfig config;
    config.enabled = true;
    config.modes = {mode(QStringLiteral("One"), QStringLiteral("one"), 2, {byId(QStringLiteral("org.bench.One.desktop"))}),
                    mode(QStringLiteral("Two"), QStringLiteral("two"), 3, {byId(QStringLiteral("org.bench.Two.desktop"))})};
    modes.apply(config);
    modes.activate();
    kanata.waitForListeners(1);
    kanata.userSwitches(QStringLiteral("base"));
    (void)QTest::qWaitFor([&] { return modes.currentLayer() == QStringLiteral("base"); }, 3000);

    const xcb_window_t one = desk.openWindow({QStringLiteral("--title"), QStringLiteral("One"), QStringLiteral("--wm-class"), QStringLiteral("one,One")});
    const xcb_window_t two = desk.openWindow({QStringLiteral("--title"), QStringLiteral("Two"), QStringLiteral("--wm-class"), QStringLiteral("two,Two")});
    if (!one || !two) {
        std::printf("the test windows did not open\n");
        return 1;
    }

    // 1. Activation to the ChangeLayer line.
    QList<double> toKanata, toEvent, inLookup;
    for (int i = 0; i < 200; ++i) {
        const bool even = i % 2 == 0;
        const QString layer = even ? QStringLiteral("one") : QStringLiteral("two");
        changeArrived = 0;
        const qint64 start = clock.nsecsElapsed();
        requestActivation(desk, even ? one : two);
        if (!spinUntil([&] { return changeArrived.load() != 0; }, 3000)) {
            std::printf("switch %d: no ChangeLayer\n", i);
            return 1;
        }
        toKanata << double(changeArrived.load() - start) / 1e6;
        toEvent << double(eventArrived.load() - start) / 1e6;
        inLookup << double(lookupNs) / 1e6;
        // The next switch starts once the echo came back and the confirmation read of this one was answered.
        (void)QTest::qWaitFor([&] {
            const auto lines = kanata.peer().receivedLines();
            const auto confirmations = std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.contains("RequestCurrentLayerName"); });
            return modes.currentLayer() == layer && modes.pendingLayers().isEmpty() && confirmations >= i + 1;
        }, 3000);
        QTest::qWait(10);
    }
    print("activation to ChangeLayer (200 switches)", toKanata, 30);
    print("  of which: request to the event handled", toEvent, 30);
    print("  of which: the desktop-id lookup", inLookup, 30);

    // 2. One re-evaluation's lookups over 50 modes of 20 apps.
    ModesConfig many;
    many.enabled = true;
    for (int m = 0; m < 50; ++m) {
        QList<ModeApp> apps;
        for (int a = 0; a < 20; ++a) apps.append(byId(QStringLiteral("org.bench.App%1x%2.desktop").arg(m).arg(a)));
        many.modes.append(mode(QStringLiteral("Mode %1").arg(m), QStringLiteral("layer%1").arg(m), 1 + m % 5, apps));
    }
    const FrontmostApp last{QStringLiteral("org.bench.App49x19.desktop"), QStringLiteral("/usr/bin/app")};
    QList<double> lookup;
    for (int i = 0; i < 2000; ++i) {
        QElapsedTimer t;
        t.start();
        const auto found = ModeResolver::appMode(many, last);
        const auto target = ModeResolver::mouseTarget(many, found, QStringLiteral("layer7"));
        lookup << double(t.nsecsElapsed()) / 1e6;
        if (!found || !target) return 1;
    }
    print("update lookups, 50 modes x 20 apps", lookup, 0.1);

    // 3. Activation to the mouse's profile switch (after the 0.15 s debounce).
    QList<double> toMouse;
    for (int i = 0; i < 20; ++i) {
        const int before = int(mouse->selections().size());
        const qint64 start = clock.nsecsElapsed();
        requestActivation(desk, i % 2 ? one : two);
        if (!spinUntil([&] { return mouse->selections().size() > before; }, 3000)) {
            std::printf("switch %d: no profile selected\n", i);
            return 1;
        }
        toMouse << double(clock.nsecsElapsed() - start) / 1e6;
        (void)QTest::qWaitFor([&] { return modes.pendingLayers().isEmpty(); }, 3000);
        QTest::qWait(50);
    }
    print("activation to selectProfile (20 switches)", toMouse, 200);
    modes.deactivate();
    return 0;
}
