#pragma once

#include "Platform/ActiveWindowInfo.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThread;
class QTimer;

// Decides continuously whether a remote-control web page is in front: another regular application has the focus
// and its focused window's title contains the marker. Each change of the answer is reported once, on the main
// thread. Titles are read on the serial thread "com.quorlin.remote-control-detector", every 500 ms and after
// every change of the frontmost application.
class RemoteControlPassthroughDetector : public QObject {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(bool active)>;

    static inline const QString titleMarker = QStringLiteral("Tollvane remote control");
    static constexpr int pollIntervalMs = 500;
    static constexpr int titleTimeoutMs = 300;

    // With the active-window backend of the shared platform registry.
    explicit RemoteControlPassthroughDetector(ChangeCallback onChange, QObject* parent = nullptr);
    RemoteControlPassthroughDetector(ChangeCallback onChange, std::shared_ptr<ActiveWindowInfo> windows,
                                     QObject* parent = nullptr);
    ~RemoteControlPassthroughDetector() override;

    void start();
    void stop();
    void setEnabled(bool enabled);

    static bool isRemoteControlTitle(const std::optional<QString>& title);

private:
    struct State {
        bool enabled = false;
        std::optional<qint64> frontmostPID;
        bool active = false;
        quint64 generation = 0;
    };

    void frontmostChanged(const std::optional<FrontmostApplication>& application);
    void enqueueEvaluation();
    void evaluate();
    void publish(bool answer); // with m_lock held

    ChangeCallback m_onChange;
    std::shared_ptr<ActiveWindowInfo> m_windows;
    QMutex m_lock;
    State m_state; // guarded by m_lock
    QThread* m_queue = nullptr;
    QObject* m_queueContext = nullptr; // lives on m_queue
    QTimer* m_timer = nullptr;         // lives on m_queue
    QObject* m_activationContext = nullptr;
};
