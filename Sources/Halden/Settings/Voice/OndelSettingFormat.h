#pragma once

#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QSet>
#include <QString>

#include <optional>

// The texts of the engine's settings: titles from keys, subtitles from descriptions, the shown value, and the
// word-by-word humanising of machine words. Lengths count user-perceived characters.
namespace OndelSettingFormat {

// "ui_language" → "UI Language": "_" and "." become blanks, empty words go, each word gets a capital first
// character ("ui" becomes "UI"), words joined by single blanks.
QString humanize(const QString& text);
// The key's part after its first non-empty piece when it has dots ("meetings.retention" → "Retention",
// "capture.screen.fps" → "Screen Fps"), humanised.
QString title(const QString& key);
// The description's first sentence without its full stop; none when empty or longer than 110 characters.
std::optional<QString> subtitle(const QString& about);
// "On"/"Off", the number in the user's locale, the text ("None" when empty), "Not Editable Here" for other shapes.
QString display(const OndelSettingValue& value);
// A number as `display` writes it.
QString number(double value);
// Choice settings the user may clear: "ui_language" and "meetings.retention".
const QSet<QString>& nullableChoiceKeys();

} // namespace OndelSettingFormat
