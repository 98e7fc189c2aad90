/*
 * Turns engine state, permissions, models and stored settings into the texts, icons and row lists
 * that the pane shows. The functions keep no state between calls and touch no widgets, so a result
 * depends on the arguments alone. The banner and the Permissions card take the same permission
 * flags from opposite sides: one lists what is missing, the other what is granted. Missing values
 * fall back to a neutral text or an empty optional.
 */
#include "Halden/Settings/Voice/VoiceTranscriptionPaneModel.h"

#include "Halden/Settings/Voice/OndelSoundSet.h"

#include <algorithm>
#include <cmath>

namespace VoiceTranscriptionPaneModel {

EngineRow engineRow(const OndelEngine::State& state, bool transcriptionEnabled) {
    using K = OndelEngine::State::Kind;
    // There is no default label, so a compiler with switch warnings can point out a kind added
    // later without a case.
    switch (state.kind) {
    case K::running:
        return {QStringLiteral("checkmark.circle.fill"), Tone::green, QStringLiteral("Running, version ") + state.version,
                EngineButton::restart};
    case K::failed: return {QStringLiteral("exclamationmark.triangle.fill"), Tone::red, state.message, EngineButton::restart};
    // No button here, so the row offers no second start or restart while one is in progress.
    case K::starting: return {QStringLiteral("clock"), Tone::orange, QStringLiteral("Getting ready"), EngineButton::none};
    case K::stopped:
        // Start is offered only while dictation is on. With it off, the subtitle points to the
        // switch instead.
        if (transcriptionEnabled) return {QStringLiteral("pause.circle"), Tone::muted, QStringLiteral("Not running"), EngineButton::start};
        return {QStringLiteral("pause.circle"), Tone::muted, QStringLiteral("Starts when Voice Transcription is turned on"), EngineButton::none};
    }
    // A kind without a case ends here and gets the defaults of EngineRow: muted, no text, no
    // button.
    return {};
}

PermissionRow permissionRow(Permission permission, bool granted) {
    struct Missing {
        const char* title;
        const char* icon;
        const char* subtitle;
        const char* button;
    };
    // The order must match the Permission enum, because the value is used as the index. Swapping
    // entries in only one of the two would silently show the wrong texts.
    static const Missing missing[] = {
        {"Microphone", "mic.slash", "Required for dictation", "Open Settings"},
        {"Accessibility", "hand.raised.slash", "Required to paste text and read window context", "Request Access"},
        {"Screen Recording", "rectangle.dashed.badge.record", "Optional, for on-screen text (OCR) context", "Request Access"},
    };
    // For example, screenRecording has the value 2 and picks the third entry. A new Permission
    // needs an entry here first, or the index runs past the end.
    const Missing& m = missing[int(permission)];
    if (granted)
        return {QString::fromLatin1(m.title), QStringLiteral("checkmark.circle.fill"), Tone::green, QStringLiteral("Access granted"), std::nullopt};
    // The texts are read as Latin-1, so characters outside it would come out garbled.
    return {QString::fromLatin1(m.title), QString::fromLatin1(m.icon), Tone::orange, QString::fromLatin1(m.subtitle),
            QString::fromLatin1(m.button)};
}

PermissionRow missingMicrophoneRow(const std::optional<QString>& found, bool soundSettings) {
    PermissionRow row = permissionRow(Permission::microphone, false);
    // Only an empty optional keeps "Required for dictation"; an empty string inside it would blank
    // the subtitle.
    if (found) row.subtitle = *found;
    if (!soundSettings) row.button.reset();
    return row;
}

std::optional<QString> soundSettingsEntry(const std::function<bool(const QString& desktopId)>& installed) {
    // The order is the preference: with both the KDE entry and pavucontrol.desktop installed, the
    // KDE entry is returned.
    static const char* const entries[] = {"gnome-sound-panel.desktop", "kcm_pulseaudio.desktop",
                                          "org.pulseaudio.pavucontrol.desktop", "pavucontrol.desktop"};
    for (const char* entry : entries)
        if (installed(QString::fromLatin1(entry))) return QString::fromLatin1(entry);
    return std::nullopt;
}

QList<BannerRow> bannerRows(bool engineRunning, bool microphoneGranted, bool accessibilityAuthorized) {
    QList<BannerRow> rows;
    if (!engineRunning) rows << BannerRow::engine;
    // The grant is read from the engine's status, so it is judged only while the engine runs.
    // Engine and microphone exclude each other, which limits the list to two rows: with all three
    // arguments false it is engine, accessibility.
    if (engineRunning && !microphoneGranted) rows << BannerRow::microphone;
    if (!accessibilityAuthorized) rows << BannerRow::accessibility;
    return rows;
}

QList<Permission> permissionsCard(bool microphoneGranted, bool accessibilityAuthorized) {
    QList<Permission> rows;
    if (microphoneGranted) rows << Permission::microphone;
    if (accessibilityAuthorized) rows << Permission::accessibility;
    // Added whether granted or not, since the banner has no row for it.
    rows << Permission::screenRecording;
    return rows;
}

bool microphoneGranted(const std::optional<OndelStatus>& status) {
    // A missing status or missing permissions count as not granted, and the checks must come
    // before the reads. The comparison is exact and case-sensitive.
    return status && status->permissions && status->permissions->microphone == QLatin1String("ready");
}

std::optional<OndelModel> selectedModel(const QList<OndelModel>& models) {
    for (const OndelModel& m : models)
        if (m.selected) return m;
    return std::nullopt;
}

QString vocabularyValue(qsizetype count) {
    // Zero takes the plural: "0 terms".
    return count == 1 ? QStringLiteral("1 term") : QString::number(count) + QStringLiteral(" terms");
}

QString speechModelValue(const std::optional<OndelModel>& selected) {
    return selected ? selected->name : QStringLiteral("Engine's Current Model");
}

QString soundValue(const std::optional<OndelSetting>& effects, const std::optional<OndelSetting>& theme) {
    // Only an explicit false gives "Off", and it wins over any theme. A missing or non-boolean
    // setting falls through to the theme.
    if (effects && effects->value.kind == OndelSettingValue::Kind::boolean && !effects->value.flag) return QStringLiteral("Off");
    if (theme && theme->value.kind == OndelSettingValue::Kind::string)
        if (const auto set = OndelSoundSets::fromRawValue(theme->value.text)) return OndelSoundSets::title(*set);
    return QStringLiteral("Classic");
}

QList<double> durationOptions(double stored) {
    QList<double> options{30, 60, 120, 180, 300, 600};
    // A stored 45 gives 30, 45, 60 and so on, while a stored 60 leaves the six presets as they
    // are. The sort is needed because append puts the value last.
    if (!options.contains(stored)) {
        options.append(stored);
        std::sort(options.begin(), options.end());
    }
    return options;
}

QString durationLabel(double seconds) {
    // Must come before the casts below: converting a non-finite double, or one beyond the range of
    // qint64 (about 9.22e18), is undefined.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18) return QString::number(seconds) + QStringLiteral(" sec");
    if (seconds < 60) return QString::number(qint64(std::trunc(seconds))) + QStringLiteral(" sec");
    // Truncates and does not round, so 119 seconds reads "1 min".
    return QString::number(qint64(std::trunc(seconds / 60))) + QStringLiteral(" min");
}

QString importSucceeded(const StandaloneOndelImport::Summary& summary) {
    // Each arg call fills the lowest marker left, so the calls must keep this order.
    return QStringLiteral("Imported %1 vocabulary terms, %2 settings and %3 models")
        .arg(summary.vocabularyTerms)
        .arg(summary.settings)
        .arg(summary.models);
}

QString importFailed(const QString& description) { return QStringLiteral("Import failed: ") + description; }

QString importSubtitle(const std::optional<QString>& importResult, bool engineRunning) {
    // A result outranks the hints, so it stays visible even after the engine stops.
    if (importResult) return *importResult;
    return engineRunning ? QStringLiteral("Copy vocabulary, settings and models from the Ondel app")
                         : QStringLiteral("Start the engine to import from the Ondel app");
}

} // namespace VoiceTranscriptionPaneModel
