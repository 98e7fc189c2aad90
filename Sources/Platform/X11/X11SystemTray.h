#pragma once

#include "Platform/SystemTray.h"
#include "Platform/X11/XcbConnection.h"

#include <QObject>

#include <memory>

class QDBusServiceWatcher;
class QSocketNotifier;

// The trays the toolkit's tray icon can live in on X11: an XEmbed tray (the owner of the _NET_SYSTEM_TRAY_S<n>
// selection, which announces itself with a MANAGER message on the root window) and a StatusNotifierItem host
// (org.kde.StatusNotifierWatcher on the session bus, with a host registered). Main thread.
class X11SystemTray : public SystemTrayHost {
public:
    bool isAvailable() override;
    std::unique_ptr<QObject> watch(std::function<void()> onAppeared) override;

    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

private:
    XcbConnection m_queries;
};

// One watch of X11SystemTray: the root window's MANAGER messages on a connection of its own, the watcher's name
// and its StatusNotifierHostRegistered signal on the session bus.
class X11SystemTrayWatch : public QObject {
    Q_OBJECT
public:
    explicit X11SystemTrayWatch(std::function<void()> onAppeared);
    ~X11SystemTrayWatch() override;

private Q_SLOTS:
    void hostRegistered();

private:
    void watchX();
    void readX();
    void watchBus();
    void askWhetherHostIsRegistered();

    std::function<void()> m_onAppeared;
    XcbConnection m_x;
    xcb_atom_t m_manager = 0;
    xcb_atom_t m_selection = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QDBusServiceWatcher> m_watcherService;
};
