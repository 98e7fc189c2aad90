// The kit's combo box as a screen reader meets it on the desktop's accessibility bus (AT-SPI): this executable,
// started again as a program with accessibility on, shows a settings picker; this process reads it with libatspi,
// as a screen reader does, presses an entry of its list and reads the new choice.
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "Support/ChildTestRun.h"
#include "Support/PrivateSessionBus.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <atspi/atspi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const char* const pickerRole = "kit picker";

// Owns one reference of a libatspi object.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T> using Ref = std::unique_ptr<T, Unref>;

std::optional<QString> taken(gchar* text, GError* error) {
    if (error) g_error_free(error);
    if (!text) return std::nullopt;
    QString out = QString::fromUtf8(text);
    g_free(text);
    return error ? std::nullopt : std::optional<QString>(out);
}

QString nameOf(AtspiAccessible* a) {
    GError* error = nullptr;
    return taken(atspi_accessible_get_name(a, &error), error).value_or(QString());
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

Ref<AtspiAccessible> childAt(AtspiAccessible* a, int index) {
    GError* error = nullptr;
    Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(a, index, &error));
    if (error) g_error_free(error);
    return child;
}

int childCount(AtspiAccessible* a) {
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(a, &error);
    if (error) g_error_free(error);
    return error ? 0 : count;
}

// The first descendant with `role` and `name`, depth first.
Ref<AtspiAccessible> find(AtspiAccessible* node, AtspiRole role, const QString& name, int depth = 0) {
    if (depth > 0 && roleOf(node) == role && nameOf(node) == name) return Ref<AtspiAccessible>(static_cast<AtspiAccessible*>(g_object_ref(node)));
    if (depth >= 16) return nullptr;
    for (int i = 0, n = childCount(node); i < n; ++i)
        if (Ref<AtspiAccessible> child = childAt(node, i))
            if (Ref<AtspiAccessible> found = find(child.get(), role, name, depth + 1)) return found;
    return nullptr;
}

