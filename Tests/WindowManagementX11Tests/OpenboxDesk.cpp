/*
 * Builds a live X11 desktop for tests and measures it from outside the application under test.
 * Monitors and windows are made by child processes, so the methods that start them go on to poll
 * until the effect is visible; the polls run Qt's event loop, so the test's own process keeps
 * handling events meanwhile. The window manager must be running before a window is opened, because
 * opening waits for its client list. Reads are round trips on one private connection, and a failed
 * read gives an empty, zero or null value instead of an error.
 */
#include "OpenboxDesk.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

OpenboxDesk::OpenboxDesk() {
    m_c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(m_c)) throw std::runtime_error("no X server for the desk");
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
}

OpenboxDesk::~OpenboxDesk() {
    // Monitors live on the server and would stay behind for the next test. The windows are ended
    // before their window manager, and the connection closes last.
    removeMonitors();
    for (const auto& p : m_windows) {
        p->kill();
        p->waitForFinished(2000);
    }
    m_openbox.stop();
    xcb_disconnect(m_c);
}

xcb_atom_t OpenboxDesk::atom(const char* name) {
    // The zero means the atom is created if it does not exist yet, so a name nobody has used still
    // gives a valid atom to compare with.
    auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, strlen(name), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

QList<quint32> OpenboxDesk::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, quint32 count) {
    auto* reply = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, property, type, 0, count), nullptr);
    QList<quint32> out;
    // A missing property has format 0, and one of another type comes back without a value; both
    // give an empty list.
    if (reply && reply->format == 32) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
        // The length is in bytes: four frame extents are 16 bytes, so 4 values. Values beyond
        // `count` are cut off.
        out = QList<quint32>(v, v + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

bool OpenboxDesk::startWindowManager() { return m_openbox.start(); }

// Openbox re-reads the monitors after a layout change; a window mapped meanwhile may never be shown. There is
// nothing to wait for but time.
void OpenboxDesk::settle() { QTest::qWait(300); }

namespace {
// Marks the monitors made here, so that removal leaves others on the display alone.
const QString monitorPrefix = QStringLiteral("quorlin-");

// The names of the monitors the display has now ("xrandr --listmonitors": " 0: +*name 1440/360x900/225+0+0 …").
QStringList monitorNames() {
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
    if (!xrandr.waitForFinished(5000)) return {};
    QStringList names;
    for (const QString& line : QString::fromUtf8(xrandr.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Strips the marks before the name, so "+*quorlin-0" gives "quorlin-0". The heading
        // "Monitors: 2" passes the test as well and adds "2", which the callers drop by prefix.
        if (fields.size() >= 2 && fields[0].endsWith(QLatin1Char(':'))) names << QString(fields[1]).remove(QRegularExpression(QStringLiteral("^[+*]+")));
    }
    return names;
}
} // namespace

bool OpenboxDesk::removeMonitors() {
    bool removed = false;
    for (const QString& name : monitorNames())
        if (name.startsWith(monitorPrefix)) {
            QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), name});
            removed = true;
        }
    if (removed) settle();
    // Lists the monitors again, so the result rests on what the display reports and not on the
    // exit codes.
    for (const QString& name : monitorNames())
        if (name.startsWith(monitorPrefix)) return false;
    return true;
}

bool OpenboxDesk::setMonitors(const QStringList& geometries) {
    if (!removeMonitors()) return false;
    for (int i = 0; i < geometries.size(); ++i) {
        int w = 0, h = 0, x = 0, y = 0;
        std::sscanf(geometries[i].toLatin1().constData(), "%dx%d+%d+%d", &w, &h, &x, &y);
        // xrandr wants a size in millimetres next to the pixels; four pixels per millimetre is
        // about 100 dpi. "1440x900+0+0" becomes "1440/360x900/225+0+0".
        const QString spec = QStringLiteral("%1/%2x%3/%4+%5+%6").arg(w).arg(w / 4).arg(h).arg(h / 4).arg(x).arg(y);
        const int code = QProcess::execute(QStringLiteral("xrandr"),
                                           {QStringLiteral("--setmonitor"), monitorPrefix + QString::number(i), spec,
                                            i == 0 ? QStringLiteral("screen") : QStringLiteral("none")});
        if (code != 0) return false;
    }
    settle();
    return QTest::qWaitFor(
        [&] {
            QStringList have;
            for (const QScreen* s : QGuiApplication::screens()) {
                // In X pixels: a scaled toolkit keeps a screen's corner and divides its size.
                const QRect g = s->geometry();
                // At a ratio of 2 a 1440 × 900 monitor is reported as 720 × 450; multiplying gives
                // the X size back.
                const QSize size = (QSizeF(g.size()) * s->devicePixelRatio()).toSize();
                have << QStringLiteral("%1x%2+%3+%4").arg(size.width()).arg(size.height()).arg(g.x()).arg(g.y());
            }
            QStringList want = geometries;
            // Qt may list the screens in another order, so both lists are sorted. The primary is
            // checked by its corner, so a layout needs its first monitor at +0+0 or the wait runs
            // out.
            have.sort();
            want.sort();
            return have == want && QGuiApplication::primaryScreen()->geometry().topLeft() == QPoint(0, 0);
        },
        5000);
}

