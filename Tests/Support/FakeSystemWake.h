/*
 * Keeps a list of wake handlers, each listed for as long as the subscription handed out for it
 * lives, and runs them when a test calls `wake`.
 */
#pragma once

#include "Platform/SystemWake.h"

#include <QList>

#include <memory>

// Wake notifications on demand: wake() calls every current observer.
class FakeSystemWake : public SystemWake {
public:
    Result<std::unique_ptr<SystemWakeSubscription>, PlatformError> observeDidWake(Handler handler) override {
        if (unavailable) return failure(PlatformError::notAvailable(QStringLiteral("Wake notification")));
        // One std::function cannot be compared with another, so the shared pointer is the identity
        // by which a subscription finds its entry again.
        auto entry = std::make_shared<Handler>(std::move(handler));
        m_handlers.append(entry);
        return std::unique_ptr<SystemWakeSubscription>(new Subscription(this, entry));
    }

    void wake() {
        // The loop runs over a copy, so a handler may add or drop subscriptions; one dropped
        // midway still runs in this round.
        const auto handlers = m_handlers;
        for (const auto& handler : handlers) (*handler)();
    }
    int observerCount() const { return int(m_handlers.size()); }

    bool unavailable = false;

private:
    class Subscription : public SystemWakeSubscription {
    public:
        Subscription(FakeSystemWake* owner, std::shared_ptr<Handler> entry) : m_owner(owner), m_entry(std::move(entry)) {}
        // Reaches into the owner, which must therefore outlive its subscriptions.
        ~Subscription() override { m_owner->m_handlers.removeAll(m_entry); }

    private:
        FakeSystemWake* m_owner;
        std::shared_ptr<Handler> m_entry;
    };

    QList<std::shared_ptr<Handler>> m_handlers;
};
