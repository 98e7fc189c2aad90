#pragma once

#include "Platform/TextRecognizer.h"

#include <memory>
#include <mutex>

namespace tesseract { class TessBaseAPI; }

// Text recognition with tesseract's English model: one engine, made on first use, that reads text lines. The
// OpenMP regions of a recognition stay on the calling thread, whose parallel regions are made inactive from the
// first call on (OpenMP threads make a recognition many times slower on a busy machine). Calls are serialised. It lives in a module of its own (QuorlinTesseract), loaded by
// `LoadedTextRecognizer` on first use.
class TesseractTextRecognizer : public TextRecognizer {
public:
    TesseractTextRecognizer();
    ~TesseractTextRecognizer() override;

    bool isAvailable() override;
    std::optional<QList<RecognizedPiece>> recognize(const QImage& image) override;

private:
    bool ready();

    std::mutex m_mutex;
    bool m_tried = false;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

// The module's one entry point: a new recogniser, owned by the caller.
extern "C" Q_DECL_EXPORT TextRecognizer* quorlinCreateTextRecognizer();
