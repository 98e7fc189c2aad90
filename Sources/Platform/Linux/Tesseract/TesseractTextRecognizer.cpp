/*
 * Reads lines of text and their boxes from an image with one tesseract engine, kept until
 * destruction. Both public calls take the mutex before ready(), which builds the engine or repeats
 * the earlier outcome. Recognition hands over a grayscale copy, walks the result line by line and
 * then clears the engine's page data.
 */
#include "Platform/Linux/Tesseract/TesseractTextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

TesseractTextRecognizer::TesseractTextRecognizer() = default;

TesseractTextRecognizer::~TesseractTextRecognizer() {
    if (m_api) m_api->End();
}

bool TesseractTextRecognizer::ready() {
    omp_set_max_active_levels(0); // this thread's parallel regions, tesseract's included, run on it alone
    if (m_tried) return m_api != nullptr;
    // Set before the attempt, so a failed start is remembered and not tried again.
    m_tried = true;
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    api->SetVariable("debug_file", "/dev/null"); // its notices go nowhere instead of standard error
    if (api->Init(nullptr, "eng") != 0) return false;
    m_api = std::move(api);
    return true;
}

bool TesseractTextRecognizer::isAvailable() {
    std::lock_guard lock(m_mutex);
    return ready();
}

std::optional<QList<RecognizedPiece>> TesseractTextRecognizer::recognize(const QImage& image) {
    std::lock_guard lock(m_mutex);
    if (!ready() || image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const double width = gray.width(), height = gray.height();
    // QImage pads rows to four bytes: a 5 pixel wide gray image has 8 bytes per row, so the stride
    // is passed separately.
    m_api->SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    m_api->SetSourceResolution(96);
    if (m_api->Recognize(nullptr) != 0) {
        m_api->Clear();
        return std::nullopt;
    }
    // Stays empty when no text is found; nullopt is for failure.
    QList<RecognizedPiece> pieces;
    std::unique_ptr<tesseract::ResultIterator> line(m_api->GetIterator());
    if (line && !line->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
            // In a 200 by 100 image, edges 20, 10, 120, 30 become x 0.1, y 0.7, width 0.5, height
            // 0.2.
            int left = 0, top = 0, right = 0, bottom = 0;
            // In a do-while, continue still evaluates Next(), so a skipped line cannot stall the
            // loop.
            if (!text || !line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) continue;
            const QString words = QString::fromUtf8(text.get()).trimmed();
            if (words.isEmpty()) continue;
            // Pixel boxes (origin top left) into the normalised space with its origin at the bottom left.
            pieces.append({QRectF(left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height), words});
        } while (line->Next(tesseract::RIL_TEXTLINE));
    }
    m_api->Clear();
    return pieces;
}

TextRecognizer* quorlinCreateTextRecognizer() { return new TesseractTextRecognizer; }
