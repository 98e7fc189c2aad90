#pragma once

#include <QList>
#include <QString>

#include <optional>

// The little of YAML that the Espanso file editors read: indentation, comments and single-line scalars.
// Everything works on one line at a time; positions are UTF-16 offsets of user-perceived characters.
namespace EspansoYaml {

// Lines split at line feeds only (a carriage return stays in its line); joining them gives the text back.
QStringList lines(const QString& text);

int indent(const QString& line);                // leading spaces (a tab ends the indentation)
QString trimmed(const QString& text);           // without space separators and tabs at both ends
bool isBlankOrComment(const QString& line);
bool isItemStart(const QString& line);          // "-" or "- ..." after the leading spaces

// Offsets of the characters that lie outside quoted scalars (quotes open only at the start of the value or, in a
// flow list, after "[" or ",").
QList<qsizetype> unquotedIndices(const QString& piece);

struct Split {
    QString value;                  // trimmed
    std::optional<QString> comment; // from "#" to the end, not trimmed
};
// A comment starts at an unquoted "#" that begins the piece or follows a space or tab.
Split splitComment(const QString& piece);

// The value of a single-line scalar (plain, single- or double-quoted); none for block scalars, flow
// collections, anchors, tags and malformed quotes.
std::optional<QString> scalar(const QString& text);

// A JSON string literal: quotes and backslashes escaped, control characters escaped, everything else as is.
QString jsonLiteral(const QString& text);

} // namespace EspansoYaml
