/*
 * Lists the keyboards present and reports later additions through a handler, both by way of
 * libudev. watch() drops any earlier watch, opens a monitor, ties its socket to a Qt notifier and
 * then enumerates. Each wake-up of the notifier drains the monitor, and the same keyboard test and
 * conversion serve both paths. The udev context, monitor, notifier and handler live and end
 * together in stopWatching().
 */
#include "Platform/Linux/UdevKeyboardDevices.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace {

const QString feature = QStringLiteral("Keyboard connection watching");

// Sysfs writes these identifiers as bare hex digits, so "046d" gives 1133. A missing or unreadable
// attribute gives 0, which callers cannot tell from a real 0.
qint64 hexAttribute(struct udev_device* device, const char* name) {
    const char* value = udev_device_get_sysattr_value(device, name);
    if (!value) return 0;
    bool ok = false;
    const qint64 number = QByteArray(value).trimmed().toLongLong(&ok, 16);
    return ok ? number : 0;
}

bool isKeyboard(struct udev_device* device) {
    const char* flag = udev_device_get_property_value(device, "ID_INPUT_KEYBOARD");
    // The "inputN" node carries the name and identifiers; its "eventN" children repeat the flag.
    return flag && QByteArray(flag) == "1" && udev_device_get_sysattr_value(device, "name") != nullptr;
}

KeyboardDevices::Device deviceOf(struct udev_device* device) {
    KeyboardDevices::Device result;
    result.vendorID = hexAttribute(device, "id/vendor");
    result.productID = hexAttribute(device, "id/product");
    if (const char* name = udev_device_get_sysattr_value(device, "name")) result.name = QString::fromUtf8(name).trimmed();
    const char* path = udev_device_get_syspath(device);
    result.isVirtual = path && QByteArray(path).startsWith("/sys/devices/virtual/");
    return result;
}

} // namespace

UdevKeyboardDevices::UdevKeyboardDevices() = default;

UdevKeyboardDevices::~UdevKeyboardDevices() { stopWatching(); }

Result<QList<KeyboardDevices::Device>, PlatformError> UdevKeyboardDevices::watch(Handler added) {
    stopWatching();
    m_udev = udev_new();
    if (!m_udev) return failure(PlatformError::notAvailable(feature));
    // The "udev" source delivers events after the udev rules have run, so ID_INPUT_KEYBOARD is
    // already set; "kernel" events would come too early for that.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        // Releases whatever was opened so far, which leaves the object as if never started.
        stopWatching();
        return failure(PlatformError::notAvailable(feature, QStringLiteral("udev monitor unavailable")));
    }
    m_added = std::move(added);
    m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drainMonitor(); });

    // Enumeration comes after the monitor is receiving, so a keyboard plugged in between is not
    // missed. It may instead appear both in this list and through the handler.
    QList<Device> present;
    struct udev_enumerate* enumerate = udev_enumerate_new(m_udev);
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_property(enumerate, "ID_INPUT_KEYBOARD", "1");
    udev_enumerate_scan_devices(enumerate);
    struct udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        struct udev_device* device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        // A device can vanish between the scan and this lookup.
        if (!device) continue;
        if (isKeyboard(device)) present.append(deviceOf(device));
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    return present;
}

void UdevKeyboardDevices::drainMonitor() {
    while (m_monitor) {
        struct udev_device* device = udev_monitor_receive_device(m_monitor);
        // Null means that nothing more is queued, which ends this round.
        if (!device) return;
        const char* action = udev_device_get_action(device);
        if (action && QByteArray(action) == "add" && isKeyboard(device) && m_added) m_added(deviceOf(device));
        udev_device_unref(device);
    }
}

void UdevKeyboardDevices::stopWatching() {
    // The notifier goes first because releasing the monitor closes the socket it watches. The null
    // checks and resets allow repeated calls and calls after a partly failed start.
    m_notifier.reset();
    if (m_monitor) udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev) udev_unref(m_udev);
    m_udev = nullptr;
    m_added = {};
}
