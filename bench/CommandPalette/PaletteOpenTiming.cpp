// Opening the palette to its first picture in its window under X (median and p95 of 50), the scan of 300 desktop
// entries, the main thread's stalls over 16 ms (a 1 ms ping's gaps) and its processor time over 20 openings and
// closings, before any AI answer and after one once the answer engine has stopped again, against the same ping
// while nothing happens; and, with a folder argument, screenshots of the open palette in the dark and light
// appearances.
// Each opening also counts the main thread's waits for the X server inside show(): answers it asked for on any
// connection (the toolkit's included) that had not come yet.
// Run under a virtual display with a window manager: scripts/with-xvfb build/bench/CommandPalette/PaletteOpenTiming
#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/Integrations/GitHubPaletteViews.h"
#include "CommandPalette/PaletteTransition.h"
#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "Platform/Linux/GioApplicationCatalogue.h"
#include "Platform/X11/X11Windows.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

// The main thread's waits for answers of the X server while `countingWaits` is set: answers asked for that had not
// come yet, on any connection.
std::atomic<bool> countingWaits = false;
std::atomic<int> xWaits = 0;
pid_t mainThread = 0;

using WaitForReply = void* (*)(xcb_connection_t*, unsigned, xcb_generic_error_t**);
using RequestCheck = xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t);

void* countedWait(xcb_connection_t* c, unsigned sequence, xcb_generic_error_t** e) {
    static const auto wait = reinterpret_cast<WaitForReply>(dlsym(RTLD_NEXT, "xcb_wait_for_reply"));
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!countingWaits || gettid() != mainThread) {
        reply = wait(c, sequence, &error);
    } else if (!xcb_poll_for_reply(c, sequence, &reply, &error)) {
        ++xWaits;
        reply = wait(c, sequence, &error);
    }
    if (e) *e = error;
    else std::free(error);
    return reply;
}

} // namespace

// The answers the toolkit and the platform layer wait for reach these first (the executable exports them): the
// extensions' answers through xcb_wait_for_reply(), the core protocol's through their own functions.
extern "C" void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
    return countedWait(c, request, e);
}

extern "C" xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    static const auto check = reinterpret_cast<RequestCheck>(dlsym(RTLD_NEXT, "xcb_request_check"));
    if (countingWaits && gettid() == mainThread) ++xWaits; // a round trip unless its error has come
    return check(c, cookie);
}

#define COUNTED_REPLY(name)                                                                                         \
    extern "C" name##_reply_t* name##_reply(xcb_connection_t* c, name##_cookie_t cookie, xcb_generic_error_t** e) { \
        return static_cast<name##_reply_t*>(countedWait(c, cookie.sequence, e));                                    \
    }
COUNTED_REPLY(xcb_get_property)
COUNTED_REPLY(xcb_get_input_focus)
COUNTED_REPLY(xcb_get_geometry)
COUNTED_REPLY(xcb_translate_coordinates)
COUNTED_REPLY(xcb_get_selection_owner)
COUNTED_REPLY(xcb_grab_keyboard)
COUNTED_REPLY(xcb_grab_pointer)
COUNTED_REPLY(xcb_intern_atom)
COUNTED_REPLY(xcb_query_pointer)
COUNTED_REPLY(xcb_get_window_attributes)
COUNTED_REPLY(xcb_query_tree)
COUNTED_REPLY(xcb_query_extension)
COUNTED_REPLY(xcb_get_keyboard_mapping)
COUNTED_REPLY(xcb_get_modifier_mapping)
COUNTED_REPLY(xcb_query_keymap)
#undef COUNTED_REPLY

