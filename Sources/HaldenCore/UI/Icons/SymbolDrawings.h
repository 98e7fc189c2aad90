#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Our own symbol drawings (16 x 16 SVG, black; tinted when drawn) for symbols the icon theme lacks.
namespace SymbolDrawings {
const QHash<QString, QByteArray>& all();
} // namespace SymbolDrawings
