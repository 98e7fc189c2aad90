#pragma once

#include <QList>
#include <QString>

#include <utility>

struct DictationProfile;

// The names of the dictation shortcuts, as the dictation module declares its bindings.
namespace DictationShortcuts {
// "Start/Stop Dictation" and "Start/Stop Screen-Aware Writing" for the two built-in identifiers, otherwise
// "Start/Stop Dictation: " and the profile's name.
QString shortcutName(const DictationProfile& profile);
// The further shortcuts, (identifier, name), in declaration order; none has a default key.
const QList<std::pair<QString, QString>>& extraShortcuts();
} // namespace DictationShortcuts
