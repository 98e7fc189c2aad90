#pragma once

#include "Platform/ApplicationCatalogue.h"
#include "Platform/PanelWindowing.h"
#include "Platform/X11/X11FocusWatch.h"
#include "Platform/X11/X11ServerClock.h"
#include "Platform/X11/XcbConnection.h"

#include <QMutex>

#include <memory>

class QSocketNotifier;
class X11GlobalHotKeys;

// The window side of the palette on X11: EWMH for the active window, focus requests, desktop and state hints,
// the client list with its application ids and classes; XInput 2 raw button presses on the root window for
// presses anywhere. Queries use one connection from any thread; presses are read on the main thread from a
// connection of their own. Once prepared for an opening, the main thread's questions about the active window, its
// frame and the compositor are answered from the watch, without a round trip.
class X11Windows : public PanelWindowing, public ApplicationWindows {
public:
    // With the global hot keys, keys typed while a hot key is still down can be taken.
    explicit X11Windows(std::shared_ptr<X11GlobalHotKeys> hotKeys = nullptr);
    ~X11Windows() override;

    std::optional<quint64> activeWindow() override;
    std::optional<QRect> windowFrame(quint64 window) override;
    bool windowExists(quint64 window) override;
    void preparePanel(QWidget* panel) override;
    void prepareForOpening() override;
    Result<void, PlatformError> activate(quint64 window) override;
    std::optional<quint32> requestTime() override;
    Result<void, PlatformError> activateOwnWindow(QWidget* window, quint32 time) override;
    std::optional<bool> hasKeyboardFocus(quint64 window) override;
    bool hasCompositor() override;
    Result<void, PlatformError> watchPresses(std::function<void(QPoint)> onPress) override;
    void stopWatchingPresses() override;
    Result<void, PlatformError> grabKeyboard(KeyHandler onKey) override;
    bool holdsKeyboard() override;
    void releaseKeyboard() override;
    void takeKeysTypedDuringShortcuts(KeyHandler onKey) override;
    std::optional<QPoint> pointerIn(quint64 window) override;

    QList<ClientWindow> clientWindows() override;
    std::optional<quint64> focusedClientWindow() override { return activeWindow(); }
    Result<void, PlatformError> iconify(quint64 window) override;
    Result<void, PlatformError> close(quint64 window) override;
    QImage icon(quint64 window) override;

private:
    struct Atoms {
        xcb_atom_t activeWindow = 0, clientList = 0, wmState = 0, above = 0, skipTaskbar = 0, skipPager = 0, sticky = 0,
                   wmDesktop = 0, gtkApplicationId = 0, utf8String = 0, compositor = 0, changeState = 0,
                   closeWindow = 0, wmPid = 0, wmIcon = 0, windowType = 0, typeNormal = 0, typeDialog = 0,
                   supported = 0, userTime = 0, userTimeWindow = 0;
    };
    bool connect();
    XcbPtr<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, quint32 longs);
    QString textProperty(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    void sendRootMessage(xcb_window_t window, xcb_atom_t type, std::array<quint32, 5> data);
    bool managerSupports(xcb_atom_t atom);
    bool openEvents();
    void readPresses();
    X11FocusWatch* focusWatch();
    Result<void, PlatformError> selectPresses();
    void takeGrabAnswer(bool wait);

    QMutex m_mutex;
    XcbConnection m_queries;
    XcbConnection m_presses;
    Atoms m_atoms;
    quint8 m_xinputOpcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(QPoint)> m_onPress;
    KeyHandler m_onKey;
    bool m_keyboardGrabbed = false;
    std::optional<unsigned> m_grabRequest; // the keyboard grab's sequence, until its answer is read
    X11FocusWatch m_focus;
    X11ServerClock m_clock;
    std::shared_ptr<X11GlobalHotKeys> m_hotKeys;
};
