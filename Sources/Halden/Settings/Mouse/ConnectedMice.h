#pragma once

#include "HaldenCore/Sections/MouseConfig.h"
#include "HaldenCore/Sections/MouseDevice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// The settings' live list of connected supported mice: scanned at creation and on every
// "MouseDeviceRegistry.devicesDidChange", each scan on a worker; only the newest scan's result is published.
// Also the options of the mouse-profile pickers. Main thread.
class ConnectedMice : public QObject {
    Q_OBJECT
public:
    using Devices = QList<std::shared_ptr<MouseDevice>>;
    // Blocks; runs on a worker. The standard one lists the registry's mice (creating the registry).
    using Scan = std::function<Devices()>;

    struct ProfileOption {
        MouseProfileRef ref;
        QString label;
        bool operator==(const ProfileOption&) const = default;
    };

    explicit ConnectedMice(Scan scan = standardScan(), QThreadPool* pool = nullptr, QObject* parent = nullptr);

    static Scan standardScan();

    const Devices& devices() const { return m_devices; }
    // True once a scan has finished, with or without mice; never false again.
    bool hasLoaded() const { return m_hasLoaded; }
    // Starts a scan; callers watch `changed`.
    void refresh();
    int refreshCount() const { return m_refreshCount; }

    // Every profile of every connected mouse (prefixed with the mouse's name when there are several), then each
    // reference of `including` that is not among them yet, marked " (Not Connected)".
    QList<ProfileOption> profileOptions(const MouseConfig& names, const QList<std::optional<MouseProfileRef>>& including) const;
    static QList<ProfileOption> profileOptions(const Devices& devices, const MouseConfig& names,
                                               const QList<std::optional<MouseProfileRef>>& including);

Q_SIGNALS:
    // A scan's result was published.
    void changed();

private:
    Scan m_scan;
    QThreadPool* m_pool;
    Devices m_devices;
    bool m_hasLoaded = false;
    int m_refreshCount = 0;
};

// "Profile 3", or "Profile 3 · Work" with the stored name.
QString mouseProfileLabel(const MouseProfileRef& ref, const MouseConfig& names);
