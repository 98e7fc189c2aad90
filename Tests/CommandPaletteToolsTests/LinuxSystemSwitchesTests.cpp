#include "Platform/Linux/GSettingsInterfaceSettings.h"
#include "Platform/Linux/LinuxSystemSwitches.h"

// GLib's headers use the name "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include "Support/FakeOutputVolume.h"
#include "Support/PrivateSessionBus.h"
#include "Support/TestFolders.h"

#include <QDBusAbstractAdaptor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Exports the Wi-Fi flag as a D-Bus property under NetworkManager's interface name. The flag is
// atomic because the bus thread writes it while the test thread reads it.
class FakeNetworkManager : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(bool WirelessEnabled READ wirelessEnabled WRITE setWirelessEnabled)
public:
    explicit FakeNetworkManager(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool wirelessEnabled() const { return enabled; }
    void setWirelessEnabled(bool on) { enabled = on; }
    std::atomic<bool> enabled = true;
};

// Starts switched off, the opposite of the Wi-Fi fake, so that between them the test changes a
// switch in both directions.
class FakeBluetoothAdapter : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Adapter1")
    Q_PROPERTY(bool Powered READ powered WRITE setPowered)
public:
    explicit FakeBluetoothAdapter(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool powered() const { return on; }
    void setPowered(bool value) { on = value; }
    std::atomic<bool> on = false;
};

class FakeScreenSaver : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    std::atomic<int> inhibits = 0;
    std::atomic<int> releases = 0;
    std::atomic<uint> released = 0;
public Q_SLOTS:
    // Cookies start at 41 (40 + 1) and rise with each call, so a release can be matched to the
    // inhibition it ends.
    uint Inhibit(const QString&, const QString&) { return 40 + ++inhibits; }
    void UnInhibit(uint cookie) {
        ++releases;
        released = cookie;
    }
};

// A private bus with the three services on their own thread, so that the switches' blocking calls get answers.
class PrivateServices : public ::testing::Test {
protected:
    // A skip here leaves out the test body, but TearDown still runs and must cope with a thread
    // that was not started.
    void SetUp() override {
        if (!PrivateSessionBus::available()) GTEST_SKIP() << "no dbus-daemon";
        address = daemon.start();
        ASSERT_FALSE(address.isEmpty());
        thread.start();
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("services-side");
        // An object can be moved only from the thread it lives in, so the move back runs there
        // while this thread waits. It must happen before the thread ends, since the objects are
        // destroyed on the main thread. The thread check passes over objects that serve has not
        // moved; a blocking call to an object of the calling thread would deadlock.
        for (QObject* o : {&nm, &adapter, &saver})
            if (o->thread() == &thread)
                QMetaObject::invokeMethod(o, [o] { o->moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
        // The thread has to finish before the fixture is destroyed, because destroying a running
        // QThread aborts the program.
        thread.quit();
        thread.wait();
        daemon.stop();
    }
    // Registers the services that `which` names ("nm", "bluez", "saver").
    void serve(const QStringList& which) {
        // A named connection of its own, so the fakes and the switches meet as separate clients of
        // the daemon.
        QDBusConnection bus = QDBusConnection::connectToBus(address, "services-side");
        ASSERT_TRUE(bus.isConnected());
        if (which.contains("nm")) {
            // The adaptor becomes a child of the plain object, which owns it and takes it along to
            // the other thread. It is created before registerObject so that its interface is there
            // when the object is exported.
            nmAdaptor = new FakeNetworkManager(&nm);
            ASSERT_TRUE(bus.registerObject("/org/freedesktop/NetworkManager", &nm));
            ASSERT_TRUE(bus.registerService("org.freedesktop.NetworkManager"));
        }
        if (which.contains("bluez")) {
            adapterAdaptor = new FakeBluetoothAdapter(&adapter);
            ASSERT_TRUE(bus.registerObject("/org/bluez/hci0", &adapter));
            ASSERT_TRUE(bus.registerService("org.bluez"));
        }
        if (which.contains("saver")) {
            saverAdaptor = new FakeScreenSaver(&saver);
            ASSERT_TRUE(bus.registerObject("/org/freedesktop/ScreenSaver", &saver));
            ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));
        }
        // Comes last, because a child cannot be created for a parent that lives in another thread.
        // From here on the calls are handled on the service thread.
        for (QObject* o : {&nm, &adapter, &saver}) o->moveToThread(&thread);
    }
    LinuxSystemSwitches::Options options() {
        LinuxSystemSwitches::Options o;
        // One daemon plays both the system and the session bus, so all three services can share
        // one connection.
        o.systemBusAddress = address;
        o.sessionBusAddress = address;
        o.schemaDirectory = schemas.path(); // empty: no schema is installed
        o.memorySettings = true;
        return o;
    }

