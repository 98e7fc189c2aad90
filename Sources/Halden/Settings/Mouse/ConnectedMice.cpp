/*
 * Keeps a list of connected mice current without making the caller wait, and turns it into
 * labelled profile choices. The constructor and the device notification both go through refresh,
 * which numbers the scan, hands it to a worker and stores the result if no later scan has begun.
 * The option builders join that list with the stored names and with references whose mouse is
 * absent.
 */
#include "Halden/Settings/Mouse/ConnectedMice.h"

#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "MouseDevices/MouseDeviceRegistry.h"

#include <QPointer>

ConnectedMice::ConnectedMice(Scan scan, QThreadPool* pool, QObject* parent)
    : QObject(parent), m_scan(std::move(scan)), m_pool(pool) {
    // Observing comes before the first scan, so a change reported while that scan runs starts
    // another one.
    NotificationCenter::shared().observe(MouseDeviceRegistry::devicesDidChange, this, [this](const QVariantMap&) { refresh(); });
    refresh();
}

ConnectedMice::Scan ConnectedMice::standardScan() {
    return [] { return MouseDeviceRegistry::shared().connectedDevices(); };
}

void ConnectedMice::refresh() {
    const int token = ++m_refreshCount;
    // The worker gets its own copy of the function and so does not read this object's members.
    Scan scan = m_scan;
    runOnWorker<Devices>(
        this, [scan] { return scan ? scan() : Devices{}; },
        [this, token](Devices devices) {
            // If scan 1 ends after scan 2 has started, its token is 1 while the count is 2, and
            // its result is dropped.
            if (token != m_refreshCount) return; // a newer scan started meanwhile
            m_devices = std::move(devices);
            m_hasLoaded = true;
            Q_EMIT changed();
        },
        m_pool);
}

QString mouseProfileLabel(const MouseProfileRef& ref, const MouseConfig& names) {
    QString label = QStringLiteral("Profile %1").arg(ref.profile);
    if (const auto name = names.name(ref)) label += QStringLiteral(" \u00B7 ") + *name;
    return label;
}

QList<ConnectedMice::ProfileOption> ConnectedMice::profileOptions(const MouseConfig& names,
                                                                  const QList<std::optional<MouseProfileRef>>& including) const {
    return profileOptions(m_devices, names, including);
}

QList<ConnectedMice::ProfileOption> ConnectedMice::profileOptions(const Devices& devices, const MouseConfig& names,
                                                                  const QList<std::optional<MouseProfileRef>>& including) {
    QList<ProfileOption> options;
    for (const auto& device : devices) {
        const QString prefix = devices.size() >= 2 ? device->displayName() + QLatin1Char(' ') : QString();
        // A mouse that reports 0 profiles still offers "Profile 1".
        const int count = std::max(device->capabilities().profileCount, 1);
        for (int n = 1; n <= count; ++n) {
            const MouseProfileRef ref{device->id(), n};
            options.append({ref, prefix + mouseProfileLabel(ref, names)});
        }
    }
    for (const auto& ref : including) {
        if (!ref) continue;
        // The search covers the options added by this loop too, so a reference that occurs twice
        // in `including` is listed once.
        const bool listed = std::any_of(options.begin(), options.end(), [&](const ProfileOption& o) { return o.ref == *ref; });
        if (!listed) options.append({*ref, mouseProfileLabel(*ref, names) + QStringLiteral(" (Not Connected)")});
    }
    return options;
}
