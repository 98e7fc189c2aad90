/*
 * Encodes text with libqrencode and draws the symbol with half-block characters. renderQR chains
 * the two steps, qrModules for the cells and qrPicture for the lines, and passes on a failed
 * encoding as nothing.
 */
#include "pennet-helper/QRText.h"

#include <qrencode.h>

#include <memory>

namespace pennet {

std::optional<ModuleImage> qrModules(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!code || code->width < 1) return std::nullopt;
    ModuleImage image;
    image.width = code->width;
    image.height = code->width;
    image.dark.resize(qsizetype(code->width) * code->width);
    // libqrencode packs several flags into each byte; the lowest bit alone tells dark from light.
    for (qsizetype i = 0; i < image.dark.size(); ++i) image.dark[i] = (code->data[i] & 1) != 0;
    return image;
}

QString qrPicture(const ModuleImage& image) {
    static const QChar cells[4] = {QChar(u' '), QChar(u'\u2584'), QChar(u'\u2580'), QChar(u'\u2588')};
    QStringList lines;
    // Starting at -1 pairs the light row above with row 0. A 21-module symbol ends at y = 21,
    // giving 12 lines of 23 characters, the last one blank.
    for (int y = -1; y < image.height + 1; y += 2) {
        QString line(1, QLatin1Char(' '));
        for (int x = 0; x <= image.width; ++x)
            line.append(cells[(image.isDark(x, y) ? 2 : 0) + (image.isDark(x, y + 1) ? 1 : 0)]);
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> renderQR(const QString& text) {
    const auto modules = qrModules(text);
    if (!modules) return std::nullopt;
    return qrPicture(*modules);
}

} // namespace pennet
