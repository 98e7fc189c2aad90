/*
 * Reads and sets system switches through three routes: D-Bus services for Wi-Fi, Bluetooth and
 * keep-awake, GSettings keys for dark mode, night light and hidden files, and the output volume
 * backend for mute. read() and set() pick the route, and what the desktop lacks comes back as "not
 * available", while a call or write that goes wrong comes back as "failed". Bus calls block the
 * caller up to the time-out. State is looked up anew on each call, except keep-awake, which is the
 * cookie this object holds. The options can point both buses and the settings elsewhere.
 */
#include "Platform/Linux/LinuxSystemSwitches.h"

// GLib's headers use the name "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>
#include <QXmlStreamReader>

namespace {

// NetworkManager's main interface has the same name as its service, so this string serves as both;
// the same goes for the screen saver's.
const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString nmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString bluezService = QStringLiteral("org.bluez");
const QString bluezAdapter = QStringLiteral("org.bluez.Adapter1");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// One settings key of one schema; not available when the schema or the key is not installed.
class SettingsKey {
public:
    // GLib ends the process when settings are opened for a schema that is not installed or a key
    // is read that the schema lacks. Both are therefore looked up first, and on a miss m_settings
    // stays null.
    SettingsKey(const QString& directory, GSettingsBackend* backend, const char* schemaId, const char* key) : m_key(key) {
        GSettingsSchemaSource* source = nullptr;
        if (directory.isEmpty()) {
            source = g_settings_schema_source_get_default();
            // The default source is only borrowed. Taking a reference lets the one unref below
            // serve both branches.
            if (source) g_settings_schema_source_ref(source);
        } else {
            // With no parent source, only schemas in this directory are found, never the installed
            // ones.
            source = g_settings_schema_source_new_from_directory(QFile::encodeName(directory).constData(), nullptr, FALSE, nullptr);
        }
        if (!source) return;
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
        g_settings_schema_source_unref(source);
        if (!schema) return;
        // The settings object takes its own references to schema and backend, so the schema can be
        // released next. A null backend means the default one.
        if (g_settings_schema_has_key(schema, key)) m_settings = g_settings_new_full(schema, backend, nullptr);
        g_settings_schema_unref(schema);
    }
    ~SettingsKey() {
        if (m_settings) g_object_unref(m_settings);
    }
    // A copy would release the same settings object twice.
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    // The readers and setters below use m_settings unchecked, so ask this first.
    bool exists() const { return m_settings != nullptr; }
    bool boolean() const { return g_settings_get_boolean(m_settings, m_key); }
    QString string() const {
        // GLib returns a newly allocated string, which is freed once it is converted.
        gchar* value = g_settings_get_string(m_settings, m_key);
        const QString text = QString::fromUtf8(value);
        g_free(value);
        return text;
    }
    // False means that the key is not writable, for example locked by an administrator.
    bool setBoolean(bool on) {
        const bool written = g_settings_set_boolean(m_settings, m_key, on);
        // Writes are queued and reach the backend later. The sync waits for them, so a change is
        // not lost if the process ends soon after.
        g_settings_sync();
        return written;
    }
    quint32 unsignedNumber() const { return g_settings_get_uint(m_settings, m_key); }
    bool setUnsignedNumber(quint32 value) {
        const bool written = g_settings_set_uint(m_settings, m_key, value);
        g_settings_sync();
        return written;
    }
    bool setString(const QString& value) {
        const bool written = g_settings_set_string(m_settings, m_key, value.toUtf8().constData());
        g_settings_sync();
        return written;
    }

private:
    GSettings* m_settings = nullptr;
    // Not copied, so the key name must outlive this object; the callers pass string literals.
    const char* m_key;
};

} // namespace

LinuxSystemSwitches::LinuxSystemSwitches() : LinuxSystemSwitches(Options{}) {}

// Private connections and the memory backend are made only when the options ask for them. An empty
// connection name later means the shared bus.
LinuxSystemSwitches::LinuxSystemSwitches(Options options) : m_options(std::move(options)) {
    // Qt's connection names are process-wide; the random part keeps two instances apart.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!m_options.systemBusAddress.isEmpty()) {
        m_systemName = QStringLiteral("quorlin-switches-system-") + id;
        QDBusConnection::connectToBus(m_options.systemBusAddress, m_systemName);
    }
    if (!m_options.sessionBusAddress.isEmpty()) {
        m_sessionName = QStringLiteral("quorlin-switches-session-") + id;
        QDBusConnection::connectToBus(m_options.sessionBusAddress, m_sessionName);
    }
    // Values in this backend live only in memory, so the user's real settings are neither read nor
    // changed.
    if (m_options.memorySettings) m_memoryBackend = g_memory_settings_backend_new();
}

