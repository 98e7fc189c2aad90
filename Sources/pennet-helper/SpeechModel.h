#pragma once

#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace pennet {

// One pocketsphinx model folder: an acoustic model, a language model and a dictionary for one locale.
struct SpeechModelFiles {
    QString bcp47;        // "en-US"
    QString folder;
    QString acousticModel;
    QString languageModel;
    QString dictionary;
};

// The engine and locale that transcribe, with every locale the engine offers.
struct SpeechChoice {
    enum class Engine { pocketsphinx };
    Engine engine = Engine::pocketsphinx;
    QLocale locale;
    QStringList supported; // BCP-47, ascending
    SpeechModelFiles model;

    static QString name(Engine engine);
    QString localeIdentifier() const { return locale.name(); }
};

namespace SpeechModel {

// pocketsphinx's own model folder, or the one PENNET_SPEECH_MODELS names.
QString modelFolder();

// The complete model folders below `folder`, sorted by locale.
QList<SpeechModelFiles> installedModels(const QString& folder);

// The choice among `models`: the preferred locale by its maximal form, else the current locale's match,
// else en-US; nothing when none of these is offered.
std::optional<SpeechChoice> choose(const std::optional<QString>& preferred, const QList<SpeechModelFiles>& models,
                                   const QLocale& current);
std::optional<SpeechChoice> choose(const std::optional<QString>& preferred); // this machine's models and locale

// The fallback locale among `supported` for the current locale and the engine's equivalent of it.
std::optional<QString> pick(const QStringList& supported, const std::optional<QString>& equivalent, const QLocale& current);

QStringList supportedLocales(const QList<SpeechModelFiles>& models);

// "installed" while the choice's files are there, else "unsupported".
QString status(const SpeechChoice& choice);

QJsonObject describe(const std::optional<SpeechChoice>& choice, const QString& status,
                     const std::optional<QString>& error = std::nullopt, const QStringList& locales = {});

// The work of "speech-model": one report line. Nothing here downloads, so "--install" adds nothing.
void run(bool install, const std::optional<QString>& preferred);

} // namespace SpeechModel

} // namespace pennet
