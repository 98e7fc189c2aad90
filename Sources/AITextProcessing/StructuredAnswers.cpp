/*
 * Turns a model's free-form reply into a result with an optional explanation, a list of versions
 * or a list of questions. The result and question parsers share one step that unwraps a fenced
 * reply before the JSON is read, while the version parser only splits plain text. Input that does
 * not fit leads to a fallback value, so callers have no error to handle.
 */
#include "AITextProcessing/StructuredAnswers.h"
#include "HaldenCore/Core/TextTrim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace StructuredAnswers {

namespace {

const QString fence = QStringLiteral("```");

// Drops the first and the last line of a fenced text.
QString stripFence(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList kept;
    // The bound leaves out both fence lines: three lines keep index 1 alone, and one or two lines
    // keep nothing, which gives an empty text.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) kept.append(lines.at(i));
    return kept.join(QLatin1Char('\n')).trimmed();
}

// Line breaks for the fence rule: every newline character, so CR LF gives an empty line between them.
QString normalisedForFence(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace

StructuredResult parseStructuredResult(const QString& text) {
    const QString t = text.trimmed();
    const QString candidate = t.startsWith(fence) ? stripFence(normalisedForFence(t)) : t;
    const qsizetype open = candidate.indexOf(QLatin1Char('{'));
    const qsizetype close = candidate.lastIndexOf(QLatin1Char('}'));
    // Braces in the wrong order, as in "} {", would make the length passed to mid() negative, so
    // they take the plain-text path too.
    if (open < 0 || close < 0 || open >= close) return {t, std::nullopt};
    const QJsonDocument doc = QJsonDocument::fromJson(candidate.mid(open, close - open + 1).toUtf8());
    if (!doc.isObject()) return {t, std::nullopt};
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1String("result")).isString()) return {t, std::nullopt};
    std::optional<QString> explanation;
    if (o.value(QLatin1String("explanation")).isString()) {
        const QString e = o.value(QLatin1String("explanation")).toString().trimmed();
        if (!e.isEmpty()) explanation = e;
    }
    return {o.value(QLatin1String("result")).toString().trimmed(), explanation};
}

QStringList parseVersions(const QString& text) {
    QStringList versions;
    for (const QString& part : text.split(QStringLiteral("---VERSION---"))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) versions.append(trimmed);
    }
    // Empty text or markers alone still give one entry, so a caller can read the first element
    // unchecked.
    if (versions.isEmpty()) return {text.trimmed()};
    return versions;
}

QStringList parseQuestions(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(fence)) t = stripFence(normalisedForFence(t));
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8());
    if (!doc.isArray()) return {};
    QStringList questions;
    for (const QJsonValue& v : doc.array()) {
        // One entry that is not a string discards the whole list, including the questions gathered
        // so far.
        if (!v.isString()) return {};
        const QString s = v.toString();
        if (!TextTrim::spacesAndTabs(s).isEmpty()) questions.append(s);
    }
    return questions;
}

} // namespace StructuredAnswers
