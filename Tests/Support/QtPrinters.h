#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable failure output for Qt texts and byte strings (hexadecimal).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "0x[" << b.toHex(' ').toStdString() << ']'; }
