/*
 * Reads and operates other programs' accessible trees through libatspi, on a private session bus
 * with its own accessibility bus. The first use starts both buses, and they last until the process
 * ends. A test starts a Program in that environment, finds its root with application() by process
 * id, then searches below it and reads or acts on what it finds. Most reads are calls into the
 * other program that can fail at any time, so errors are freed on the spot and become an empty,
 * null or zero result where the function has one.
 */
#include "Support/Atspi/AtspiReader.h"

#include "Support/ChildTestRun.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>

namespace Atspi {

namespace {

const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// Takes over both pointers and frees them, so callers must not touch either again. An error or a
// null text gives nullopt, while an empty text remains a value.
std::optional<QString> taken(gchar* text, GError* error) {
    if (error) g_error_free(error);
    if (!text) return std::nullopt;
    QString out = QString::fromUtf8(text);
    g_free(text);
    return error ? std::nullopt : std::optional<QString>(out);
}

// The launcher and its session bus, ended with the process.
struct Buses {
    PrivateSessionBus session;
    QProcess launcher;
    QString sessionAddress;
    QString why; // empty once both run and libatspi is connected

    // Each step needs the one before it, so the first failure leaves its reason in `why` and stops
    // there.
    Buses() {
        if (!PrivateSessionBus::available() || !QFile::exists(launcherPath)) {
            why = QStringLiteral("no dbus-daemon or at-spi-bus-launcher");
            return;
        }
        sessionAddress = session.start();
        if (sessionAddress.isEmpty()) {
            why = QStringLiteral("the session bus did not start");
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without this the launcher would inherit the user's own session bus and offer its
        // accessibility bus there.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);
        launcher.setProcessEnvironment(environment);
        // Runs in the child between fork and exec. The kernel then sends SIGTERM when the thread
        // that started the launcher ends, so a crashed test program leaves no launcher behind;
        // that thread therefore has to live as long as the buses are needed.
        launcher.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        launcher.start(launcherPath, {QStringLiteral("--launch-immediately")});
        if (!launcher.waitForStarted()) {
            why = QStringLiteral("at-spi-bus-launcher did not start");
            return;
        }
        QString address;
        {
            // A named connection, apart from Qt's shared session bus. The block ends the
            // connection and interface objects before the name is disconnected below.
            QDBusConnection connection = QDBusConnection::connectToBus(sessionAddress, QStringLiteral("accessibility bus lookup"));
            QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), connection);
            // A started process has not necessarily claimed its bus name yet, so the call is
            // repeated. An error reply counts as no address and leads to another try.
            waitUntil([&] {
                const QDBusReply<QString> reply = bus.call(QStringLiteral("GetAddress"));
                address = reply.isValid() ? reply.value() : QString();
                return !address.isEmpty();
            }, 10000);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("accessibility bus lookup"));
        if (address.isEmpty()) {
            why = QStringLiteral("the accessibility bus never gave its address");
            return;
        }
        // libatspi reads the address once, here. Programs find the bus through the session bus: Qt 6.4 never joins
        // one named by AT_SPI_BUS_ADDRESS (it tells itself before it listens), so they must not inherit it.
        qputenv("AT_SPI_BUS_ADDRESS", address.toUtf8());
        const int status = atspi_init();
        qunsetenv("AT_SPI_BUS_ADDRESS");
        if (status != 0) why = QStringLiteral("libatspi did not connect");
    }
    // Runs before the members are destroyed, and `session`, declared first, goes last, so the
    // launcher still has its session bus while it shuts down. It gets three seconds before it is
    // killed.
    ~Buses() {
        // The launcher ends its accessibility bus, and with it the registry, on SIGTERM.
        launcher.terminate();
        if (!launcher.waitForFinished(3000)) launcher.kill();
        launcher.waitForFinished();
    }
};

Buses& buses() {
    // Built on the first call and shared from then on. A failed start is kept as well: later calls
    // report the same reason and do not try again.
    static Buses all;
    return all;
}

} // namespace

bool startBus(QString* why) {
    if (why) *why = buses().why;
    return buses().why.isEmpty();
}

// Starts the buses if nothing has yet. After a failed start the address may be empty, so
// startBus() should be checked first.
QProcessEnvironment programEnvironment() {
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), buses().sessionAddress);
    // Qt otherwise waits for a sign that assistive technology is in use before it offers its
    // accessible tree.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return env;
}

