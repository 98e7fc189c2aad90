#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// One recognised line of text: its box in normalised image coordinates (0 to 1 on both axes, origin at the
// bottom left, so a larger y is higher in the picture) and its text.
struct RecognizedPiece {
    QRectF box;
    QString text;
    bool operator==(const RecognizedPiece&) const = default;
};

// On-device text recognition. `recognize` blocks and is meant for one worker thread; calls are serialised.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // Whether recognition can run here (its language data is installed).
    virtual bool isAvailable() = 0;
    // The text lines of the picture in the recogniser's order; none when recognition failed or is unavailable.
    virtual std::optional<QList<RecognizedPiece>> recognize(const QImage& image) = 0;
};
