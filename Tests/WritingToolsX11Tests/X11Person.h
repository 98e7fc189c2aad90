#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// A person at the keyboard and mouse of the test's display: keys and buttons go down and up through XTEST, with
// the pauses a hand makes.
class X11Person {
public:
    X11Person();
    ~X11Person();
    X11Person(const X11Person&) = delete;
    X11Person& operator=(const X11Person&) = delete;

    void down(quint32 keysym);
    void up(quint32 keysym);
    // Down, a pause, up.
    void tap(quint32 keysym);
    // Every key goes down in order, a pause, then up in reverse order.
    void chord(std::initializer_list<quint32> keysyms);
    // Moves the pointer to a root position and clicks the left button `count` times.
    void click(int x, int y, int count = 1);

    xcb_connection_t* connection() const { return m_c; }

private:
    void fake(quint8 type, quint8 detail);
    void sync();

    xcb_connection_t* m_c;
    xcb_key_symbols_t* m_symbols;
};

namespace Keysym {
inline constexpr quint32 controlL = 0xffe3, altL = 0xffe9, shiftL = 0xffe1, escape = 0xff1b, returnKey = 0xff0d,
                         letterC = 0x63, letterT = 0x74, letterX = 0x78;
}
