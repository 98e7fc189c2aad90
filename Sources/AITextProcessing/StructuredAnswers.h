#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reading answers the model was asked to shape: tolerant of code fences and surrounding words, never failing.
namespace StructuredAnswers {

struct StructuredResult {
    QString result;
    std::optional<QString> explanation;
    bool operator==(const StructuredResult&) const = default;
};

// {"explanation": ..., "result": ...} found between the first "{" and the last "}"; else the whole trimmed answer.
StructuredResult parseStructuredResult(const QString& text);
// Parts between "---VERSION---" markers, trimmed, blanks dropped; never empty.
QStringList parseVersions(const QString& text);
// A JSON array of texts (blank ones dropped); anything else gives none.
QStringList parseQuestions(const QString& text);

} // namespace StructuredAnswers