    PrivateSessionBus daemon;
    QString address;
    QThread thread;
    QObject nm, adapter, saver;
    // Borrowed pointers into the objects above, null until serve has created the service in
    // question.
    FakeNetworkManager* nmAdaptor = nullptr;
    FakeBluetoothAdapter* adapterAdaptor = nullptr;
    FakeScreenSaver* saverAdaptor = nullptr;
    QTemporaryDir schemas;
};

TEST_F(PrivateServices, WifiAndBluetoothFollowNetworkManagerAndBlueZ) {
    serve({"nm", "bluez"});
    LinuxSystemSwitches switches(options());
    EXPECT_EQ(switches.read(SystemSwitch::wifi), true);
    ASSERT_TRUE(switches.set(SystemSwitch::wifi, false).has_value());
    // Looks into the fake as well, so a switch that merely remembered its last setting would not
    // pass.
    EXPECT_FALSE(nmAdaptor->enabled);
    EXPECT_EQ(switches.read(SystemSwitch::wifi), false);

    EXPECT_EQ(switches.read(SystemSwitch::bluetooth), false);
    ASSERT_TRUE(switches.set(SystemSwitch::bluetooth, true).has_value());
    EXPECT_TRUE(adapterAdaptor->on);
    EXPECT_EQ(switches.read(SystemSwitch::bluetooth), true);
}

// The inhibition is taken once and given back with its cookie.
TEST_F(PrivateServices, KeepAwakeHoldsOneScreenSaverInhibition) {
    serve({"saver"});
    LinuxSystemSwitches switches(options());
    EXPECT_EQ(switches.read(SystemSwitch::keepAwake), false);
    ASSERT_TRUE(switches.set(SystemSwitch::keepAwake, true).has_value());
    // Switching on twice must not take a second inhibition, which would need a cookie of its own
    // to give back.
    ASSERT_TRUE(switches.set(SystemSwitch::keepAwake, true).has_value());
    EXPECT_EQ(saverAdaptor->inhibits, 1);
    EXPECT_EQ(switches.read(SystemSwitch::keepAwake), true);
    ASSERT_TRUE(switches.set(SystemSwitch::keepAwake, false).has_value());
    // The second switch-off finds nothing held and must succeed without another release.
    ASSERT_TRUE(switches.set(SystemSwitch::keepAwake, false).has_value());
    EXPECT_EQ(saverAdaptor->releases, 1);
    // The first inhibition returned 40 + 1, and that cookie has to come back.
    EXPECT_EQ(saverAdaptor->released, 41u);
    EXPECT_EQ(switches.read(SystemSwitch::keepAwake), false);
}

