#include "VoiceTranscription/OndelCommandQueue.h"

OndelCommandQueue::OndelCommandQueue(OndelClient& client, QObject* parent) : QObject(parent), m_client(client) {}

void OndelCommandQueue::push(Step step) {
    m_pending.push_back(std::move(step));
    if (!m_running) runNext();
}

void OndelCommandQueue::runNext() {
    if (m_pending.empty()) {
        m_running = false;
        return;
    }
    m_running = true;
    Step step = std::move(m_pending.front());
    m_pending.pop_front();
    QPointer<OndelCommandQueue> self(this);
    step(m_client, [self] {
        // The next one starts from the event loop, never inside the previous one's answer.
        if (self) QMetaObject::invokeMethod(self, &OndelCommandQueue::runNext, Qt::QueuedConnection);
    });
}
