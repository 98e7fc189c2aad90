#pragma once

#include "Platform/SystemTray.h"

#include <QPointer>

// A tray the test brings: `available` says whether one is there, `appear()` announces one to the watch.
class FakeSystemTray : public SystemTrayHost {
public:
    bool available = false;

    bool isAvailable() override { return available; }
    std::unique_ptr<QObject> watch(std::function<void()> onAppeared) override {
        auto watch = std::make_unique<QObject>();
        m_watch = watch.get();
        m_onAppeared = std::move(onAppeared);
        return watch;
    }
    bool isWatched() const { return !m_watch.isNull(); }
    void appear() {
        available = true;
        if (m_watch && m_onAppeared) m_onAppeared();
    }

private:
    QPointer<QObject> m_watch;
    std::function<void()> m_onAppeared;
};
