#pragma once

#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the engine settings page lists and how its controls turn text into values, without a screen.
namespace OndelSettingsTabModel {

struct Group {
    QString name;
    QList<OndelSetting> settings;
    bool operator==(const Group&) const = default;
};

// The control a setting's row carries.
enum class Control {
    toggle,     // writable flag
    slider,     // writable number whose key contains "volume"
    numberField,
    textField,  // writable text without choices
    emptyField, // writable null without choices
    choice,     // writable text or null with choices
    readOnly,
};

// One entry of a choice menu: the label and the text it sends ("" sends null).
struct ChoiceEntry {
    QString label;
    QString tag;
    bool operator==(const ChoiceEntry&) const = default;
};

// Settings with pages of their own: the vocabulary boost and the three sound settings.
const QSet<QString>& managedElsewhere();
// The description's last parenthesised note names macOS or Windows but not Linux.
bool isForOtherSystems(const QString& about);
bool isListed(const OndelSetting& setting);
// "General" for keys without a dot, else the first non-empty piece humanised.
QString groupName(const QString& key);
// The listed settings in groups: General, Labs, Meetings, Capture, Experimental, then the others by name; keys
// ascending within a group (both by code point).
QList<Group> groups(const QList<OndelSetting>& settings);

Control control(const OndelSetting& setting);
// The current text of a choice setting (empty for null).
QString choiceCurrent(const OndelSetting& setting);
// "None" (when the value is empty or the key may be cleared), the current text verbatim when it is not a choice,
// then the choices humanised.
QList<ChoiceEntry> choiceEntries(const QString& key, const QString& current, const QStringList& choices);
OndelSettingValue choiceValue(const QString& tag);

// The text with blanks and tabs trimmed at both ends (line breaks stay).
QString stripBlanks(const QString& text);
// What a submitted field sends; none sends nothing. The text is stripped first.
std::optional<OndelSettingValue> numberCommit(const QString& text);
std::optional<OndelSettingValue> textCommit(const QString& text);
std::optional<OndelSettingValue> emptyFieldCommit(const QString& text);
// The number field's first text: the number as shown read-only.
QString numberText(double value);
// A slider value as a whole percentage: 0.35 → "35%".
QString percent(double value);

} // namespace OndelSettingsTabModel