LinuxSystemSwitches::~LinuxSystemSwitches() {
    // At the process's end the bus connection goes, and the inhibition with it.
    if (m_inhibitCookie && QCoreApplication::instance()) (void)setKeepAwake(false);
    if (!m_systemName.isEmpty()) QDBusConnection::disconnectFromBus(m_systemName);
    if (!m_sessionName.isEmpty()) QDBusConnection::disconnectFromBus(m_sessionName);
    if (m_memoryBackend) g_object_unref(m_memoryBackend);
}

QDBusConnection LinuxSystemSwitches::systemBus() const {
    return m_systemName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(m_systemName);
}

QDBusConnection LinuxSystemSwitches::sessionBus() const {
    return m_sessionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_sessionName);
}

namespace {

// Whether a service is on the bus (no activation is started for it).
bool isRunning(const QDBusConnection& bus, const QString& service) {
    // The order matters: an unconnected bus has no interface object to ask. A failed query gives
    // false, so the service counts as not running.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
}

} // namespace

// Reads one property through the standard Properties interface. The error tells an absent service
// (not available) from one that refused or did not answer (failed).
Result<QVariant, PlatformError> LinuxSystemSwitches::property(const QDBusConnection& bus, const QString& service,
                                                              const QString& path, const QString& interface,
                                                              const QString& name, const QString& feature) {
    if (!isRunning(bus, service)) return failure(PlatformError::notAvailable(feature));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_options.timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return failure(PlatformError::failed(feature, reply.errorMessage()));
    // Get wraps its answer in a D-Bus variant, so the value is unwrapped once more before it is
    // returned.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

Result<void, PlatformError> LinuxSystemSwitches::setProperty(const QDBusConnection& bus, const QString& service,
                                                             const QString& path, const QString& interface,
                                                             const QString& name, const QVariant& value,
                                                             const QString& feature) {
    if (!isRunning(bus, service)) return failure(PlatformError::notAvailable(feature));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Set"));
    // Set expects a variant as its third argument. Without the wrapper a bool would be sent as a
    // plain bool, and the signature would not match.
    call << interface << name << QVariant::fromValue(QDBusVariant(value));
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_options.timeoutMs);
    // Set returns no values, so unlike in property() an empty reply is a success.
    if (reply.type() != QDBusMessage::ReplyMessage) return failure(PlatformError::failed(feature, reply.errorMessage()));
    return {};
}

