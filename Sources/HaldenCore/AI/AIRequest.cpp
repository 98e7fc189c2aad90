#include "HaldenCore/AI/AIRequest.h"

void AIRequestState::cancel() {
    if (m_cancelled) return;
    m_cancelled = true;
    if (auto c = std::exchange(m_canceller, nullptr)) c();
}

void AIRequestState::setCanceller(std::function<void()> canceller) {
    if (m_cancelled) {
        if (canceller) canceller();
        return;
    }
    m_canceller = std::move(canceller);
}
