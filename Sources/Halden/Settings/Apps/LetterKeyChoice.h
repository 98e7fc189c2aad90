#pragma once

#include "HaldenCore/Sections/AppLauncherConfig.h"

#include <QList>
#include <QSet>
#include <QString>

// The letter key a new application or folder shortcut gets, so that it works before anyone records one.
namespace LetterKeyChoice {

// The first letter of `name` (A to Z only, after lower-casing; accented letters and other scripts are skipped)
// whose key is not in `taken`, else the first free letter in alphabetical order, else A although it is taken.
// Returns the configuration's key code.
quint16 bestKey(const QString& name, const QSet<quint16>& taken);

// `bestKey` with the key codes of every launcher binding taken (application, folder and website bindings alike,
// whatever their modifiers).
quint16 firstFreeKey(const QList<AppLauncherBinding>& bindings, const QString& name);

} // namespace LetterKeyChoice