// The first adapter (by object path) below /org/bluez.
Result<QString, PlatformError> LinuxSystemSwitches::bluetoothAdapter() {
    // BlueZ is asked to introspect /org/bluez, and the adapters are read from the child nodes in
    // the XML. It is done for each read or set, so adapters may come and go in between.
    const QString feature = systemSwitchName(SystemSwitch::bluetooth);
    const QDBusConnection bus = systemBus();
    if (!isRunning(bus, bluezService)) return failure(PlatformError::notAvailable(feature));
    const QDBusMessage call = QDBusMessage::createMethodCall(bluezService, QStringLiteral("/org/bluez"),
                                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                             QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_options.timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return failure(PlatformError::failed(feature, reply.errorMessage()));
    QXmlStreamReader xml(reply.arguments().first().toString());
    QStringList adapters;
    int depth = 0;
    // atEnd() is also true after a parse error, so broken XML ends the loop with the names found
    // so far.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            // The root node has depth 1 and its direct children depth 2. Interfaces at depth 2
            // fail the name test, and anything deeper is skipped.
            if (depth == 2 && xml.name() == QLatin1String("node")) adapters << xml.attributes().value(QLatin1String("name")).toString();
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // Makes the choice independent of the order in the XML: hci1 and hci0 give /org/bluez/hci0.
    // The order is by text, so hci10 comes before hci2.
    adapters.sort();
    if (adapters.isEmpty()) return failure(PlatformError::notAvailable(feature, QStringLiteral("no adapter")));
    return QStringLiteral("/org/bluez/") + adapters.first();
}

// Tells only whether this object holds an inhibition; those of other programs do not count.
// Without the service the answer is an error, even while a cookie is held.
Result<bool, PlatformError> LinuxSystemSwitches::keepAwake() {
    if (!isRunning(sessionBus(), screenSaverService)) return failure(PlatformError::notAvailable(systemSwitchName(SystemSwitch::keepAwake)));
    return m_inhibitCookie.has_value();
}

Result<void, PlatformError> LinuxSystemSwitches::setKeepAwake(bool on) {
    const QString feature = systemSwitchName(SystemSwitch::keepAwake);
    const QDBusConnection bus = sessionBus();
    // A second Inhibit would return a new cookie and overwrite the first, which could then no
    // longer be released. Because this test comes first, switching off what is already off
    // succeeds even without the service.
    if (on == m_inhibitCookie.has_value()) return {};
    if (!isRunning(bus, screenSaverService)) return failure(PlatformError::notAvailable(feature));
    QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                       on ? QStringLiteral("Inhibit") : QStringLiteral("UnInhibit"));
    if (on) call << QStringLiteral("Quorlin") << QStringLiteral("Keep Awake");
    else call << *m_inhibitCookie;
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_options.timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return failure(PlatformError::failed(feature, reply.errorMessage()));
    // The cookie is dropped only after the service has confirmed. After a failed UnInhibit the
    // switch still reads as on and can be tried again.
    if (!on) {
        m_inhibitCookie.reset();
        return {};
    }
    if (reply.arguments().isEmpty()) return failure(PlatformError::failed(feature, QStringLiteral("no cookie")));
    // Held as an optional, so a cookie of 0 also counts as an inhibition.
    m_inhibitCookie = reply.arguments().first().toUInt();
    return {};
}

Result<bool, PlatformError> LinuxSystemSwitches::read(SystemSwitch which) {
    const QString feature = systemSwitchName(which);
    switch (which) {
    case SystemSwitch::wifi: {
        const auto value = property(systemBus(), nmService, nmPath, nmService, QStringLiteral("WirelessEnabled"), feature);
        if (!value) return failure(value.error());
        return value->toBool();
    }
    case SystemSwitch::bluetooth: {
        // The adapter search has its own errors, such as "no adapter", and they are passed on
        // unchanged.
        const auto adapter = bluetoothAdapter();
        if (!adapter) return failure(adapter.error());
        const auto value = property(systemBus(), bluezService, *adapter, bluezAdapter, QStringLiteral("Powered"), feature);
        if (!value) return failure(value.error());
        return value->toBool();
    }
    case SystemSwitch::darkMode: {
        SettingsKey key(m_options.schemaDirectory, m_memoryBackend, "org.gnome.desktop.interface", "color-scheme");
        if (!key.exists()) return failure(PlatformError::notAvailable(feature));
        // The key has more than two values: "default" and "prefer-light" both read as off.
        return key.string() == QLatin1String("prefer-dark");
    }
    case SystemSwitch::nightShift: {
        SettingsKey key(m_options.schemaDirectory, m_memoryBackend, "org.gnome.settings-daemon.plugins.color", "night-light-enabled");
        if (!key.exists()) return failure(PlatformError::notAvailable(feature));
        return key.boolean();
    }
    case SystemSwitch::mute: {
        // Asked on each call, as the sound backend may be installed after this object. Both an
        // unset callback and a null result mean not available.
        const auto output = m_options.output ? m_options.output() : nullptr;
        if (!output) return failure(PlatformError::notAvailable(feature));
        const auto state = output->outputState();
        if (!state) return failure(state.error());
        return state->isMuted;
    }
    case SystemSwitch::keepAwake: return keepAwake();
    case SystemSwitch::hiddenFiles: {
        // GTK 4 and GTK 3 keep separate keys. If both are installed the GTK 4 one decides, even if
        // they differ.
        SettingsKey gtk4(m_options.schemaDirectory, m_memoryBackend, "org.gtk.gtk4.Settings.FileChooser", "show-hidden");
        if (gtk4.exists()) return gtk4.boolean();
        SettingsKey gtk3(m_options.schemaDirectory, m_memoryBackend, "org.gtk.Settings.FileChooser", "show-hidden");
        if (gtk3.exists()) return gtk3.boolean();
        return failure(PlatformError::notAvailable(feature));
    }
    case SystemSwitch::dockAutohide: return failure(PlatformError::notAvailable(feature));
    }
    // Reached only by a value outside the listed cases. The switch has no default label, so the
    // compiler can warn when a new enumerator is not handled.
    return failure(PlatformError::notAvailable(feature));
}

