#include "Platform/Linux/LoadedTextRecognizer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTextRecognizer, "com.quorlin.Platform.LoadedTextRecognizer")

QStringList LoadedTextRecognizer::defaultModulePaths() {
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QCoreApplication::applicationDirPath() + QStringLiteral("/libQuorlinTesseract.so");
    paths << QStringLiteral(QUORLIN_TESSERACT_MODULE);
    return paths;
}

LoadedTextRecognizer::LoadedTextRecognizer(QStringList modulePaths) : m_paths(std::move(modulePaths)) {}

LoadedTextRecognizer::~LoadedTextRecognizer() {
    m_engine.reset(); // before the module that holds its code goes
    // The module stays loaded: its OpenMP runtime's threads may outlive the recogniser.
}

TextRecognizer* LoadedTextRecognizer::engine() {
    if (m_tried) return m_engine.get();
    m_tried = true;
    for (const QString& path : m_paths) {
        if (!QFileInfo::exists(path)) continue;
        m_library.setFileName(path);
        using Create = TextRecognizer* (*)();
        if (auto create = reinterpret_cast<Create>(m_library.resolve("quorlinCreateTextRecognizer"))) {
            m_engine.reset(create());
            return m_engine.get();
        }
        qCWarning(lcTextRecognizer).noquote() << "Could not load the text recogniser" << path << ":" << m_library.errorString();
    }
    return nullptr;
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
