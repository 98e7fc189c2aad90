#pragma once

#include "Platform/SystemWake.h"

#include <QObject>

// Wake notifications from systemd-logind: PrepareForSleep(false) on the system bus follows every resume.
class LogindSystemWake : public SystemWake {
public:
    Result<std::unique_ptr<SystemWakeSubscription>, PlatformError> observeDidWake(Handler handler) override;
};

// Receives logind's signal on the thread that subscribed; ends the match when destroyed.
class LogindWakeReceiver : public QObject, public SystemWakeSubscription {
    Q_OBJECT
public:
    explicit LogindWakeReceiver(SystemWake::Handler handler) : m_handler(std::move(handler)) {}
    ~LogindWakeReceiver() override;

public Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    SystemWake::Handler m_handler;
};