namespace {

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Gaps of a 1 ms main-thread timer: how many exceed 16 ms (a frame), the longest, and how many of them the main
// thread spent over 16 ms working in (the rest of such a gap it waited: for the X server, or for a processor on a
// busy machine).
struct Ping {
    QTimer timer;
    double last = monotonicMs(), lastCpu = threadCpuMs(), worst = 0, worstWork = 0;
    int stalls = 0, busyStalls = 0;
    int phase = 0;             // which opening and closing runs
    QList<int> stallPhases;    // the phase of each stall
    Ping() {
        timer.setInterval(1);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double now = monotonicMs(), cpu = threadCpuMs();
            worst = std::max(worst, now - last);
            worstWork = std::max(worstWork, cpu - lastCpu);
            if (now - last > 16) {
                ++stalls;
                if (cpu - lastCpu > 16) ++busyStalls;
                stallPhases.append(phase);
                // With PALETTE_STALL_TIMES set, each stall's CLOCK_MONOTONIC window, to find it in a profile
                // recorded with `perf record -k CLOCK_MONOTONIC`.
                if (qEnvironmentVariableIsSet("PALETTE_STALL_TIMES"))
                    std::printf("stall %.3f-%.3f s (opening %d)\n", last / 1e3, now / 1e3, phase);
            }
            last = now;
            lastCpu = cpu;
        });
        timer.start();
    }
    void reset() {
        last = monotonicMs();
        lastCpu = threadCpuMs();
        worst = worstWork = 0;
        stalls = busyStalls = 0;
        stallPhases.clear();
    }
};

// Runs the event loop until `done` or the time is over, looking every millisecond; the thread sleeps between
// events, so its processor time is the work the events cost.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.start(1);
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// The first picture of the panel drawn into its window: the opening motion's frame, or the content when no motion
// runs (while one runs, the content paints only for the motion's pictures). The time is read once the event loop
// has handled the paint and its flush.
struct FirstPaint : QObject {
    QWidget* panel = nullptr;
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!panel || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->window() != panel || w == panel) return false;
        auto* overlay = panel->findChild<PaletteTransitionOverlay*>();
        if (w == overlay || !overlay || !overlay->isVisible()) painted = true;
        return false;
    }
};

// Whether the content is drawn while `on` (a picture of it for the opening motion, when none was current).
struct ContentPaints : QObject {
    QWidget* content = nullptr;
    bool on = false;
    bool painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (on && content && e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w == content || content->isAncestorOf(w)) painted = true;
        }
        return false;
    }
};

