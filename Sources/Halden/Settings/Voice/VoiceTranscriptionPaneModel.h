#pragma once

#include "VoiceTranscription/Ondel/OndelEngine.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"
#include "VoiceTranscription/Ondel/StandaloneOndelImport.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the Voice Transcription pane shows, without a screen.
namespace VoiceTranscriptionPaneModel {

enum class Tone { green, red, orange, muted };
enum class EngineButton { none, start, restart };

// The "Dictation Engine" row for an engine state.
struct EngineRow {
    QString icon;
    Tone tone = Tone::muted;
    QString subtitle;
    EngineButton button = EngineButton::none;
    bool operator==(const EngineRow&) const = default;
};
EngineRow engineRow(const OndelEngine::State& state, bool transcriptionEnabled);

enum class Permission { microphone, accessibility, screenRecording };

// A permission row: granted ("Access granted", green check, no button) or what is missing.
struct PermissionRow {
    QString title;
    QString icon;
    Tone tone = Tone::green;
    QString subtitle;
    std::optional<QString> button;
    bool operator==(const PermissionRow&) const = default;
};
PermissionRow permissionRow(Permission permission, bool granted);
// The microphone row while none is usable: `found` says what the sound server answered ("Required for dictation"
// until it is known); "Open Settings" only where the desktop has sound settings to open.
PermissionRow missingMicrophoneRow(const std::optional<QString>& found, bool soundSettings);
// The desktop entry of the desktop's sound settings (GNOME, KDE, PulseAudio Volume Control), the first that
// `installed` knows; none where the desktop has none.
std::optional<QString> soundSettingsEntry(const std::function<bool(const QString& desktopId)>& installed);

enum class BannerRow { engine, microphone, accessibility };
// What dictation still lacks, in order; empty when nothing does.
QList<BannerRow> bannerRows(bool engineRunning, bool microphoneGranted, bool accessibilityAuthorized);
// The rows of the Permissions card: the granted microphone and Accessibility, and screen recording always.
QList<Permission> permissionsCard(bool microphoneGranted, bool accessibilityAuthorized);

// The engine can use the microphone: its status says "ready".
bool microphoneGranted(const std::optional<OndelStatus>& status);
// The first selected model.
std::optional<OndelModel> selectedModel(const QList<OndelModel>& models);
// The selected model's name; "Engine's Current Model" without one.
QString speechModelValue(const std::optional<OndelModel>& selected);
// "1 term", otherwise the count and " terms".
QString vocabularyValue(qsizetype count);
// "Off" when the effects are off, else the sound set's title ("Classic" when none is known).
QString soundValue(const std::optional<OndelSetting>& effects, const std::optional<OndelSetting>& theme);

// 30 s to 10 min, with a stored value that is not among them put in its place.
QList<double> durationOptions(double stored);
// "45 sec" below a minute, else whole minutes: "1 min" for 90.
QString durationLabel(double seconds);

QString importSucceeded(const StandaloneOndelImport::Summary& summary);
QString importFailed(const QString& description);
QString importSubtitle(const std::optional<QString>& importResult, bool engineRunning);

} // namespace VoiceTranscriptionPaneModel
