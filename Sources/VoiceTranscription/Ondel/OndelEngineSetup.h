#pragma once

#include "VoiceTranscription/Ondel/OndelClient.h"

#include "HaldenCore/Sections/TranscriptionConfig.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

// What an older configuration's dictation settings become for the engine: vocabulary terms, setting values, a
// model and a language.
struct OndelEngineImportPlan {
    QList<OndelVocabularyTerm> vocabulary;
    QMap<QString, OndelSettingValue> settings; // sent in key order
    std::optional<QString> model;
    std::optional<QString> language;

    OndelEngineImportPlan() = default;
    explicit OndelEngineImportPlan(const LegacyEngineSettings& legacy);
    // The engine's identifier of a model of older versions; none for any other identifier.
    static std::optional<QString> ondelModel(const QString& formerModel);
    bool operator==(const OndelEngineImportPlan&) const = default;
};

// The steps of the engine set-up run: hand a plan to the engine, work out which model import remains, drive a
// pending import to its end, and make sure a model is installed. They talk only through the client and write
// nothing themselves. Each answers once on the main thread, unless `context` is destroyed first: then the step ends
// without an answer (the run was cancelled).
namespace OndelEngineSetup {

// Vocabulary terms, then the settings in key order; a refused item is logged and skipped, any other failure ends
// the step at once.
void applySettings(const OndelEngineImportPlan& plan, OndelClient& client, QObject* context, OndelClient::Done<void> done);
// The plan's model with its language; without a model but with a language, the engine's selected model.
void modelImport(const OndelEngineImportPlan& plan, OndelClient& client, QObject* context,
                 OndelClient::Done<std::optional<PendingModelImport>> done);
// True when nothing is left to do for the import (the model is in use, or the engine refused it); false when the
// engine, after one install request, shows the model neither in use nor being prepared.
void finishModelImport(const PendingModelImport& pending, OndelClient& client, int pollIntervalMs, QObject* context,
                       OndelClient::Done<bool> done);
// With models listed and none installed, and nothing being prepared: installs the selected model, else the first.
void ensureModelInstalled(OndelClient& client, QObject* context, OndelClient::Done<void> done);

} // namespace OndelEngineSetup