// With PALETTE_OPEN_TRACE set, what happens between show() and the first paint of the last openings (of the
// panel and of the plain window): the X events of the window as they are read and the Qt events of its window and
// widgets, each with its time since show() was called and its CLOCK_MONOTONIC time (to line it up with a trace of
// the window manager's requests). Lines are kept and printed after the paint, atoms by name.
struct OpenTrace : QObject, QAbstractNativeEventFilter {
    QWidget* panel = nullptr;
    double since = 0;
    bool on = false;
    struct Line {
        double at;
        QString what;
        xcb_atom_t atom = XCB_ATOM_NONE;
    };
    std::vector<Line> lines;
    void note(const QString& what, xcb_atom_t atom = XCB_ATOM_NONE) {
        if (on) lines.push_back({monotonicMs(), what, atom});
    }
    void begin(QWidget* window, const char* title) {
        panel = window;
        on = true;
        lines.clear();
        std::printf("%s:\n", title);
        since = monotonicMs();
    }
    void end() {
        on = false;
        xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        for (const Line& l : lines) {
            QString what = l.what;
            if (l.atom != XCB_ATOM_NONE) {
                if (auto* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, l.atom), nullptr)) {
                    what += QLatin1Char(' ') + QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
                    free(r);
                }
            }
            std::printf("  %7.2f ms  %.4f s  %s\n", l.at - since, l.at / 1e3, qPrintable(what));
        }
        lines.clear();
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (!on || !panel || type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<xcb_generic_event_t*>(message);
        const xcb_window_t w = xcb_window_t(panel->winId());
        switch (e->response_type & 0x7F) {
        case XCB_MAP_NOTIFY: if (reinterpret_cast<const xcb_map_notify_event_t*>(e)->window == w) note(QStringLiteral("X MapNotify")); break;
        case XCB_UNMAP_NOTIFY: if (reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window == w) note(QStringLiteral("X UnmapNotify")); break;
        case XCB_EXPOSE: if (reinterpret_cast<const xcb_expose_event_t*>(e)->window == w) note(QStringLiteral("X Expose")); break;
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
            if (r->window == w) note(QStringLiteral("X ReparentNotify to 0x%1").arg(r->parent, 0, 16));
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* r = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (r->window == w)
                note(QStringLiteral("X ConfigureNotify %1,%2 %3x%4%5").arg(r->x).arg(r->y).arg(r->width).arg(r->height)
                         .arg(e->response_type & 0x80 ? QStringLiteral(" (sent)") : QString()));
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (p->window == w) note(p->state == XCB_PROPERTY_DELETE ? QStringLiteral("X PropertyNotify deleted") : QStringLiteral("X PropertyNotify"), p->atom);
            break;
        }
        case XCB_FOCUS_IN: note(QStringLiteral("X FocusIn")); break;
        case XCB_CLIENT_MESSAGE: note(QStringLiteral("X ClientMessage"), reinterpret_cast<const xcb_client_message_event_t*>(e)->type); break;
        default: break;
        }
        return false;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!on || !panel) return false;
        const bool ourWindow = o == panel->windowHandle();
        const bool ourWidget = o->isWidgetType() && static_cast<QWidget*>(o)->window() == panel;
        if (!ourWindow && !ourWidget) return false;
        switch (e->type()) {
        case QEvent::Expose: note(ourWindow ? QStringLiteral("Qt Expose (window)") : QStringLiteral("Qt Expose")); break;
        case QEvent::UpdateRequest: note(ourWindow ? QStringLiteral("Qt UpdateRequest (window)") : QStringLiteral("Qt UpdateRequest (widget)")); break;
        case QEvent::Paint: note(QStringLiteral("Qt Paint ") + QLatin1String(o->metaObject()->className())); break;
        case QEvent::WindowActivate: note(QStringLiteral("Qt WindowActivate")); break;
        case QEvent::Show: if (o == panel) note(QStringLiteral("Qt Show")); break;
        case QEvent::Resize: if (o == panel) note(QStringLiteral("Qt Resize")); break;
        case QEvent::MetaCall: note(QStringLiteral("Qt MetaCall")); break;
        default: break;
        }
        return false;
    }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines show as they come, also through a pipe
    QTemporaryDir data;
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    for (int i = 0; i < 300; ++i) {
        QFile f(data.filePath(QStringLiteral("applications/bench-%1.desktop").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Bench Application %1\nExec=true\nIcon=utilities-terminal\n").arg(i).toUtf8());
    }
    // Our entries first; the system folders stay for the icon theme.
    qputenv("XDG_DATA_DIRS", (data.path() + QStringLiteral(":/usr/local/share:/usr/share")).toUtf8());
    qputenv("XDG_DATA_HOME", data.filePath(QStringLiteral("home")).toUtf8());
    QApplication app(argc, argv);

    QProcess openbox;
    const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (!wm.isEmpty()) {
        openbox.start(wm, {QStringLiteral("--sm-disable")});
        QThread::msleep(800);
    }

    auto catalogue = std::make_shared<GioApplicationCatalogue>();
    QElapsedTimer scan;
    scan.start();
    const qsizetype found = catalogue->applications().size();
    const double cold = scan.nsecsElapsed() / 1e6;
    scan.restart();
    catalogue->applications();
    const double warm = scan.nsecsElapsed() / 1e6;
    std::printf("Desktop-entry scan of %lld entries: first %.2f ms, again %.2f ms\n", (long long)found, cold, warm);

    QWidget other;
    other.setWindowTitle(QStringLiteral("Editor"));
    other.setGeometry(200, 150, 900, 600);
    other.show();
    spinUntil([&] { return other.isActiveWindow(); }, 2000);

    HaldenConfig config;
    auto model = std::make_unique<PaletteViewModel>([&config] { return config; }, std::make_unique<FrecencyTracker>(QString(), nullptr), QString());
    auto x11 = std::make_shared<X11Windows>();
    CommandPaletteModule module(std::move(model), {catalogue, x11, x11, [](const QUrl&) {}});
    module.activate();
    spinUntil([&] { return !module.appEnumerator().isScanning(); }, 5000);
    spinUntil([&] { return module.panel()->isPrepared(); }, 5000); // as it is a little while after start-up

    FirstPaint probe;
    app.installEventFilter(&probe);
    OpenTrace trace;
    const bool tracing = qEnvironmentVariableIsSet("PALETTE_OPEN_TRACE");
    if (tracing) {
        app.installEventFilter(&trace);
        app.installNativeEventFilter(&trace);
    }
    ContentPaints contentPaints;
    contentPaints.content = module.panel()->contentView();
    app.installEventFilter(&contentPaints);
    mainThread = gettid();
    std::vector<double> ms, inShow, waitsInShow;
    int pictureReady = 0, contentDrawnInShow = 0;
    double firstCpu = 0;
    for (int i = 0; i < 50; ++i) {
        // A little while after the last closing, as a person opens it again.
        if (spinUntil([&] { return module.panel()->hasTransitionPicture(); }, 2000)) ++pictureReady;
        probe.panel = module.panel();
        probe.painted = false;
        if (tracing && i >= 45) trace.begin(module.panel(), qPrintable(QStringLiteral("opening %1").arg(i + 1)));
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        xWaits = 0;
        countingWaits = true;
        contentPaints.painted = false;
        contentPaints.on = true;
        module.show();
        contentPaints.on = false;
        countingWaits = false;
        if (contentPaints.painted) ++contentDrawnInShow;
        inShow.push_back(t.nsecsElapsed() / 1e6);
        waitsInShow.push_back(xWaits);
        trace.note(QStringLiteral("show() returned"));
        spinUntil([&] { return probe.painted; }, 2000);
        ms.push_back(t.nsecsElapsed() / 1e6);
        trace.note(QStringLiteral("first paint seen"));
        if (trace.on) trace.end();
        if (i == 0) firstCpu = threadCpuMs() - cpu;
        module.panel()->animateDismiss();
        spinUntil([&] { return !module.panel()->isVisible(); }, 2000);
        spinUntil([&] { return other.isActiveWindow(); }, 500);
    }
    probe.panel = nullptr;
    std::printf("Opening to first paint (50 openings): median %.2f ms, p95 %.2f ms, max %.2f ms; of which in show(): median %.2f ms, "
                "p95 %.2f ms\n",
                percentile(ms, 0.5), percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()), percentile(inShow, 0.5),
                percentile(inShow, 0.95));
    std::printf("Waits for the X server in show(): median %.0f, max %.0f (first opening %.0f); the motion's picture drawn "
                "before the opening in %d of 50, the content drawn in show() in %d of 50\n",
                percentile(waitsInShow, 0.5), *std::max_element(waitsInShow.begin(), waitsInShow.end()), waitsInShow.front(),
                pictureReady, contentDrawnInShow);
    // The same for plain windows of the panel's size that draw nothing of their own, shown in turn: one of the
    // panel's kind, which the window manager leaves alone, and a managed one (framed by the window manager on every
    // map): the part of the time that is the window system's.
    {
        struct Plain : QWidget {
            bool painted = false;
            Plain(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}
            void paintEvent(QPaintEvent*) override { painted = true; }
        };
        struct Kind {
            const char* name;
            std::unique_ptr<Plain> window;
            std::vector<double> ms;
        };
        Kind kinds[] = {{"of the panel's kind", std::make_unique<Plain>(PalettePanel::windowFlags), {}},
                        {"managed by the window manager", std::make_unique<Plain>(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), {}}};
        for (Kind& kind : kinds) {
            kind.window->setAttribute(Qt::WA_TranslucentBackground);
            kind.window->setGeometry(module.panel()->geometry());
            kind.window->winId();
        }
        for (int i = 0; i < 50; ++i) {
            for (Kind& kind : kinds) {
                Plain& plain = *kind.window;
                plain.painted = false;
                if (tracing && i >= 48) trace.begin(&plain, qPrintable(QStringLiteral("plain window %1, opening %2").arg(QLatin1String(kind.name)).arg(i + 1)));
                QElapsedTimer t;
                t.start();
                plain.show();
                spinUntil([&] { return plain.painted; }, 2000);
                kind.ms.push_back(t.nsecsElapsed() / 1e6);
                trace.note(QStringLiteral("first paint seen"));
                if (trace.on) trace.end();
                plain.hide();
                spinUntil([] { return false; }, 50);
            }
        }
        for (const Kind& kind : kinds)
            std::printf("A plain window %s, shown to its first paint: median %.2f ms, p95 %.2f ms\n", kind.name,
                        percentile(kind.ms, 0.5), percentile(kind.ms, 0.95));
    }
    std::printf("The first opening: %.2f ms to first paint, %.2f ms in show(), %.2f ms main-thread processor time\n", ms.front(),
                inShow.front(), firstCpu);

    Ping ping;
    auto openAndClose = [&](const char* label) {
        double idleMs = 0;
        QSurface::SurfaceType surface = QSurface::RasterSurface;
        ping.reset();
        const double started = monotonicMs();
        const double cpuStarted = threadCpuMs();
        for (int i = 0; i < 20; ++i) {
            ping.phase = i + 1;
            module.show();
            spinUntil([&] { return module.panel()->isActiveWindow(); }, 2000);
            if (i == 0) surface = module.panel()->windowHandle()->surfaceType();
            spinUntil([] { return false; }, 300); // the opening spring
            module.panel()->animateDismiss();
            spinUntil([&] { return !module.panel()->isVisible(); }, 2000);
            spinUntil([&] { return other.isActiveWindow(); }, 500);
        }
        idleMs = monotonicMs() - started;
        const double cpuMs = threadCpuMs() - cpuStarted;
        const int stalls = ping.stalls, busyStalls = ping.busyStalls;
        const double worst = ping.worst, worstWork = ping.worstWork;
        QStringList where;
        for (int phase : std::as_const(ping.stallPhases)) where.append(QString::number(phase));
        ping.phase = 0;
        ping.reset();
        const double idleCpuStarted = threadCpuMs();
        spinUntil([] { return false; }, int(idleMs)); // the machine's own noise over as long
        const double idleCpuMs = threadCpuMs() - idleCpuStarted;
        double load[3] = {};
        ::getloadavg(load, 3);
        std::printf("20 openings and closings %s: %d main-thread stalls over 16 ms, longest %.1f ms, %d with over 16 ms of its "
                    "own work (most work between two pings %.1f ms); idle over as long: %d, longest %.1f ms (load %.1f); stalls "
                    "in openings %s; main-thread processor time per opening and closing %.1f ms (idle %.1f ms over as long); "
                    "drawn through %s\n",
                    label, stalls, worst, busyStalls, worstWork, ping.stalls, ping.worst, load[0],
                    qPrintable(where.join(QLatin1Char(','))), (cpuMs - idleCpuMs) / 20, idleCpuMs / 20,
                    surface == QSurface::OpenGLSurface ? "OpenGL" : "raster");
    };
    openAndClose("before any AI answer");
    {
        AIOutputView::setEngineIdleTime(std::chrono::milliseconds(1000));
        PaletteViewModel& vm = module.viewModel();
        vm.aiChatProvider = [](const QList<AIChatMessage>&, auto done) { done(QStringLiteral("An **answer** with $x^2$."), QString()); };
        module.show();
        spinUntil([&] { return module.panel()->isActiveWindow(); }, 2000);
        vm.enterAIChatMode(QStringLiteral("A question?"));
        spinUntil([] { return AIOutputView::webEngineRunning(); }, 20000);
        spinUntil([] { return false; }, 1500);
        module.panel()->animateDismiss();
        spinUntil([&] { return !module.panel()->isVisible(); }, 2000);
        spinUntil([] { return !AIOutputView::webEngineRunning(); }, 10000);
        // The closed panel is made anew for drawing without OpenGL and prepared (a few seconds later).
        spinUntil([&] { return module.panel()->isPrepared(); }, 15000);
        openAndClose("after an AI answer, the engine stopped");
    }

    if (argc > 1) {
        const QString folder = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(folder);
        PaletteViewModel& vm = module.viewModel();
        vm.aiChatProvider = [](const QList<AIChatMessage>&, auto done) {
            done(QStringLiteral("The integral is $\\int_0^1 x^2\\,dx = \\frac{1}{3}$, since\n\n$$\\int x^2\\,dx = \\frac{x^3}{3} + C$$\n\n"
                                "| n | n² |\n|---|---|\n| 2 | 4 |\n| 3 | 9 |\n\n`code` and a [link](https://example.com)."),
                 QString());
        };
        // The palette's views in turn: name, set-up after opening.
        const std::vector<std::pair<QString, std::function<void()>>> states{
            {QStringLiteral("results"), [&] { vm.handleSearchInput(QStringLiteral("bench app")); vm.moveSelection(1); }},
            {QStringLiteral("chat"), [&] { vm.enterAIChatMode(QStringLiteral("What is the integral of x² from 0 to 1?")); }},
            {QStringLiteral("chat-error"), [&] {
                 auto provider = vm.aiChatProvider;
                 vm.aiChatProvider = [](const QList<AIChatMessage>&, auto done) { done(std::nullopt, QStringLiteral("The provider answered HTTP 401.")); };
                 vm.enterAIChatMode(QStringLiteral("Hello?"));
                 spinUntil([] { return false; }, 100);
                 vm.aiChatProvider = provider;
             }},
            {QStringLiteral("help"), [&] { vm.setActiveFilterMode(FilterMode::clipboard()); vm.setSearchText(QString()); vm.showShortcutHelp = true; Q_EMIT vm.changed(); }},
            {QStringLiteral("web-hints"), [&] { vm.setActiveFilterMode(FilterMode::web()); vm.setSearchText(QString()); }},
            {QStringLiteral("clipboard-hints"), [&] { vm.setActiveFilterMode(FilterMode::clipboard()); vm.setSearchText(QString()); }},
            {QStringLiteral("commit"), [&] {
                 auto commit = std::make_shared<GitHubCommitMessage>(QStringLiteral("/home/user/src/quorlin"));
                 commit->message = QStringLiteral("Fix the help");
                 vm.openSubView(commit);
             }},
        };
        for (const auto& [name, appearance] : {std::pair{"dark", QNAppearance::dark}, std::pair{"light", QNAppearance::light}}) {
            AppearanceService::forceAppearance(module.panel(), appearance);
            for (const auto& [state, setUp] : states) {
                module.show();
                spinUntil([&] { return module.panel()->isActiveWindow(); }, 2000);
                setUp();
                spinUntil([] { return false; }, state.startsWith(QLatin1String("chat")) ? 3000 : 900);
                const QString path = folder + QStringLiteral("/palette-%1-%2.png").arg(state, QLatin1String(name));
                QGuiApplication::primaryScreen()->grabWindow(0).save(path);
                std::printf("Screenshot: %s\n", qPrintable(path));
                module.panel()->animateDismiss();
                spinUntil([&] { return !module.panel()->isVisible(); }, 2000);
            }
        }
    }
    module.deactivate();
    if (openbox.state() != QProcess::NotRunning) {
        openbox.terminate();
        openbox.waitForFinished(2000);
    }
    return 0;
}