xcb_window_t OpenboxDesk::openWindow(const QStringList& arguments) {
    auto process = std::make_shared<QProcess>();
    process->start(QStringLiteral(QUORLIN_TEST_WINDOW), arguments);
    // Kept before any wait, so the destructor also ends a program whose window never appeared.
    m_windows.append(process);
    if (!QTest::qWaitFor([&] { return process->canReadLine(); }, 5000)) return 0;
    bool ok = false;
    // The program prints its window id as its first line. Base 0 accepts both "0x…" and decimal.
    const xcb_window_t window = process->readLine().trimmed().toUInt(&ok, 0);
    if (!ok) return 0;
    // Managed once the window manager lists it and has put its frame around it.
    const xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
    const bool managed = QTest::qWaitFor(
        [&] { return cardinals(m_root, clientList, XCB_ATOM_WINDOW, 1024).contains(window); }, 5000);
    if (!managed) return 0;
    m_processes.insert(window, process->processId());
    return window;
}

xcb_window_t OpenboxDesk::openTopPanel(int width) {
    // The span counts pixels inclusively: a width of 1440 gives "0-1439".
    return openWindow({QStringLiteral("--title"), QStringLiteral("Panel"), QStringLiteral("--geometry"),
                       QStringLiteral("%1x25+0+0").arg(width), QStringLiteral("--panel-top"), QStringLiteral("25"),
                       QStringLiteral("--panel-span"), QStringLiteral("0-%1").arg(width - 1)});
}

qint64 OpenboxDesk::pidOf(xcb_window_t window) {
    const QList<quint32> pid = cardinals(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
    return pid.isEmpty() ? 0 : pid.first();
}

qint64 OpenboxDesk::processOf(xcb_window_t window) const { return m_processes.value(window); }

xcb_window_t OpenboxDesk::activeWindow() {
    const QList<quint32> v = cardinals(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    return v.isEmpty() ? 0 : v.first();
}

bool OpenboxDesk::activate(xcb_window_t window, quint32 time, int timeoutMs) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2; // a pager asks
    event.data.data32[1] = time;
    // The message goes to the root window, where the window manager listens through these two
    // masks; event.window names the window meant. The window manager may refuse, and then the wait
    // below returns false.
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_c);
    return QTest::qWaitFor([&] { return activeWindow() == window; }, timeoutMs);
}

QRect OpenboxDesk::clientRect(xcb_window_t window) {
    auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
    // A managed window's own position is relative to the frame around it, so its corner is
    // translated to root coordinates. Only the size comes from the geometry reply.
    auto* origin = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
    QRect r;
    if (geometry && origin) r = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return r;
}

bool OpenboxDesk::isViewable(xcb_window_t window) {
    auto* attributes = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

OpenboxDesk::Extents OpenboxDesk::extents(xcb_window_t window) {
    const QList<quint32> v = cardinals(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    // Without the property the extents are zero and the outer frame equals the client area. The
    // order left, right, top, bottom is the property's own and matches the struct.
    if (v.size() < 4) return {};
    return {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

QRect OpenboxDesk::outerFrame(xcb_window_t window) {
    const Extents e = extents(window);
    // With extents of 1, 1, 20 and 5 (left, right, top, bottom), a client at (1, 45, 718, 850)
    // gives the frame (0, 25, 720, 875).
    return clientRect(window).adjusted(-e.left, -e.top, e.right, e.bottom);
}

bool OpenboxDesk::waitForFrame(xcb_window_t window, const QRectF& expected, double tolerance, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            // Measured afresh on each poll, in whole pixels. An expected 437.5 can therefore never
            // match with tolerance 0, while 1 accepts 437 and 438.
            const QRect f = outerFrame(window);
            return std::abs(f.x() - expected.x()) <= tolerance && std::abs(f.y() - expected.y()) <= tolerance &&
                   std::abs(f.width() - expected.width()) <= tolerance &&
                   std::abs(f.height() - expected.height()) <= tolerance;
        },
        timeoutMs);
}

QList<xcb_atom_t> OpenboxDesk::wmState(xcb_window_t window) {
    return cardinals(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32);
}
