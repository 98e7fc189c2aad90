#pragma once

#include "Platform/TextRecognizer.h"

#include <memory>
#include <mutex>

namespace tesseract { class TessBaseAPI; }

// Text recognition with tesseract's English model: one engine, made on first use, that reads text lines. It runs
// single-threaded (see `restartSingleThreaded`): its OpenMP threads make a recognition many times slower on a
// busy machine. Calls are serialised.
class TesseractTextRecognizer : public TextRecognizer {
public:
    // The OpenMP runtime reads OMP_THREAD_LIMIT when it loads, before main, so setting it later has no effect.
    // Without it in the environment the program is started once more (same process, same arguments) with
    // OMP_THREAD_LIMIT=1; call first thing in main. Returns only when the limit is in place or the restart failed.
    static void restartSingleThreaded(char** argv);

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
