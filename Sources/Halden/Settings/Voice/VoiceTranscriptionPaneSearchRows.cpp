/*
 * Supplies the pane's entries for the settings search from three fixed tables plus the names of
 * the voice shortcuts. The configuration decides which tables count: with dictation off only the
 * always-shown table is used, with it on all of them are joined in a set order. The texts here
 * stand apart from the widgets, so a row renamed or removed in the pane has to be changed here as
 * well. The ids differ across all three tables and must stay so when rows are added, because the
 * tables end up in one list.
 */
#include "Halden/Settings/Voice/VoiceTranscriptionPane.h"

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace {

using S = SettingsSection;

// clang-format off
// Led by the dictation rows while dictation is on.
const SettingsPaneSearchRows::Text dictationRows[] = {
    {"voice.dictation", "Start/Stop Dictation", nullptr, S::voiceTranscription, "mic.fill", "dictate dictation voice record speech to text mic microphone"},
    {"voice.profiles", "Dictation Profiles", nullptr, S::voiceTranscription, "mic.fill", "ondel dictation profile shortcut model push to talk toggle ai pass correct improve ocr context paste clipboard screen aware writing"},
    {"voice.models", "Speech Model", nullptr, S::voiceTranscription, "mic.fill", "ondel transcription models parakeet whisper model download install language speech"},
    {"voice.vocabulary", "Dictation Vocabulary", nullptr, S::voiceTranscription, "mic.fill", "ondel vocabulary words terms sounds like boost spelling"},
    {"voice.sounds", "Dictation Sounds", nullptr, S::voiceTranscription, "mic.fill", "ondel sounds sound effects set theme volume tones beep signature classic click soft wood warm synth thock mute"},
    {"voice.engine", "Engine Settings", nullptr, S::voiceTranscription, "mic.fill", "ondel settings engine permissions max recording duration microphone dock icon history labs meetings capture experimental restart import"},
};
// Shown whether dictation is on or off.
const SettingsPaneSearchRows::Text alwaysRows[] = {
    {"voice.enabled", "Enable Voice Transcription", "Dictate into any app with a shortcut", S::voiceTranscription, "mic.fill", "enable voice transcription dictation dictate speech to text turn on off"},
    {"voice.engineRow", "Dictation Engine", nullptr, S::voiceTranscription, "waveform", "dictation engine ondel start stop restart running"},
    {"voice.permissions", "Permissions", nullptr, S::voiceTranscription, "lock.shield", "permissions microphone accessibility screen recording access granted"},
    {"voice.vocabularyTab", "Vocabulary", "Words and names the engine should know", S::voiceTranscription, "text.book.closed", "vocabulary words terms names custom spelling sounds like"},
    {"voice.insightsTab", "Insights", nullptr, S::voiceTranscription, "chart.bar.xaxis", "insights statistics history words dictated time saved"},
};
// Shown while dictation is on.
const SettingsPaneSearchRows::Text enabledRows[] = {
    {"voice.recognition", "Recognition", nullptr, S::voiceTranscription, "text.magnifyingglass", "recognition vocabulary boost terms favor words"},
    {"voice.vocabularyBoost", "Vocabulary Boost", "How strongly the model favors your terms", S::voiceTranscription, "text.magnifyingglass", "vocabulary boost terms favor recognition"},
    {"voice.maxDuration", "Max Recording Duration", "Push-to-talk and hybrid recordings stop after this long", S::voiceTranscription, "timer", "max maximum recording duration length limit minutes push to talk"},
    {"voice.import", "Import from Ondel", nullptr, S::voiceTranscription, "square.and.arrow.down", "import from ondel app history profiles vocabulary"},
};
// clang-format on

} // namespace

// Static, so the search can ask for these rows without a pane having been built.
QList<SettingsSearchResult> VoiceTranscriptionPane::searchRows(const HaldenConfig& config, const QList<ShortcutBinding>&) {
    // Built first because both outcomes below contain these rows.
    QList<SettingsSearchResult> rows = SettingsPaneSearchRows::rows(alwaysRows);
    // With dictation off the result ends here, without dictation, recognition, import or shortcut
    // entries. Turning on "Enable Voice Transcription" stays findable, since its row is in
    // alwaysRows.
    if (!config.transcription.enabled) return rows;
    // The order of the sum is the order of the result: the dictation table leads, then the
    // always-shown rows, then the enabled rows, and the shortcuts come last. None of the table ids
    // begins with "voice.shortcut.", the prefix handed over for the shortcut entries, and new
    // table ids should keep clear of it.
    return SettingsPaneSearchRows::rows(dictationRows) + rows + SettingsPaneSearchRows::rows(enabledRows) +
           SettingsPaneSearchRows::shortcutNames(config, ShortcutCategory::voiceTranscription, QStringLiteral("voice.shortcut."),
                                                 S::voiceTranscription, QStringLiteral("dictation voice"));
}