TEST_F(PrivateServices, WithoutTheirServicesSwitchesAreNotAvailable) {
    // The bus is up but no service name is registered on it, which differs from a bus that cannot
    // be reached.
    serve({});
    LinuxSystemSwitches switches(options());
    // The other switches have no backing either: the schema folder is empty and the options name
    // no audio output. Reading and setting must both report this as not available, not as a plain
    // failure or as off.
    for (SystemSwitch s : {SystemSwitch::wifi, SystemSwitch::bluetooth, SystemSwitch::keepAwake, SystemSwitch::darkMode,
                           SystemSwitch::nightShift, SystemSwitch::hiddenFiles, SystemSwitch::mute, SystemSwitch::dockAutohide}) {
        const auto read = switches.read(s);
        ASSERT_FALSE(read) << int(s);
        EXPECT_EQ(read.error().kind, PlatformError::Kind::notAvailable) << int(s);
        const auto set = switches.set(s, true);
        ASSERT_FALSE(set) << int(s);
        EXPECT_EQ(set.error().kind, PlatformError::Kind::notAvailable) << int(s);
    }
}

// Writes one schema file and compiles it in place. The name must end in .gschema.xml, or
// glib-compile-schemas passes over the file.
void compileSchemas(const QString& folder, const QByteArray& schemas) {
    writeFileBytes(folder + "/test.gschema.xml", "<schemalist>" + schemas + "</schemalist>");
    ASSERT_EQ(QProcess::execute("glib-compile-schemas", {folder}), 0);
}

// Builds a schema with a single key. The default is GVariant text, so a string needs quotes of its
// own, as in 'prefer-light', while a boolean is plain false.
QByteArray schema(const char* id, const char* path, const char* key, const char* type, const char* value) {
    return QByteArray("<schema id=\"") + id + "\" path=\"" + path + "\"><key name=\"" + key + "\" type=\"" + type +
           "\"><default>" + value + "</default></key></schema>";
}

// Dark mode, night light and hidden files are GSettings keys; the desktop's own files are never touched here.
TEST(LinuxSystemSwitches, SettingsKeysFollowTheirSchemas) {
    if (QStandardPaths::findExecutable("glib-compile-schemas").isEmpty()) GTEST_SKIP() << "no glib-compile-schemas";
    QTemporaryDir dir;
    compileSchemas(dir.path(), schema("org.gnome.desktop.interface", "/org/gnome/desktop/interface/", "color-scheme", "s", "'prefer-light'") +
                                   schema("org.gnome.settings-daemon.plugins.color", "/org/gnome/settings-daemon/plugins/color/",
                                          "night-light-enabled", "b", "false") +
                                   schema("org.gtk.Settings.FileChooser", "/org/gtk/settings/file-chooser/", "show-hidden", "b", "true"));
    LinuxSystemSwitches::Options o;
    o.schemaDirectory = dir.path();
    o.memorySettings = true;
    // No bus can be reached at this address, so the results below rest on the settings keys alone.
    o.sessionBusAddress = QStringLiteral("unix:path=/nonexistent");
    o.systemBusAddress = o.sessionBusAddress;
    LinuxSystemSwitches switches(o);
    // The default is 'prefer-light', which has to read as a known "off" and not as an unknown
    // state.
    EXPECT_EQ(switches.read(SystemSwitch::darkMode), false);
    ASSERT_TRUE(switches.set(SystemSwitch::darkMode, true).has_value());
    EXPECT_EQ(switches.read(SystemSwitch::darkMode), true);
    ASSERT_TRUE(switches.set(SystemSwitch::darkMode, false).has_value());
    EXPECT_EQ(switches.read(SystemSwitch::darkMode), false);

    EXPECT_EQ(switches.read(SystemSwitch::nightShift), false);
    ASSERT_TRUE(switches.set(SystemSwitch::nightShift, true).has_value());
    EXPECT_EQ(switches.read(SystemSwitch::nightShift), true);

    EXPECT_EQ(switches.read(SystemSwitch::hiddenFiles), true); // only GTK 3's file chooser here
    ASSERT_TRUE(switches.set(SystemSwitch::hiddenFiles, false).has_value());
    EXPECT_EQ(switches.read(SystemSwitch::hiddenFiles), false);
}

