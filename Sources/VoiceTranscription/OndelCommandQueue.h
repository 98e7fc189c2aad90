#pragma once

#include "VoiceTranscription/Ondel/OndelClient.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

// The serial queue through which a dictation session's commands reach the engine: each operation starts only
// after the previous one has ended, successfully or not, in the order of the `enqueue` calls. It knows nothing of
// sessions; late results are dropped by their callers. Main thread.
class OndelCommandQueue : public QObject {
    Q_OBJECT
public:
    explicit OndelCommandQueue(OndelClient& client, QObject* parent = nullptr);

    // `operation` runs with the client when its turn comes and calls its argument once with the outcome, which
    // goes to `result` (when given) before the next operation starts.
    template <class T>
    void enqueue(std::function<void(OndelClient&, OndelClient::Done<T>)> operation, OndelClient::Done<T> result = {}) {
        push([operation = std::move(operation), result = std::move(result)](OndelClient& client, std::function<void()> next) {
            operation(client, [result, next](OndelResult<T> outcome) {
                if (result) result(std::move(outcome));
                next();
            });
        });
    }

    bool isIdle() const { return !m_running && m_pending.empty(); }

private:
    using Step = std::function<void(OndelClient&, std::function<void()> next)>;
    void push(Step step);
    void runNext();

    OndelClient& m_client;
    std::deque<Step> m_pending;
    bool m_running = false;
};
