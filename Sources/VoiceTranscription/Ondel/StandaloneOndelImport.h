#pragma once

#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class OndelEngine;

// Carries the standalone dictation engine's vocabulary, settings and downloaded models (its data folder,
// GenericDataLocation + "/ondel") over into the engine Quorlin supervises: vocabulary and settings through the
// control protocol, models copied into the engine's "models" folder (a copy-on-write clone where the file system
// allows). Main thread; the copy runs on a worker and is awaited.
namespace StandaloneOndelImport {

struct Summary {
    qint64 vocabularyTerms = 0;
    qint64 settings = 0; // accepted by the engine
    qint64 models = 0;   // ".gguf" files copied
    bool operator==(const Summary&) const = default;
};

// The first failure that ended an import, as a person reads it.
struct Failure {
    QString description;
    bool operator==(const Failure&) const = default;
};

// The fifteen settings taken over, in the order they are sent (dotted keys are paths into nested objects).
const QStringList& settingKeys();

QString sourceDirectory();
// True when "settings.json" exists in `source`; the models folder is not looked at.
bool isAvailable(const QString& source = sourceDirectory());

// Sends the vocabulary and settings to `engine`'s client, copies the models into the engine's data folder and, when
// a ".gguf" file was copied, restarts the engine. `done` is called once, unless `context` is gone by then.
void run(OndelEngine& engine, QObject* context, std::function<void(std::expected<Summary, Failure>)> done,
         const QString& source = sourceDirectory());

// The terms of "vocabulary": trimmed, blank ones skipped; spellings as stored when they are all text.
QList<OndelVocabularyTerm> vocabulary(const QJsonObject& settings);
// The value at a dotted key; none when missing, null or when the path leads through something not an object.
std::optional<OndelSettingValue> settingValue(const QString& key, const QJsonObject& settings);
// Copies every direct entry of `from` (files and folders) into `to` that is not hidden, not ".partial" and not
// already there, first under ".importing-<name>" and then renamed; gives the number of ".gguf" files copied.
// Blocking.
std::expected<qint64, Failure> cloneModels(const QString& from, const QString& to);

} // namespace StandaloneOndelImport