// Null until the program has registered on the accessibility bus, which happens some time after it
// starts, so a caller has to ask repeatedly.
Ref<AtspiAccessible> application(qint64 pid) {
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    // With caching off, each read asks the program itself, and a test does not see a name or child
    // list from before a change.
    atspi_accessible_set_cache_mask(desktop.get(), ATSPI_CACHE_NONE);
    for (int i = 0, n = childCount(desktop.get()); i < n; ++i) {
        Ref<AtspiAccessible> app = childAt(desktop.get(), i);
        if (!app) continue;
        GError* error = nullptr;
        const guint appPid = atspi_accessible_get_process_id(app.get(), &error);
        // A program may leave the bus between being listed and being asked; it is passed over and
        // the search goes on.
        if (error) {
            g_error_free(error);
            continue;
        }
        if (qint64(appPid) != pid) continue;
        atspi_accessible_set_cache_mask(app.get(), ATSPI_CACHE_NONE);
        return app;
    }
    return nullptr;
}

Program::Program(const QString& testName, const QString& role) {
    ChildTestRun::start(m_process, testName, role, programEnvironment());
}

Program::~Program() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished();
}

// readAll() empties the pipe, so the pieces are gathered and each call returns everything since
// the start. A line that arrives in two halves is whole on a later call.
QByteArray Program::output() { return m_output += m_process.readAll(); }

QString nameOf(AtspiAccessible* a) {
    GError* error = nullptr;
    return taken(atspi_accessible_get_name(a, &error), error).value_or(QString());
}

QString descriptionOf(AtspiAccessible* a) {
    GError* error = nullptr;
    return taken(atspi_accessible_get_description(a, &error), error).value_or(QString());
}

AtspiRole roleOf(AtspiAccessible* a) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(a, &error);
    if (error) g_error_free(error);
    return role;
}

bool hasState(AtspiAccessible* a, AtspiStateType state) {
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(a));
    return states && atspi_state_set_contains(states.get(), state);
}

// An error counts as no children, so loops over a node that has gone simply do not run.
int childCount(AtspiAccessible* a) {
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(a, &error);
    if (error) g_error_free(error);
    return error ? 0 : count;
}

Ref<AtspiAccessible> childAt(AtspiAccessible* a, int index) {
    GError* error = nullptr;
    Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(a, index, &error));
    if (error) g_error_free(error);
    return child;
}

Ref<AtspiAccessible> parentOf(AtspiAccessible* a) {
    GError* error = nullptr;
    Ref<AtspiAccessible> parent(atspi_accessible_get_parent(a, &error));
    if (error) g_error_free(error);
    return parent;
}

int indexInParent(AtspiAccessible* a) {
    GError* error = nullptr;
    const int index = atspi_accessible_get_index_in_parent(a, &error);
    if (error) g_error_free(error);
    return index;
}

namespace {
// Goes depth first, testing a child before its descendants, so the first match in tree order wins.
// With `showing`, a hidden child is dropped together with everything below it. The limit tests
// nodes down to 40 levels below the start and ends the search in a tree that leads back into
// itself.
Ref<AtspiAccessible> findBelow(AtspiAccessible* node, const std::function<bool(AtspiAccessible*)>& match, bool showing, int depth) {
    if (depth >= 40) return nullptr;
    for (int i = 0, n = childCount(node); i < n; ++i) {
        Ref<AtspiAccessible> child = childAt(node, i);
        if (!child || (showing && !hasState(child.get(), ATSPI_STATE_SHOWING))) continue;
        if (match(child.get())) return child;
        if (Ref<AtspiAccessible> found = findBelow(child.get(), match, showing, depth + 1)) return found;
    }
    return nullptr;
}
} // namespace

// The start node itself is not tested, only what lies below it.
Ref<AtspiAccessible> find(AtspiAccessible* node, const std::function<bool(AtspiAccessible*)>& match, bool showing) {
    return findBelow(node, match, showing, 0);
}

Ref<AtspiAccessible> find(AtspiAccessible* node, AtspiRole role, const QString& name) {
    // The role is compared first, so the name, another call to the program, is fetched only for
    // nodes of the right role.
    return find(node, [&](AtspiAccessible* a) { return roleOf(a) == role && nameOf(a) == name; });
}

// Tells a node without a text interface, nullopt, from one whose text is empty. The end offset -1
// means up to the last character.
std::optional<QString> textOf(AtspiAccessible* a) {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(a));
    if (!text) return std::nullopt;
    GError* error = nullptr;
    return taken(atspi_text_get_text(text.get(), 0, -1, &error), error);
}

