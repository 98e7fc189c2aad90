#pragma once

#include "Platform/ActiveWindowInfo.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>

#include <atomic>

// An in-memory desktop: which application is in front and what its windows are called. Thread-safe.
class FakeActiveWindowInfo : public ActiveWindowInfo {
public:
    Result<std::optional<FrontmostApplication>, PlatformError> frontmostApplication() override;
    Result<void, PlatformError> observeActivation(QObject* context, ActivationHandler handler) override;
    std::optional<QString> focusedWindowTitle(qint64 pid, int timeoutMs) override;

    // Brings an application to the front and tells the observers (main thread).
    void activate(std::optional<FrontmostApplication> application);
    void setTitle(qint64 pid, std::optional<QString> title);

    // Runs inside every title read, before the answer (on the reading thread).
    std::function<void()> duringTitleRead;
    bool unavailable = false;
    std::atomic<int> titleReads{0};

private:
    struct Observer {
        QPointer<QObject> context;
        ActivationHandler handler;
    };
    mutable QMutex m_mutex;
    std::optional<FrontmostApplication> m_front;
    QHash<qint64, QString> m_titles;
    QList<Observer> m_observers;
};
