#pragma once

#include <QByteArray>
#include <QString>

// The plain characters of an RTF document: text runs, \par and \line as line feeds, \tab, \'hh (Windows-1252),
// \uN (skipping the \ucN fallback characters) and escaped braces and backslashes; destinations such as font
// and colour tables, pictures and "\*" groups are skipped. Enough for clipboard text, not a layout reader.
namespace RTFText {

QString plainText(const QByteArray& rtf);

} // namespace RTFText
