/*
 * Finds HID devices through hidapi, follows plugging and unplugging through udev, and exchanges
 * feature reports with a hidraw node. Each watch runs from its udev monitor's socket through a
 * notifier to drain(), which calls the handlers and enumerates again for a node that was added.
 * One mutex guards the list of watches, another serialises the hidapi enumeration. A connection
 * starts closed, and reports fail until open() has succeeded.
 */
#include "Platform/Linux/HidrawDevices.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>

#include <hidapi/hidapi.h>
#include <libudev.h>
#include <linux/hidraw.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

const QString feature = QStringLiteral("HID device watching");

// hidapi's enumeration keeps library-wide state.
QMutex& hidapiMutex() {
    static QMutex mutex;
    return mutex;
}

// The second value tells whether the node is gone, which separates an unplugged device from, say,
// a refused permission. The code is passed by value, so the existence test cannot overwrite errno
// first.
HidError errorOf(int code, const QString& path) {
    return HidError{code, !QFileInfo::exists(path), path};
}

class HidrawConnection : public HidConnection {
public:
    explicit HidrawConnection(QString node) : m_node(std::move(node)) {}
    ~HidrawConnection() override { close(); }

    Result<void, HidError> open() override {
        // Opening twice keeps the first descriptor.
        if (m_fd >= 0) return {};
        // O_CLOEXEC keeps programs started later from inheriting the device.
        const int fd = ::open(QFile::encodeName(m_node).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return failure(errorOf(errno, m_node));
        m_fd = fd;
        return {};
    }

    void close() override {
        if (m_fd >= 0) ::close(m_fd);
        // -1 marks the connection as closed, so a repeated close does nothing.
        m_fd = -1;
    }

    // The first byte is the report number, 0 for a device without numbered reports.
    Result<void, HidError> sendFeatureReport(const QByteArray& report) override {
        if (m_fd < 0) return failure(HidError{EBADF, false, m_node});
        QByteArray buffer = report; // the ioctl may write into it
        if (ioctl(m_fd, HIDIOCSFEATURE(buffer.size()), buffer.data()) < 0) return failure(errorOf(errno, m_node));
        return {};
    }

    // The caller sets the buffer's size and puts the report number in its first byte. The result
    // is the length received; the buffer is not shortened to it.
    Result<int, HidError> getFeatureReport(QByteArray& buffer) override {
        if (m_fd < 0) return failure(HidError{EBADF, false, m_node});
        const int length = ioctl(m_fd, HIDIOCGFEATURE(buffer.size()), buffer.data());
        if (length < 0) return failure(errorOf(errno, m_node));
        return length;
    }

    std::optional<quint64> deviceNumber() override { return HidrawDevices::usbNumber(m_node); }

private:
    QString m_node;
    int m_fd = -1;
};

// Clears ok on failure but never sets it, so one flag can cover several reads. The caller starts
// it as true.
quint64 numberAttribute(struct udev_device* device, const char* name, bool& ok) {
    const char* value = udev_device_get_sysattr_value(device, name);
    if (!value) {
        ok = false;
        return 0;
    }
    bool parsed = false;
    const quint64 number = QByteArray(value).trimmed().toULongLong(&parsed);
    ok = ok && parsed;
    return number;
}

} // namespace

struct HidrawDevices::Watch {
    // Becomes null when the context is destroyed, which is how stopWatching() recognises
    // leftovers.
    QPointer<QObject> context;
    Match match;
    Handlers handlers;
    struct udev* udev = nullptr;
    struct udev_monitor* monitor = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Watch() {
        // The notifier polls the monitor's socket and must go before the monitor closes it. Left
        // to member destruction, it would go too late.
        notifier.reset();
        if (monitor) udev_monitor_unref(monitor);
        if (udev) udev_unref(udev);
    }
};

HidrawDevices::HidrawDevices() = default;
HidrawDevices::~HidrawDevices() = default;

