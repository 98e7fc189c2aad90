#pragma once

#include "CommandPalette/Integrations/ReachyTypes.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/ReachyConfig.h"

#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class HaldenHUD;

// The palette commands of the Reachy integration.
enum class ReachyAction { hey, wakeUp, dismiss, pause, resume, muteMic, unmuteMic, volumeUp, volumeDown, status, openDashboard };

// The Reachy agent from the palette: eleven commands, a status check, the wake sequence with its conversation
// monitor, and the lowering of the output volume while Reachy talks. Main thread only.
class ReachyModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("reachy");
    static constexpr int requestTimeoutMs = 15000;
    static constexpr int listenTimeoutMs = 60000;

    using Transport = std::function<void(const ServiceRequest&, QObject* context, std::function<void(ServiceResult)>)>;
    using ResponseResult = Result<ReachyResponse, ReachyError>;

    struct Dependencies {
        Transport transport;
        HaldenHUD* hud = nullptr; // where outcomes are told; the shared display when none
        std::function<void(const QUrl&)> openURL;
        std::function<std::shared_ptr<OutputVolume>()> audio;
        ReachyMonitorTiming monitorTiming;
        int listenTimeoutMs = ReachyModule::listenTimeoutMs;
        static Dependencies standard();
    };

    explicit ReachyModule(Dependencies dependencies = Dependencies::standard(), QObject* parent = nullptr);
    ~ReachyModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Reachy"); }
    void activate() override {}
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    static std::optional<ReachyAction> action(const QString& raw);
    void execute(ReachyAction action);
    // The "reachy" section, handed in at start and on each change; a duck is given back when lowering is off.
    void apply(const ReachyConfig& section);
    const ReachyConfig& config() const { return m_config; }
    // How "Reachy Open Dashboard" opens its address; the coordinator passes its own.
    void setOpenURL(std::function<void(const QUrl&)> open) { m_deps.openURL = std::move(open); }

    std::optional<QUrl> baseURL() const;
    void request(const QString& path, const QByteArray& method, const std::optional<QJsonObject>& body, int timeoutMs,
                 std::function<void(ResponseResult)> done);
    static Result<QJsonObject, ReachyError> jsonObject(int statusCode, const QByteArray& data);
    void statusReport(std::function<void(Result<ReachyConnectionReport, ReachyError>)> done);
    void testConnection(std::function<void(Result<ReachyConnectionReport, ReachyError>)> done) { statusReport(std::move(done)); }

    // The wake sequence and its monitor.
    void wake();
    bool isMonitoring() const { return m_monitor != nullptr; }
    bool ownsDuck() const { return m_ducker.ownsAdjustment(); }
    std::optional<double> ownedDuckStartedAt() const { return m_ownedDuckStartedAt; }

private:
    // One running conversation monitor; a newer one, or a cancellation, makes it end silently.
    struct Monitor {
        QUuid generation = QUuid::createUuid();
        QString backend;
        double startedAt = 0;
        bool announced = false;
        bool becameActive = false;
        int failures = 0;
        std::shared_ptr<ReachyCancellation> cancellation = std::make_shared<ReachyCancellation>();
    };
    void resolveWakeTimeout();
    void startMonitoring(const QString& backend, double startedAt);
    void poll(std::shared_ptr<Monitor> monitor);
    void endMonitor(const std::shared_ptr<Monitor>& monitor);
    bool isCurrentMonitor(const std::shared_ptr<Monitor>& monitor) const;
    void restoreDuckIfOwned();
    void stopMonitorAndRestore();
    void simpleCommand(const QString& path, const std::optional<QJsonObject>& body, const QString& success);
    void reportFailure(const ReachyError& error);
    void tell(bool success, const QString& message) const;
    double duckStart() const;

    Dependencies m_deps;
    HaldenHUD* m_hud;
    ReachyConfig m_config;
    ReachyVolumeDucker m_ducker;
    std::shared_ptr<Monitor> m_monitor;
    std::optional<double> m_ownedDuckStartedAt;
};