Result<void, PlatformError> LinuxSystemSwitches::set(SystemSwitch which, bool on) {
    const QString feature = systemSwitchName(which);
    switch (which) {
    case SystemSwitch::wifi:
        return setProperty(systemBus(), nmService, nmPath, nmService, QStringLiteral("WirelessEnabled"), on, feature);
    case SystemSwitch::bluetooth: {
        const auto adapter = bluetoothAdapter();
        if (!adapter) return failure(adapter.error());
        return setProperty(systemBus(), bluezService, *adapter, bluezAdapter, QStringLiteral("Powered"), on, feature);
    }
    case SystemSwitch::darkMode: {
        SettingsKey key(m_options.schemaDirectory, m_memoryBackend, "org.gnome.desktop.interface", "color-scheme");
        if (!key.exists()) return failure(PlatformError::notAvailable(feature));
        // Off writes "default", so an earlier "prefer-light" is not restored.
        if (!key.setString(on ? QStringLiteral("prefer-dark") : QStringLiteral("default"))) return failure(PlatformError::failed(feature));
        return {};
    }
    case SystemSwitch::nightShift: {
        SettingsKey key(m_options.schemaDirectory, m_memoryBackend, "org.gnome.settings-daemon.plugins.color", "night-light-enabled");
        if (!key.exists()) return failure(PlatformError::notAvailable(feature));
        if (!key.setBoolean(on)) return failure(PlatformError::failed(feature));
        return {};
    }
    case SystemSwitch::mute: {
        const auto output = m_options.output ? m_options.output() : nullptr;
        if (!output) return failure(PlatformError::notAvailable(feature));
        return output->setMuted(on);
    }
    case SystemSwitch::keepAwake: return setKeepAwake(on);
    case SystemSwitch::hiddenFiles: {
        // Both file choosers follow the key live; nothing is restarted.
        SettingsKey gtk4(m_options.schemaDirectory, m_memoryBackend, "org.gtk.gtk4.Settings.FileChooser", "show-hidden");
        SettingsKey gtk3(m_options.schemaDirectory, m_memoryBackend, "org.gtk.Settings.FileChooser", "show-hidden");
        // One installed key is enough; the writes below skip the missing one.
        if (!gtk4.exists() && !gtk3.exists()) return failure(PlatformError::notAvailable(feature));
        bool written = true;
        if (gtk4.exists()) written = gtk4.setBoolean(on) && written;
        // The setter stands left of &&, so GTK 3 is written even if GTK 4 failed. If just one
        // write fails, the call reports failure but the other key keeps its new value.
        if (gtk3.exists()) written = gtk3.setBoolean(on) && written;
        if (!written) return failure(PlatformError::failed(feature));
        return {};
    }
    case SystemSwitch::dockAutohide: return failure(PlatformError::notAvailable(feature));
    }
    return failure(PlatformError::notAvailable(feature));
}

Result<int, PlatformError> LinuxSystemSwitches::nightLightTemperature() {
    SettingsKey key(m_options.schemaDirectory, m_memoryBackend, "org.gnome.settings-daemon.plugins.color", "night-light-temperature");
    if (!key.exists()) return failure(PlatformError::notAvailable(QStringLiteral("Night Light temperature")));
    // The key is an unsigned number, converted to match the int that the setter takes.
    return int(key.unsignedNumber());
}

Result<void, PlatformError> LinuxSystemSwitches::setNightLightTemperature(int kelvin) {
    const QString feature = QStringLiteral("Night Light temperature");
    SettingsKey key(m_options.schemaDirectory, m_memoryBackend, "org.gnome.settings-daemon.plugins.color", "night-light-temperature");
    if (!key.exists()) return failure(PlatformError::notAvailable(feature));
    // Negative values are refused before the cast, which would turn -1 into 4294967295. The ||
    // keeps the setter from running in that case.
    if (kelvin < 0 || !key.setUnsignedNumber(quint32(kelvin))) return failure(PlatformError::failed(feature));
    return {};
}
