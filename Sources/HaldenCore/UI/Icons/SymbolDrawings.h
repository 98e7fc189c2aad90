#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Our own symbol drawings (16 x 16 SVG, black; tinted when drawn) for symbols the icon theme lacks.
namespace SymbolDrawings {
const QHash<QString, QByteArray>& all();
// "1.square" ... "11.square", "1.circle" ... "11.circle" and the same with ".fill".
const QHash<QString, QByteArray>& numbered();
} // namespace SymbolDrawings
