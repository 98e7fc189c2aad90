#pragma once

#include "HaldenCore/Sections/MouseConfig.h"
#include "HaldenCore/Sections/MouseDevice.h"
#include "Modes/WorkGroup.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// How long the switcher waits: after the last request, and before retrying an unexpected answer.
struct MouseSwitchTiming {
    int debounceMs = 150;
    std::chrono::milliseconds retrySleep{1000};
};

// Selects an onboard profile on a connected mouse for the modes module. Requests are debounced (0.15 s), so a
// burst of application switches writes the mouse once; every device call runs on the serial worker
// "com.quorlin.modes.mouse"; an unexpected answer is retried once after 1 s; superseded work is dropped by a
// generation counter. Main thread, except select().
class MouseProfileSwitcher : public QObject {
    Q_OBJECT
public:
    using DeviceProvider = std::function<std::shared_ptr<MouseDevice>(const QString& deviceId)>;
    using Timing = MouseSwitchTiming;

    explicit MouseProfileSwitcher(DeviceProvider deviceProvider, Timing timing = {}, QObject* parent = nullptr);
    ~MouseProfileSwitcher() override;

    // Selects `ref` after the debounce; none wants no profile (the mouse keeps its own). A repeat of the last
    // request is skipped unless forced or the last write failed.
    void request(const std::optional<MouseProfileRef>& ref, bool force);
    // Selects `ref` now; a later request never cancels it, and its failure is only logged.
    void restore(const MouseProfileRef& ref);
    // Forgets the requested profile and drops waiting selections.
    void reset();
    // `group` is left once the work queued so far has run.
    void finishWrites(const std::shared_ptr<WorkGroup>& group);

    const std::optional<MouseProfileRef>& lastRequested() const { return m_lastRequested; }
    bool lastWriteFailed() const { return m_lastWriteFailed; }

    // On the worker: true when nothing more is to be done, false only when the device write failed.
    static bool select(const MouseProfileRef& ref, const std::function<bool()>& isCurrent, const DeviceProvider& provider,
                       std::chrono::milliseconds retrySleep);

private:
    struct Shared {
        std::atomic<qint64> generation{0};
        DeviceProvider provider;
        Timing timing;
    };
    qint64 bump();

    std::shared_ptr<Shared> m_shared;
    QThreadPool m_queue;
    std::optional<MouseProfileRef> m_lastRequested;
    bool m_lastWriteFailed = false;
};
