#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ondel {

// One installed speech model: a pocketsphinx model folder named by its locale ("en-us").
struct EngineModel {
    QString id;          // "sphinx_en_us"
    QString name;        // "CMU Sphinx English"
    QString language;    // "en"
    QString locale;      // "en-US", as the capture helper's --locale takes it
    QString root;        // the folder that holds the model's folder, as PENNET_SPEECH_MODELS names it
    qint64 bytes = 0;    // on disk
};

namespace SpeechModels {

// The models in the engine's own "models" folder and in the system's model folder (the first of a locale wins),
// read afresh on every call so copied folders appear at once.
QList<EngineModel> scan(const QString& engineModels);
// The model chosen for use: the selected one while it is installed, else the first.
std::optional<EngineModel> inUse(const QList<EngineModel>& models, const std::optional<QString>& selected);
// The model for a start command: the named one, else the one in use when it speaks `language` (when given),
// else the first that does; none when nothing fits.
std::optional<EngineModel> forStart(const QList<EngineModel>& models, const std::optional<QString>& selected,
                                    const std::optional<QString>& model, const std::optional<QString>& language);
// "en" for "en", "en-US" or "en_US"; empty for "auto" or nothing.
QString languageOf(const QString& tag);
// "37 MB": decimal units, as people read disk sizes.
QString sizeText(qint64 bytes);

} // namespace SpeechModels

} // namespace ondel
