#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace pennet {

// A QR symbol as one cell per module, top row first; cells outside it count as light.
struct ModuleImage {
    int width = 0;
    int height = 0;
    QVector<bool> dark; // width × height, row after row

    bool isDark(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && dark.at(qsizetype(y) * width + x);
    }
};

// The text's UTF-8 bytes as a QR symbol at level L; nothing when no symbol holds them.
std::optional<ModuleImage> qrModules(const QString& text);

// Two module rows per line drawn with " ▀▄█", one light column either side, starting one light row above.
QString qrPicture(const ModuleImage& image);

// The picture of the text's symbol, or nothing when none can be drawn.
std::optional<QString> renderQR(const QString& text);

} // namespace pennet
