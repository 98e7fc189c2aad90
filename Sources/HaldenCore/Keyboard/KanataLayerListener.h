#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

// Follows kanata's layer on a long-lived control-port connection, on a thread of its own
// ("com.quorlin.kanata-layer-listener"). Reports each new layer name, reports none (once) while no connection
// stands, and tries again every 5 seconds until stopped.
class KanataLayerListener {
public:
    using Callback = std::function<void(const std::optional<QString>&)>;
    using PortProvider = std::function<quint16()>;

    // `onLayer` runs on the listener's thread. The port is asked for before every attempt; by default the
    // installed service's port, else 7878.
    explicit KanataLayerListener(Callback onLayer, PortProvider port = {});
    ~KanataLayerListener();
    KanataLayerListener(const KanataLayerListener&) = delete;
    KanataLayerListener& operator=(const KanataLayerListener&) = delete;

    // Starts listening; a running session is ended first and only the new one reports.
    void start();
    // Ends the session at once (a blocked receive wakes up); safe when not started.
    void stop();

    static constexpr int retrySeconds = 5;

private:
    struct Session;
    static void listen(const std::shared_ptr<Session>& session, const Callback& onLayer, const PortProvider& port);
    static void end(const std::shared_ptr<Session>& session);
    void joinFinished(bool all);

    Callback m_onLayer;
    PortProvider m_port;
    std::mutex m_slotLock;
    std::shared_ptr<Session> m_session;
    std::vector<std::pair<std::shared_ptr<Session>, QThread*>> m_threads;
};
