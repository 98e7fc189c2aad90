#pragma once

#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QList>
#include <QString>

#include <optional>

// One row of the model comparison: a label, a cell per choice and the scores that pick the best cell (higher
// is better; an absent score takes no part).
struct OndelModelMeasure {
    QString label;
    QStringList values;
    QList<std::optional<double>> scores;
    bool showsCheck = false;

    // The single best column; none without scores or on a tie.
    std::optional<qsizetype> best() const;

    // Wait, error rate (only when a choice has one), languages, vocabulary and download, in that order.
    static QList<OndelModelMeasure> all(const QList<OndelModelChoices::Choice>& choices);
    // The bytes a choice still has to download: its size text read as "<decimal> <KB|MB|GB|TB>" in decimal units;
    // 0 for a model on the computer or a size that does not read.
    static double downloadBytes(const OndelModelChoices::Choice& choice);
};

// The comparison's other derived parts.
namespace OndelModelComparisonModel {

// The first recommended choice that is neither in use nor preparing.
std::optional<qsizetype> primaryIndex(const QList<OndelModelChoices::Choice>& choices);

// The foot of a column.
struct Action {
    enum class Kind { inUse, progress, button };
    Kind kind = Kind::button;
    QString text;
    bool install = false; // the button downloads (else it switches the engine to the model)
    bool operator==(const Action&) const = default;
};
Action action(const OndelModelChoices::Choice& choice, const std::optional<QString>& installingModelId,
              const std::optional<QString>& progress);

// The line under the card: the engine's error for its model, else the store's error.
std::optional<QString> message(const std::optional<OndelStatus>& status, const std::optional<QString>& error);

} // namespace OndelModelComparisonModel
