#include "Halden/Settings/Typing/TypingSimulatorPane.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"

namespace {

using S = SettingsSection;

// clang-format off
const SettingsPaneSearchRows::Text typingRows[] = {
    {"typing.accessibility", "Accessibility Permission", nullptr, S::typingSimulator, "lock.shield", "accessibility permission xtest type into other apps"},
    {"typing.textSource", "Text Source", "What gets typed when you start.", S::typingSimulator, "square.on.square", "text source clipboard file typed"},
    {"typing.file", "File", nullptr, S::typingSimulator, "doc.text", "file choose text file source"},
    {"typing.cleanUp", "Clean Up Before Typing", "Straighten quotes and remove hidden characters first.", S::typingSimulator, "wand.and.sparkles", "clean up before typing quotes hidden characters"},
    {"typing.countdown", "Start Countdown", "Time to click into the target field.", S::typingSimulator, "hourglass", "start countdown delay seconds target field"},
    {"typing.rhythm", "Rhythm", nullptr, S::typingSimulator, "waveform.path", "rhythm typing speed words per minute wpm use my rhythm rhythm variation"},
    {"typing.speed", "Typing Speed", "Words per minute; about 52 is average.", S::typingSimulator, "speedometer", "typing speed words per minute wpm fast slow"},
    {"typing.typoRate", "Typo Rate", "Share of letters mistyped, then noticed and fixed.", S::typingSimulator, "delete.left", "typo rate typos mistakes errors corrections"},
    {"typing.myRhythm", "Use My Rhythm", "Time each letter pair the way you type it.", S::typingSimulator, "waveform.path.ecg", "use my rhythm recorded letter pairs profile"},
    {"typing.variation", "Rhythm Variation", "How uneven the gaps between keys are.", S::typingSimulator, "waveform.path", "rhythm variation uneven gaps jitter"},
    {"typing.pauses", "Pauses", nullptr, S::typingSimulator, "pause", "pauses after a comma after a sentence after a line break hesitations hesitation length"},
    {"typing.afterComma", "After a Comma", "Before the next word after , ; or :", S::typingSimulator, "pause", "pause after a comma semicolon colon"},
    {"typing.afterSentence", "After a Sentence", "Before the next sentence.", S::typingSimulator, "pause.circle", "pause after a sentence full stop period"},
    {"typing.afterLineBreak", "After a Line Break", "Before typing on a new line.", S::typingSimulator, "return", "pause after a line break new line"},
    {"typing.hesitations", "Hesitations", "Share of words preceded by a longer pause.", S::typingSimulator, "brain", "hesitations hesitation pause before words"},
    {"typing.hesitationLength", "Hesitation Length", "Typical length of a hesitation.", S::typingSimulator, "brain.head.profile", "hesitation length pause duration"},
    {"typing.corrections", "Corrections", nullptr, S::typingSimulator, "delete.left", "corrections reaction time typo rate backspace fix"},
    {"typing.reactionTime", "Reaction Time", "Pause before backspacing a typo.", S::typingSimulator, "clock.arrow.circlepath", "reaction time backspace typo correction"},
    {"typing.resetStyle", "Reset Style", "Restore the research-based defaults; your recording is kept.", S::typingSimulator, "arrow.counterclockwise", "reset style defaults restore"},
    {"typing.myProfile", "My Profile", nullptr, S::typingSimulator, "person.crop.circle", "my profile record your typing practice language delete recording"},
    {"typing.practiceLanguage", "Practice Language", "Pick the language you usually write in.", S::typingSimulator, "globe", "practice language english german passage"},
    {"typing.recordYourTyping", "Record Your Typing", nullptr, S::typingSimulator, "record.circle", "record your typing letter pairs recorded passage"},
    {"typing.deleteRecording", "Delete Recording", "Style settings keep their current values.", S::typingSimulator, "trash", "delete recording remove my profile"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> TypingSimulatorPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(typingRows) +
           SettingsPaneSearchRows::shortcutNames(config, ShortcutCategory::integrations, QStringLiteral("typing.shortcut."),
                                                 S::typingSimulator, QStringLiteral("typing simulator"), QStringLiteral("Typing Simulator"));
}
