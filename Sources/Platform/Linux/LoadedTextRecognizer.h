#pragma once

#include "Platform/TextRecognizer.h"

#include <QLibrary>
#include <QStringList>

#include <memory>
#include <mutex>

// The text recogniser of the QuorlinTesseract module, loaded on the first call, so tesseract and its libraries
// cost a start nothing. When the module cannot be loaded, recognition is not available.
class LoadedTextRecognizer : public TextRecognizer {
public:
    // Where the module is looked for: beside the executable, then where this build put it.
    static QStringList defaultModulePaths();

    explicit LoadedTextRecognizer(QStringList modulePaths = defaultModulePaths());
    ~LoadedTextRecognizer() override;

    bool isAvailable() override;
    std::optional<QList<RecognizedPiece>> recognize(const QImage& image) override;

private:
    TextRecognizer* engine();

    const QStringList m_paths;
    std::mutex m_mutex;
    bool m_tried = false;
    QLibrary m_library;
    std::unique_ptr<TextRecognizer> m_engine;
};
