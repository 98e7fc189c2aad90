#include "Platform/Linux/LoadedTextRecognizer.h"

#include "Platform/Linux/ModuleLoading.h"

QStringList LoadedTextRecognizer::defaultModulePaths() {
    return ModuleLoading::paths(QStringLiteral("libQuorlinTesseract.so"), QStringLiteral(QUORLIN_TESSERACT_MODULE));
}

LoadedTextRecognizer::LoadedTextRecognizer(QStringList modulePaths) : m_paths(std::move(modulePaths)) {}

LoadedTextRecognizer::~LoadedTextRecognizer() {
    m_engine.reset(); // before the module that holds its code goes
    // The module stays loaded: its OpenMP runtime's threads may outlive the recogniser.
}

TextRecognizer* LoadedTextRecognizer::engine() {
    if (!m_tried) {
        m_tried = true;
        m_engine = ModuleLoading::make<TextRecognizer>(m_library, m_paths, "quorlinCreateTextRecognizer");
    }
    return m_engine.get();
}

bool LoadedTextRecognizer::isAvailable() {
    std::lock_guard lock(m_mutex);
    TextRecognizer* e = engine();
    return e && e->isAvailable();
}

std::optional<QList<RecognizedPiece>> LoadedTextRecognizer::recognize(const QImage& image) {
    std::lock_guard lock(m_mutex);
    TextRecognizer* e = engine();
    if (!e) return std::nullopt;
    return e->recognize(image);
}
