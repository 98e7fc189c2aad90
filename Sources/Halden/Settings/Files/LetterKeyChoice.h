#pragma once

#include <QSet>
#include <QString>

// The free letter-key choice for a new binding named `name`: the first letter of the name (A to Z only, case
// ignored) whose key is not in `taken`, else the first free letter in alphabetical order, else A. Returns the
// configuration's key code.
// Local stand-in for the Applications pane's `bestKey`; the two are meant to become one.
namespace LetterKeyChoice {
quint16 bestKey(const QString& name, const QSet<quint16>& taken);
} // namespace LetterKeyChoice
