#pragma once

#include "HaldenCore/Sections/MouseDevice.h"
#include "MouseDevices/M801Protocol.h"
#include "Platform/HidDevices.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// The Redragon M801 over HID feature reports: reads the five onboard profiles, reports and switches the active
// one, and writes an edited profile safely (plan, refuse, back up, write, read back, and put the old bytes
// back on any failure). Every operation blocks for its traffic and pauses; call them away from the main thread.
// One lock per mouse serialises its traffic. Two M801s report the same id, "redragon-m801".
class RedragonM801 : public MouseDevice {
public:
    struct Options {
        // The pauses around sessions; tests shorten them.
        std::function<void(std::chrono::milliseconds)> sleep;
        std::function<QDateTime()> clock;       // the backup's instant (UTC)
        std::function<QString()> backupFolder;  // "Backups/Mouse" in the application folder
        bool allowMainThread = false;           // tests drive the driver from the main thread
        static Options standard();
    };

    static inline const QString deviceId = QStringLiteral("redragon-m801");

    explicit RedragonM801(std::unique_ptr<HidConnection> connection, Options options = Options::standard());
    ~RedragonM801() override;

    QString id() const override { return deviceId; }
    QString displayName() const override { return QStringLiteral("Redragon M801"); }
    MouseCapabilities capabilities() const override;
    static MouseCapabilities m801Capabilities();

    Result<int, MouseDeviceError> currentProfile() override;
    Result<void, MouseDeviceError> selectProfile(int profile) override;
    Result<QList<MouseProfileSettings>, MouseDeviceError> readProfiles() override;
    Result<void, MouseDeviceError> apply(const MouseProfileSettings& settings, int toProfile) override;

    static constexpr std::chrono::milliseconds sessionPause{100};
    static constexpr int readAttempts = 3;

private:
    struct Failure; // a device error, or an answer that failed the validity rule
    template <class T> using Step = Result<T, Failure>;

    void checkThread() const;
    void pause();
    Step<void> openIfNeeded();
    Step<void> send(const QByteArray& report);
    Step<void> sendWrite(quint16 address, const QByteArray& data);
    Step<QByteArray> readBlock(const M801Protocol::Block& block);
    Step<M801Protocol::BlockMap> readOnce(const QList<M801Protocol::Block>& blocks);
    Step<M801Protocol::BlockMap> read(const QList<M801Protocol::Block>& blocks);
    Step<QByteArray> readCurrentProfile();
    Step<void> session(const std::function<Step<void>()>& inside);
    Step<void> write(const QList<M801Protocol::Change>& plan, const M801Protocol::BlockMap& data, bool restoring);
    Step<void> verify(const M801Protocol::BlockMap& expected, const QList<M801Protocol::Block>& guards,
                      const M801Protocol::BlockMap& data);
    Step<void> saveBackup(const M801Protocol::BlockMap& raw);
    Step<void> switchProfile(int profile, const QByteArray& previous);
    static QString detail(const Failure& failure);
    static MouseDeviceError error(const Failure& failure);

    std::mutex m_lock;
    std::unique_ptr<HidConnection> m_connection;
    Options m_options;
    bool m_isOpen = false;
};
