#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <ostream>

// Readable failure output for Qt texts and byte strings (hexadecimal).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "0x[" << b.toHex(' ').toStdString() << ']'; }
// "x,y wxh"
inline void PrintTo(const QRect& r, std::ostream* os) { *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height(); }
