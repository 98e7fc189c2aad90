#pragma once

#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the model list, the language card and the language row show, without a screen.
namespace OndelModelsModel {

// The one model the screens name: listed first and marked "Recommended".
inline const QString recommendedId = QStringLiteral("parakeet_unified_en");

// The recommended model first, then the others, each in the engine's order.
QList<OndelModel> orderedModels(const QList<OndelModel>& models);

// "Auto-Detect" for "auto", else the language's name (English, as Qt names it); an unknown code shows itself.
QString languageName(const QString& code);
// "Any language", one or up to three names joined with ", ", or "<n> languages".
QString languageSummary(const QStringList& codes);

// Progress (else the engine's error for this model), the language summary and the size, joined with "  ·  ".
QString description(const OndelModel& model, const std::optional<QString>& progress, const std::optional<OndelStatus>& status);

// The card's right-hand state.
struct Trailing {
    QString text;
    bool isInstallLabel = false; // "Install" with its symbol, in the accent colour
    bool operator==(const Trailing&) const = default;
};
Trailing trailing(const OndelModel& model, bool isPreparingModel, const std::optional<QString>& installingModelId,
                  const std::optional<OndelStatus>& status);

// What a tap on a model's card does.
enum class Tap { nothing, use, install };
Tap tap(const OndelModel& model, bool isPreparingModel);

// The model in use when it knows two or more languages (the language card shows only then).
std::optional<OndelModel> languageCardModel(const QList<OndelModel>& models);
// The language row's current code: the status model's language, else the model's first code, else empty.
QString languageSelection(const OndelModel& model, const std::optional<OndelStatus>& status);

// "<n> More Models", plural for every count.
QString moreModelsTitle(qint64 more);

} // namespace OndelModelsModel