TEST(LinuxSystemSwitches, MuteIsTheDefaultOutputsMute) {
    auto output = std::make_shared<FakeOutputVolume>();
    LinuxSystemSwitches::Options o;
    // Hands out the same object each time, so the test can inspect and break the output that the
    // switch uses.
    o.output = [output] { return output; };
    o.memorySettings = true;
    o.sessionBusAddress = QStringLiteral("unix:path=/nonexistent");
    o.systemBusAddress = o.sessionBusAddress;
    LinuxSystemSwitches switches(o);
    EXPECT_EQ(switches.read(SystemSwitch::mute), false);
    ASSERT_TRUE(switches.set(SystemSwitch::mute, true).has_value());
    EXPECT_TRUE(output->state.isMuted);
    EXPECT_EQ(switches.read(SystemSwitch::mute), true);
    output->failReads = true;
    // This tests whether there is a value at all: a failed read must give an error, whereas an
    // unmuted output gives a value that is false, as in the first check.
    EXPECT_FALSE(switches.read(SystemSwitch::mute));
}

// GNOME's interface settings as the appearance reads them, and their changes as they happen.
TEST(GSettingsInterfaceSettings, ReadsTheSchemeAndThemeAndFollowsChanges) {
    if (QStandardPaths::findExecutable("glib-compile-schemas").isEmpty()) GTEST_SKIP() << "no glib-compile-schemas";
    QTemporaryDir dir;
    compileSchemas(dir.path(), "<schema id=\"org.gnome.desktop.interface\" path=\"/org/gnome/desktop/interface/\">"
                               "<key name=\"color-scheme\" type=\"s\"><default>'default'</default></key>"
                               "<key name=\"gtk-theme\" type=\"s\"><default>'Adwaita'</default></key></schema>");
    // Both clients share this in-memory backend, which is how a write by one reaches the other
    // without touching the user's settings.
    GSettingsBackend* backend = g_memory_settings_backend_new();
    GSettingsInterfaceSettings settings({dir.path(), backend});
    EXPECT_EQ(settings.colorScheme(), "default");
    EXPECT_EQ(settings.gtkTheme(), "Adwaita");
    int changes = 0;
    settings.onChange([&] { ++changes; });

    // The desktop's side: another client of the same settings store.
    GSettingsSchemaSource* source =
        g_settings_schema_source_new_from_directory(QFile::encodeName(dir.path()).constData(), nullptr, FALSE, nullptr);
    // FALSE keeps the lookup inside the temporary folder instead of going on to parent sources.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", FALSE);
    // Without an explicit path the object uses the one in the schema, so it addresses the same
    // keys as the reader.
    GSettings* desktop = g_settings_new_full(schema, backend, nullptr);
    g_settings_set_string(desktop, "color-scheme", "prefer-dark");
    // The change notice arrives through the event loop, so it has to be waited for and not checked
    // right after the write.
    ASSERT_TRUE(waitUntil([&] { return changes >= 1; }, 3000));
    EXPECT_EQ(settings.colorScheme(), "prefer-dark");
    g_settings_set_string(desktop, "gtk-theme", "Adwaita-dark");
    // Waits for the value and the count together, and accepts more than two notices, since the
    // number per write is not what is tested.
    ASSERT_TRUE(waitUntil([&] { return settings.gtkTheme() == "Adwaita-dark" && changes >= 2; }, 3000));
    g_object_unref(desktop);
    g_settings_schema_unref(schema);
    g_settings_schema_source_unref(source);

    // Without the schema nothing is known and watching is harmless.
    QTemporaryDir empty;
    // The backend still holds the values written above, so the empty results come from the absent
    // schema and not from an empty store.
    GSettingsInterfaceSettings none({empty.path(), backend});
    EXPECT_EQ(none.colorScheme(), std::nullopt);
    EXPECT_EQ(none.gtkTheme(), std::nullopt);
    none.onChange([] {});
    // Gives back the test's own reference from g_memory_settings_backend_new.
    g_object_unref(backend);
}

} // namespace

#include "LinuxSystemSwitchesTests.moc"