std::optional<Value> valueOf(AtspiAccessible* a) {
    Ref<AtspiValue> value(atspi_accessible_get_value_iface(a));
    if (!value) return std::nullopt;
    GError* error = nullptr;
    Value out;
    out.current = atspi_value_get_current_value(value.get(), &error);
    // A GError must be null when it is passed on, so the first failure skips the remaining reads.
    // The whole value is then dropped, not returned half filled.
    if (!error) out.minimum = atspi_value_get_minimum_value(value.get(), &error);
    if (!error) out.maximum = atspi_value_get_maximum_value(value.get(), &error);
    if (!error) out.step = atspi_value_get_minimum_increment(value.get(), &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return out;
}

bool setValue(AtspiAccessible* a, double value) {
    Ref<AtspiValue> iface(atspi_accessible_get_value_iface(a));
    if (!iface) return false;
    GError* error = nullptr;
    const gboolean done = atspi_value_set_current_value(iface.get(), value, &error);
    if (error) g_error_free(error);
    return done;
}

bool doAction(AtspiAccessible* a, const QString& name) {
    Ref<AtspiAction> action(atspi_accessible_get_action_iface(a));
    if (!action) return false;
    GError* error = nullptr;
    const int n = atspi_action_get_n_actions(action.get(), &error);
    for (int i = 0; !error && i < n; ++i) {
        // The error is not handed to taken(), which would free it while the loop still needs it. A
        // failed read gives an empty name, the loop condition then sees the error, and it is freed
        // after the loop.
        if (taken(atspi_action_get_action_name(action.get(), i, &error), nullptr).value_or(QString()) != name) continue;
        const gboolean done = atspi_action_do_action(action.get(), i, &error);
        if (error) g_error_free(error);
        return done;
    }
    if (error) g_error_free(error);
    return false;
}

// One line per entry with its state: a selected and focused entry "Dark" becomes "Dark *
// (focused)". Entries that cannot be fetched are left out.
QStringList entriesOf(AtspiAccessible* list) {
    QStringList out;
    for (int i = 0, n = childCount(list); i < n; ++i)
        if (Ref<AtspiAccessible> entry = childAt(list, i))
            out << nameOf(entry.get()) + (hasState(entry.get(), ATSPI_STATE_SELECTED) ? QStringLiteral(" *") : QString()) +
                       (hasState(entry.get(), ATSPI_STATE_FOCUSED) ? QStringLiteral(" (focused)") : QString());
    return out;
}

Events::Events(const QStringList& kinds) : m_kinds(kinds) {
    // The listener keeps a plain pointer to this object, so the object must stay at its address
    // until the destructor has run.
    m_listener = atspi_event_listener_new(&Events::received, this, nullptr);
    for (const QString& kind : kinds) {
        GError* error = nullptr;
        atspi_event_listener_register(m_listener, kind.toUtf8().constData(), &error);
        if (error) g_error_free(error);
    }
}

// Each kind is deregistered with the string it was registered with, before the listener is
// released, so that no event reaches a destroyed object.
Events::~Events() {
    for (const QString& kind : std::as_const(m_kinds)) {
        GError* error = nullptr;
        atspi_event_listener_deregister(m_listener, kind.toUtf8().constData(), &error);
        if (error) g_error_free(error);
    }
    g_object_unref(m_listener);
}

void Events::received(AtspiEvent* event, void* self) {
    Event e;
    e.type = QString::fromUtf8(event->type);
    e.detail1 = event->detail1;
    if (event->source) {
        // Name and role are fetched as the event arrives, since the source may have changed or
        // gone by the time a test looks.
        e.name = nameOf(event->source);
        e.role = roleOf(event->source);
        GError* error = nullptr;
        e.pid = atspi_accessible_get_process_id(event->source, &error);
        if (error) g_error_free(error);
    }
    static_cast<Events*>(self)->m_events.append(e);
    // libatspi hands the callback an event of its own, which would leak if it were not freed here.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// Listening covers all programs on the bus, hence the process id. The type must match in full, and
// names come in order of arrival with repeats kept.
QStringList Events::names(const QString& type, qint64 pid) const {
    QStringList out;
    for (const Event& e : m_events)
        if (e.type == type && e.pid == pid) out << e.name;
    return out;
}

} // namespace Atspi
