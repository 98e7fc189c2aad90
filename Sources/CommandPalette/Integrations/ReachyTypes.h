#pragma once

#include "CommandPalette/Integrations/IntegrationHTTPClient.h"
#include "Platform/OutputVolume.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Errors of the Reachy agent client, each with the text the user sees.
struct ReachyError {
    enum class Kind { server, notConfigured, invalidResponse, transport };
    Kind kind = Kind::invalidResponse;
    QString message;            // server: the agent's or the status text
    ServiceError transportError; // transport: as the HTTP client reported it
    QString description() const;
    bool isTimeout() const { return kind == Kind::transport && transportError.kind == ServiceError::Kind::timedOut; }
    static ReachyError server(QString message) { return {Kind::server, std::move(message), {}}; }
    static ReachyError of(Kind kind) { return {kind, {}, {}}; }
};

// One validated answer of the agent.
struct ReachyResponse {
    int statusCode = 0;
    QByteArray data;
    QJsonObject object;
};

// The decoded answer of "api/voice".
struct ReachyVoiceSnapshot {
    std::optional<QString> phase;
    std::optional<bool> enabled, running, paused, userPaused, micMuted;
    bool recordingAudio = false;
    bool subscriptionSelected = false;
    std::optional<bool> subscriptionConfigured, subscriptionUserPaused;
    bool toolGateOpen = false;
    std::optional<QString> activity;
    bool operator==(const ReachyVoiceSnapshot&) const = default;

    static Result<ReachyVoiceSnapshot, ReachyError> decode(const QByteArray& data);
    // Recording, the tool gate open, or (without the subscription backend) an active phase.
    bool isActive() const;
    // The monitored conversation has ended.
    bool cannotContinue(const QString& backend, bool afterBecomingActive) const;
};

struct ReachyConnectionReport {
    QString process, agent, robot, voice;
    QString summary() const;
    bool operator==(const ReachyConnectionReport&) const = default;
};

// Stops a monitor's sleep or wait at once; later waits end immediately.
struct ReachyCancellation {
    bool cancelled = false;
    std::function<void()> onCancel;
    void cancel();
};

// The monitor's clock: seconds on a monotonic clock and a sleep that ends early when cancelled.
struct ReachyMonitorTiming {
    double pollInterval = 1;
    double startupTimeout = 60;
    double maximumDuration = 900;
    std::function<double()> now;
    std::function<void(double seconds, std::shared_ptr<ReachyCancellation> token, std::function<void()> then)> sleep;
    static ReachyMonitorTiming live();
};

// Owns at most one lowering of the output volume and gives it back only while it is still the user's volume.
class ReachyVolumeDucker {
public:
    explicit ReachyVolumeDucker(std::function<std::shared_ptr<OutputVolume>()> audio) : m_audio(std::move(audio)) {}
    void lowerIfNeeded(float target);
    void restoreIfOwned();
    bool ownsAdjustment() const { return m_adjustment.has_value(); }

private:
    struct Adjustment {
        OutputState original;
        float adjustedVolume = 0;
    };
    std::function<std::shared_ptr<OutputVolume>()> m_audio;
    std::optional<Adjustment> m_adjustment;
};
