#pragma once

#include <QList>
#include <QString>

#include <optional>

// The engine's sound sets; the raw value is the "sound_theme" text. Declaration order is the order on screen.
enum class OndelSoundSet { signature, classic, click, soft, wood, analog, thock };

namespace OndelSoundSets {
const QList<OndelSoundSet>& allCases();
QString rawValue(OndelSoundSet set);
// The seven raw texts exactly (letter case included); none for anything else.
std::optional<OndelSoundSet> fromRawValue(const QString& text);
QString title(OndelSoundSet set);
QString description(OndelSoundSet set);
} // namespace OndelSoundSets