// The application of process `pid` on the bus, read fresh on every call (no cached names or states).
Ref<AtspiAccessible> application(qint64 pid) {
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    atspi_accessible_set_cache_mask(desktop.get(), ATSPI_CACHE_NONE);
    for (int i = 0, n = childCount(desktop.get()); i < n; ++i) {
        Ref<AtspiAccessible> app = childAt(desktop.get(), i);
        if (!app) continue;
        GError* error = nullptr;
        const guint appPid = atspi_accessible_get_process_id(app.get(), &error);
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

// The combo box's text, the way a screen reader reads a field's contents.
std::optional<QString> textOf(AtspiAccessible* a) {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(a));
    if (!text) return std::nullopt;
    GError* error = nullptr;
    return taken(atspi_text_get_text(text.get(), 0, -1, &error), error);
}

// The entries of the combo box's list, the selected ones marked with " *".
QStringList entriesOf(AtspiAccessible* combo) {
    QStringList out;
    Ref<AtspiAccessible> list = childCount(combo) == 1 ? childAt(combo, 0) : nullptr;
    if (!list || roleOf(list.get()) != ATSPI_ROLE_LIST) return out;
    for (int i = 0, n = childCount(list.get()); i < n; ++i)
        if (Ref<AtspiAccessible> entry = childAt(list.get(), i); entry && roleOf(entry.get()) == ATSPI_ROLE_LIST_ITEM)
            out << nameOf(entry.get()) + (hasState(entry.get(), ATSPI_STATE_SELECTED) ? QStringLiteral(" *") : QString());
    return out;
}

// Does the entry's one action, its press.
bool press(AtspiAccessible* combo, int index) {
    Ref<AtspiAccessible> list = childAt(combo, 0);
    Ref<AtspiAccessible> entry = list ? childAt(list.get(), index) : nullptr;
    Ref<AtspiAction> action(entry ? atspi_accessible_get_action_iface(entry.get()) : nullptr);
    if (!action) return false;
    GError* error = nullptr;
    const gboolean done = atspi_action_do_action(action.get(), 0, &error);
    if (error) g_error_free(error);
    return done;
}

// The program a screen reader looks at: a settings picker that prints each choice made.
TEST(AccessibilityBusChild, ShowsAPicker) {
    if (ChildTestRun::role() != QLatin1String(pickerRole)) GTEST_SKIP() << "runs as a child process";
    QWidget window;
    window.setWindowTitle(QStringLiteral("Picker"));
    auto* picker = new QNSettingsPicker(QStringLiteral("globe"), std::nullopt, QStringLiteral("Browser"), std::nullopt, 2,
                                        {{1, QStringLiteral("System Default")}, {2, QStringLiteral("Firefox")}, {3, QStringLiteral("Chromium")}});
    (new QVBoxLayout(&window))->addWidget(picker);
    QObject::connect(picker->menuButton(), &QNMenuButton::selectionEdited, [](const QVariant& choice) {
        std::printf("chose %d\n", choice.toInt());
        std::fflush(stdout);
    });
    window.resize(480, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::exec(); // until the test ends it
}

TEST(AccessibilityBus, AComboBoxTellsItsChoiceAndAnEntryChoosesIt) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (!PrivateSessionBus::available() || !QFile::exists(launcherPath)) GTEST_SKIP() << "no dbus-daemon or at-spi-bus-launcher";

    // A session bus and an accessibility bus of the test's own, named to both sides.
    PrivateSessionBus bus;
    const QString session = bus.start();
    ASSERT_FALSE(session.isEmpty());
    QProcess launcher;
    QProcessEnvironment launcherEnvironment = QProcessEnvironment::systemEnvironment();
    launcherEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session);
    launcher.setProcessEnvironment(launcherEnvironment);
    launcher.start(launcherPath, {QStringLiteral("--launch-immediately")});
    ASSERT_TRUE(launcher.waitForStarted());
    struct Ender {
        QProcess& process;
        ~Ender() {
            process.kill();
            process.waitForFinished();
        }
    } endLauncher{launcher};
    QString a11yBus;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(session, QStringLiteral("accessibility test"));
        QDBusInterface busInterface(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), connection);
        ASSERT_TRUE(waitUntil([&] {
            const QDBusReply<QString> reply = busInterface.call(QStringLiteral("GetAddress"));
            a11yBus = reply.isValid() ? reply.value() : QString();
            return !a11yBus.isEmpty();
        }, 10000)) << "the accessibility bus came up";
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("accessibility test"));
    // libatspi reads the address once, here. The program finds the bus through the session bus: Qt 6.4 never
    // joins one named by AT_SPI_BUS_ADDRESS (it tells itself before it listens), so the child must not inherit it.
    qputenv("AT_SPI_BUS_ADDRESS", a11yBus.toUtf8());
    ASSERT_EQ(atspi_init(), 0) << "libatspi connects once per process";
    qunsetenv("AT_SPI_BUS_ADDRESS");

    QProcess child;
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    ChildTestRun::start(child, QStringLiteral("AccessibilityBusChild.ShowsAPicker"), QLatin1String(pickerRole), env);
    ASSERT_TRUE(child.waitForStarted());
    struct Ender endChild{child};

    // The program joins the bus a moment after it starts.
    Ref<AtspiAccessible> combo;
    ASSERT_TRUE(waitUntil([&] {
        if (Ref<AtspiAccessible> app = application(child.processId())) combo = find(app.get(), ATSPI_ROLE_COMBO_BOX, QStringLiteral("Browser"));
        return combo != nullptr;
    }, 20000)) << "no combo box named Browser on the bus\n" << child.readAll().constData();
    EXPECT_EQ(textOf(combo.get()), QStringLiteral("Firefox"));
    EXPECT_EQ(entriesOf(combo.get()), QStringList({"System Default", "Firefox *", "Chromium"}));

    ASSERT_TRUE(press(combo.get(), 2));
    QByteArray output;
    ASSERT_TRUE(waitUntil([&] {
        output += child.readAll();
        return output.contains("chose 3\n");
    }, 10000)) << "pressing Chromium over the bus chose it\n" << output.constData();
    EXPECT_TRUE(waitUntil([&] { return textOf(combo.get()) == QStringLiteral("Chromium"); })) << textOf(combo.get()).value_or("none").toStdString();
    EXPECT_EQ(entriesOf(combo.get()), QStringList({"System Default", "Firefox", "Chromium *"}));
}

} // namespace
