#pragma once

#include <QList>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <optional>

// Another X client, as a user or another application would be: types through XTEST, owns a focused window
// that records the keys it gets, grabs combinations and plays the window manager's part in EWMH.
class X11TestClient {
public:
    struct Key {
        bool press = false;
        quint32 keysym = 0;
        quint16 state = 0;
    };

    X11TestClient();
    ~X11TestClient();

    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    xcb_keycode_t keycode(quint32 keysym) const;

    void press(quint32 keysym);
    void release(quint32 keysym);
    void tap(quint32 keysym);
    void sync();

    // A mapped window with the input focus; keys it receives are collected by pump().
    xcb_window_t createFocusWindow();
    void pump();
    QList<Key> keys;
    QList<quint32> pressedKeysyms() const;
    std::optional<Key> firstPress(quint32 keysym) const;

    // Whether a passive grab of the key with exactly this mask is granted to this client.
    bool grab(quint32 keysym, quint16 mask);
    // The core modifier state (Lock, Shift, ...) as the server sees it now.
    quint16 modifierState();

    // EWMH as a window manager publishes it.
    xcb_window_t createWindow(std::optional<quint32> pid, const QString& title);
    void setActiveWindow(xcb_window_t window);

private:
    xcb_atom_t atom(const char* name);

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
    xcb_window_t m_focusWindow = 0;
};
