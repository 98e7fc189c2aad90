#pragma once

#include <QObject>

#include <functional>
#include <memory>

// The cancel handle of one asynchronous AI operation. An operation that runs in stages (token, then request)
// installs the canceller of its current stage; cancelling runs it once, also when it is installed later.
// Main thread only.
class AIRequestState {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    void setCanceller(std::function<void()> canceller);

private:
    bool m_cancelled = false;
    std::function<void()> m_canceller;
};
using AIRequest = std::shared_ptr<AIRequestState>;

inline AIRequest makeAIRequest() { return std::make_shared<AIRequestState>(); }