QList<HidDeviceInfo> HidrawDevices::devices(const Match& match) {
    QList<HidDeviceInfo> found;
    QSet<QString> paths;
    QMutexLocker lock(&hidapiMutex());
    struct hid_device_info* list = hid_enumerate(match.vendorId, match.productId);
    for (struct hid_device_info* d = list; d; d = d->next) {
        // hidapi filters by vendor and product alone, so the usage is compared here.
        if (!d->path || d->usage_page != match.usagePage || d->usage != match.usage) continue;
        const QString path = QString::fromLocal8Bit(d->path);
        // A node with several collections can be listed more than once; one result per path is
        // kept.
        if (paths.contains(path)) continue;
        paths.insert(path);
        // A device without a USB parent gets the number 0.
        found.append({path, usbNumber(path).value_or(0), d->vendor_id, d->product_id, d->usage_page, d->usage});
    }
    hid_free_enumeration(list);
    return found;
}

Result<void, PlatformError> HidrawDevices::watch(QObject* context, const Match& match, Handlers handlers) {
    // On an early return the watch's destructor releases what udev has handed out so far.
    auto watch = std::make_shared<Watch>();
    watch->context = context;
    watch->match = match;
    watch->handlers = std::move(handlers);
    watch->udev = udev_new();
    if (!watch->udev) return failure(PlatformError::notAvailable(feature));
    // "udev" delivers events after the udev rules have run, when the node's permissions are set.
    watch->monitor = udev_monitor_new_from_netlink(watch->udev, "udev");
    // The filter has to be installed before receiving is enabled.
    if (!watch->monitor || udev_monitor_filter_add_match_subsystem_devtype(watch->monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(watch->monitor) < 0)
        return failure(PlatformError::notAvailable(feature, QStringLiteral("udev monitor unavailable")));
    watch->notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(watch->monitor), QSocketNotifier::Read);
    // A shared pointer in the lambda would keep the watch alive through its own notifier.
    Watch* raw = watch.get();
    QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, context, [this, raw] { drain(raw); });
    QMutexLocker lock(&m_mutex);
    m_watches.append(std::move(watch));
    return {};
}

void HidrawDevices::stopWatching(QObject* context) {
    QMutexLocker lock(&m_mutex);
    // Also drops watches whose context no longer exists.
    m_watches.removeIf([context](const std::shared_ptr<Watch>& w) { return w->context.isNull() || w->context == context; });
}

void HidrawDevices::drain(Watch* watch) {
    // One activation can stand for several queued events, so it reads until the monitor has none
    // left.
    while (watch->monitor) {
        struct udev_device* device = udev_monitor_receive_device(watch->monitor);
        if (!device) return;
        // The action and the node name belong to the device and are copied before it is released.
        const QByteArray action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        const QString path = node ? QString::fromLocal8Bit(node) : QString();
        udev_device_unref(device);
        if (path.isEmpty()) continue;
        if (action == "remove") {
            if (watch->handlers.removed) watch->handlers.removed(path);
        } else if (action == "add") {
            // The collection's usage comes from its report descriptor, which the enumeration reads.
            for (const HidDeviceInfo& info : devices(watch->match))
                if (info.path == path && watch->handlers.added) watch->handlers.added(info);
        }
    }
}

std::unique_ptr<HidConnection> HidrawDevices::connection(const HidDeviceInfo& device) {
    if (device.path.isEmpty()) return nullptr;
    return std::make_unique<HidrawConnection>(device.path);
}

// Bus 3 and device 7 give (3 << 16) | 7 = 196615. There is no number if the node has no USB parent
// or an attribute cannot be read.
std::optional<quint64> HidrawDevices::usbNumber(const QString& node) {
    struct udev* u = udev_new();
    if (!u) return std::nullopt;
    std::optional<quint64> number;
    // "/dev/hidraw2" becomes "hidraw2", the name under which udev lists it.
    const QByteArray name = QFileInfo(node).fileName().toLocal8Bit();
    if (struct udev_device* hidraw = udev_device_new_from_subsystem_sysname(u, "hidraw", name.constData())) {
        // The parent is owned by its child.
        if (struct udev_device* usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device")) {
            bool ok = true;
            const quint64 bus = numberAttribute(usb, "busnum", ok);
            const quint64 address = numberAttribute(usb, "devnum", ok);
            if (ok) number = (bus << 16) | address;
        }
        // Releases the USB parent too, so its attributes must have been read by now.
        udev_device_unref(hidraw);
    }
    udev_unref(u);
    return number;
}
