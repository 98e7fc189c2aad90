#include "Halden/Settings/Typing/TypingSimulatorPane.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "WritingTools/TypingSimulatorModule.h"
#include "Halden/Settings/SettingsPanes.h"

namespace {

using S = SettingsSection;

// clang-format off
// The section as a whole, ahead of its single settings.
const SettingsPaneSearchRows::Text overviewRows[] = {
    {"typing.source", "Typing Text Source", nullptr, SettingsSections::typingSimulator, "keyboard.badge.ellipsis", "clipboard file source script"},
    {"typing.style", "Typing Speed and Pauses", nullptr, SettingsSections::typingSimulator, "keyboard.badge.ellipsis", "speed words per minute wpm rhythm pauses hesitation comma sentence"},
    {"typing.typos", "Typing Typos", nullptr, SettingsSections::typingSimulator, "keyboard.badge.ellipsis", "typo correction mistakes reaction backspace"},
    {"typing.playback", "Typing Playback", nullptr, SettingsSections::typingSimulator, "keyboard.badge.ellipsis", "start stop escape countdown type simulator replay"},
    {"typing.record", "Record My Typing", nullptr, SettingsSections::typingSimulator, "keyboard.badge.ellipsis", "record profile my typing rhythm habits learn calibrate"},
};
const SettingsPaneSearchRows::Text typingRows[] = {
    {"typing.accessibility", "Accessibility Permission", nullptr, SettingsSections::typingSimulator, "lock.shield", "accessibility permission xtest type into other apps"},
    {"typing.textSource", "Text Source", "What gets typed when you start.", SettingsSections::typingSimulator, "square.on.square", "text source clipboard file typed"},
    {"typing.file", "File", nullptr, SettingsSections::typingSimulator, "doc.text", "file choose text file source"},
    {"typing.cleanUp", "Clean Up Before Typing", "Straighten quotes and remove hidden characters first.", SettingsSections::typingSimulator, "wand.and.sparkles", "clean up before typing quotes hidden characters"},
    {"typing.countdown", "Start Countdown", "Time to click into the target field.", SettingsSections::typingSimulator, "hourglass", "start countdown delay seconds target field"},
    {"typing.rhythm", "Rhythm", nullptr, SettingsSections::typingSimulator, "waveform.path", "rhythm typing speed words per minute wpm use my rhythm rhythm variation"},
    {"typing.speed", "Typing Speed", "Words per minute; about 52 is average.", SettingsSections::typingSimulator, "speedometer", "typing speed words per minute wpm fast slow"},
    {"typing.typoRate", "Typo Rate", "Share of letters mistyped, then noticed and fixed.", SettingsSections::typingSimulator, "delete.left", "typo rate typos mistakes errors corrections"},
    {"typing.myRhythm", "Use My Rhythm", "Time each letter pair the way you type it.", SettingsSections::typingSimulator, "waveform.path.ecg", "use my rhythm recorded letter pairs profile"},
    {"typing.variation", "Rhythm Variation", "How uneven the gaps between keys are.", SettingsSections::typingSimulator, "waveform.path", "rhythm variation uneven gaps jitter"},
    {"typing.pauses", "Pauses", nullptr, SettingsSections::typingSimulator, "pause", "pauses after a comma after a sentence after a line break hesitations hesitation length"},
    {"typing.afterComma", "After a Comma", "Before the next word after , ; or :", SettingsSections::typingSimulator, "pause", "pause after a comma semicolon colon"},
    {"typing.afterSentence", "After a Sentence", "Before the next sentence.", SettingsSections::typingSimulator, "pause.circle", "pause after a sentence full stop period"},
    {"typing.afterLineBreak", "After a Line Break", "Before typing on a new line.", SettingsSections::typingSimulator, "return", "pause after a line break new line"},
    {"typing.hesitations", "Hesitations", "Share of words preceded by a longer pause.", SettingsSections::typingSimulator, "brain", "hesitations hesitation pause before words"},
    {"typing.hesitationLength", "Hesitation Length", "Typical length of a hesitation.", SettingsSections::typingSimulator, "brain.head.profile", "hesitation length pause duration"},
    {"typing.corrections", "Corrections", nullptr, SettingsSections::typingSimulator, "delete.left", "corrections reaction time typo rate backspace fix"},
    {"typing.reactionTime", "Reaction Time", "Pause before backspacing a typo.", SettingsSections::typingSimulator, "clock.arrow.circlepath", "reaction time backspace typo correction"},
    {"typing.resetStyle", "Reset Style", "Restore the research-based defaults; your recording is kept.", SettingsSections::typingSimulator, "arrow.counterclockwise", "reset style defaults restore"},
    {"typing.myProfile", "My Profile", nullptr, SettingsSections::typingSimulator, "person.crop.circle", "my profile record your typing practice language delete recording"},
    {"typing.practiceLanguage", "Practice Language", "Pick the language you usually write in.", SettingsSections::typingSimulator, "globe", "practice language english german passage"},
    {"typing.recordYourTyping", "Record Your Typing", nullptr, SettingsSections::typingSimulator, "record.circle", "record your typing letter pairs recorded passage"},
    {"typing.deleteRecording", "Delete Recording", "Style settings keep their current values.", SettingsSections::typingSimulator, "trash", "delete recording remove my profile"},
};
// clang-format on

} // namespace

QList<SettingsSearchResult> TypingSimulatorPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    return SettingsPaneSearchRows::rows(overviewRows) + SettingsPaneSearchRows::rows(typingRows) +
           SettingsPaneSearchRows::shortcutNames(config, ShortcutCategory::integrations, QStringLiteral("typing.shortcut."),
                                                 SettingsSections::typingSimulator, QStringLiteral("typing simulator"), QStringLiteral("Typing Simulator"));
}

SettingsPaneEntry TypingSimulatorPane::entry() {
    return {SettingsSections::typingSimulator, "Typing Simulator", "keyboard.badge.ellipsis", "typingSimulator", SettingsSidebarGroup::integrations,
            [](const SettingsPaneContext& c) {
                return new TypingSimulatorPane(c.configManager, SettingsModules::shared().get<TypingSimulatorModule>(QStringLiteral("typingSimulator")));
            },
            TypingSimulatorPane::searchRows,
            [] {
                return QList<EditableShortcutEntry>{{QStringLiteral("typingSimulator.toggle"), ShortcutCategory::integrations,
                                                     QStringLiteral("Typing Simulator"), QStringLiteral("Start / Stop Typing"), 17,
                                                     ModifierSet::control | ModifierSet::option | ModifierSet::shift,
                                                     ModifierMatchStrategy::sideAgnostic, std::nullopt, true}};
            }};
}
