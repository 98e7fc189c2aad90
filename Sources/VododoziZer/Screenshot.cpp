/*
 * Draws a captured screen with its marks into a picture of limited size and packs that as a JPEG
 * data URL of limited length. dataURL() chains render() and encode(); a failure travels as a null
 * image and comes out as no value.
 */
#include "VododoziZer/Screenshot.h"

#include "VododoziZer/MarksLayer.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace VododoziZer::Screenshot {

// A 1440 by 900 screen at scale 2 gets min(2, 1600 / 1440), about 1.11, so 1600 by 1000 pixels.
// The test for a longer side above 1 avoids dividing by zero.
double renderScale(const Screen& screen) {
    const double longer = std::max(screen.size.width(), screen.size.height());
    return std::min(double(screen.scale), longer > 1 ? 1600 / longer : 1600);
}

QImage render(const Screen& screen, const QList<DrawnMark>& marks, const TextMeasure& measure) {
    if (screen.image.isNull()) return {};
    const double r = renderScale(screen);
    const QSize pixels(int(std::lround(screen.size.width() * r)), int(std::lround(screen.size.height() * r)));
    if (pixels.isEmpty()) return {};
    QImage picture(pixels, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on, screen and marks are drawn in the screen's own units.
    painter.scale(r, r);
    painter.drawImage(QRectF(QPointF(0, 0), screen.size), screen.image);
    MarksLayer::paint(painter, marks, std::nullopt, measure);
    painter.end();
    return picture;
}

std::optional<QString> encode(const QImage& picture, qsizetype limit) {
    if (picture.isNull()) return std::nullopt;
    for (int quality : {80, 60, 40}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        if (!writer.write(picture)) return std::nullopt;
        const QString url = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
        // Counts the whole URL, prefix included. Base64 turns 3 bytes into 4 characters, so
        // 2,000,000 characters hold about 1.5 million bytes.
        if (url.size() <= limit) return url;
    }
    return std::nullopt;
}

std::optional<QString> dataURL(const Screen& screen, const QList<DrawnMark>& marks, const TextMeasure& measure) {
    if (screen.image.isNull()) return std::nullopt;
    return encode(render(screen, marks, measure));
}

} // namespace VododoziZer::Screenshot
