#pragma once

// What a screen reader sees of a program on the desktop's accessibility bus (AT-SPI), read with libatspi: a bus of
// the test's own, the program's tree of accessible objects, their roles, names, states, values and actions, and the
// events they send.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atspi/atspi.h>

#include <functional>
#include <memory>
#include <optional>

namespace Atspi {

// Owns one reference of a libatspi object.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using Ref = std::unique_ptr<T, Unref>;

// A session bus and an accessibility bus (at-spi-bus-launcher, whose registry the bus starts), started once per
// process and kept to its end: libatspi connects once per process. False, with why, where they cannot run.
bool startBus(QString* why);
// What a program needs to join that bus with its accessibility on: the session bus, the X platform (the bridge is
// the X platform's) and QT_LINUX_ACCESSIBILITY_ALWAYS_ON.
QProcessEnvironment programEnvironment();

// The application of process `pid` on the bus, read fresh on every call (no cached names or states); null while
// it has not joined.
Ref<AtspiAccessible> application(qint64 pid);

// One test of this executable started again as a program on the bus (ChildTestRun with programEnvironment()),
// ended with the object.
class Program {
public:
    Program(const QString& testName, const QString& role);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() { return m_process.waitForStarted(); }
    qint64 pid() const { return m_process.processId(); }
    // All it printed so far.
    QByteArray output();
    // Its application on the bus; null until it joined.
    Ref<AtspiAccessible> application() const { return Atspi::application(pid()); }

private:
    QProcess m_process;
    QByteArray m_output;
};

QString nameOf(AtspiAccessible* a);
QString descriptionOf(AtspiAccessible* a);
AtspiRole roleOf(AtspiAccessible* a);
bool hasState(AtspiAccessible* a, AtspiStateType state);
int childCount(AtspiAccessible* a);
Ref<AtspiAccessible> childAt(AtspiAccessible* a, int index);
Ref<AtspiAccessible> parentOf(AtspiAccessible* a);
int indexInParent(AtspiAccessible* a);
// The first descendant (not `node` itself) that `match` accepts, depth first, showing ones only when `showing`.
Ref<AtspiAccessible> find(AtspiAccessible* node, const std::function<bool(AtspiAccessible*)>& match, bool showing = false);
Ref<AtspiAccessible> find(AtspiAccessible* node, AtspiRole role, const QString& name);
// The object's text, as a screen reader reads a field's contents; none without a text interface.
std::optional<QString> textOf(AtspiAccessible* a);
// The object's value interface: current, lowest, highest, step; none without one.
struct Value {
    double current = 0, minimum = 0, maximum = 0, step = 0;
};
std::optional<Value> valueOf(AtspiAccessible* a);
bool setValue(AtspiAccessible* a, double value);
// Does the action named `name` ("Press", "SetFocus"); false when it has none of that name or it failed.
bool doAction(AtspiAccessible* a, const QString& name);
// The entries of a list by name, " *" after the selected ones and " (focused)" after the focused ones.
QStringList entriesOf(AtspiAccessible* list);

// The events of the given kinds ("focus:", "object:state-changed:selected", ...) from the moment it is made, as a
// screen reader registers for them: each with its kind, detail and the name and role of its source read when it
// came. They arrive while the event loop runs.
class Events {
public:
    struct Event {
        QString type;
        int detail1 = 0;
        QString name;
        AtspiRole role = ATSPI_ROLE_INVALID;
        qint64 pid = 0;
    };
    explicit Events(const QStringList& kinds);
    ~Events();
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    const QList<Event>& all() const { return m_events; }
    // The names of the sources of the events of `type` from `pid`, in order.
    QStringList names(const QString& type, qint64 pid) const;
    void clear() { m_events.clear(); }

private:
    static void received(AtspiEvent* event, void* self);
    AtspiEventListener* m_listener = nullptr;
    QStringList m_kinds;
    QList<Event> m_events;
};

} // namespace Atspi
