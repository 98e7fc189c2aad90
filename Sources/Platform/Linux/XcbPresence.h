#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct xcb_connection_t;
class QSocketNotifier;

// Idle time and display power from the X server named by `display` (empty: DISPLAY), over a connection of its
// own that any thread may use. Connects on first use and again after the server went away.
class XcbIdleQuery {
public:
    explicit XcbIdleQuery(QString display = {}) : m_display(std::move(display)) {}
    ~XcbIdleQuery();
    XcbIdleQuery(const XcbIdleQuery&) = delete;
    XcbIdleQuery& operator=(const XcbIdleQuery&) = delete;

    struct Reading {
        double idleSeconds = 0;
        bool displaysOff = false;
    };
    // Nothing seen (idle 0, displays on) without a server or its extensions.
    Reading read();

private:
    bool connect();

    const QString m_display;
    QMutex m_mutex;
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
};

// The X screen saver's blanking and unblanking, reported on the thread that made the watch.
class XcbBlankWatch : public QObject {
    Q_OBJECT
public:
    XcbBlankWatch(const QString& display, std::function<void(bool)> blanked);
    ~XcbBlankWatch() override;

private:
    void readEvents();

    std::function<void(bool)> m_blanked;
    xcb_connection_t* m_connection = nullptr;
    quint8 m_firstEvent = 0;
    QSocketNotifier* m_notifier = nullptr;
};
