#pragma once

#include "ondel/EngineReplies.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel {

// How long the dictation history keeps its entries.
enum class HistoryRetention { off, day, week, month, unlimited }; // "unlimited" is stored as "forever"

// The engine's settings, kept in "settings.json". Each has a kind ("choice", "bool", "number", "text"), a default and a
// rule for its values; "settings-set" sends values as text ("on"/"off" for flags, decimal numbers).
class EngineSettings {
public:
    static constexpr auto microphoneKey = "microphone";
    static constexpr auto historyRetentionKey = "history_retention";
    static constexpr auto soundEffectsKey = "sound_effects";
    static constexpr auto soundEffectVolumeKey = "sound_effect_volume";
    static constexpr auto soundThemeKey = "sound_theme";
    static constexpr auto recordingAudioBehaviorKey = "recording_audio_behavior";
    static constexpr auto captureFollowKey = "capture.follow_camera";
    // The sound sets, as their folders in the core resources are named.
    static const QStringList& soundThemes();
    static inline const QString systemDefaultMicrophone = QStringLiteral("system-default");

    explicit EngineSettings(QString file);

    // The descriptors of "settings-get"; `microphones` are the names of the server's inputs.
    QJsonArray describe(const QStringList& microphones) const;
    // Checks and stores one value; the refusal when the key or the value is not accepted or it cannot be saved.
    std::optional<Refusal> set(const QString& key, const QString& wireValue, const QStringList& microphones);

    QString microphone() const;
    HistoryRetention historyRetention() const;
    bool soundEffects() const;
    double soundEffectVolume() const;
    QString soundTheme() const;
    // Whether other audio falls silent while a dictation records.
    bool mutesOutputWhileRecording() const;
    // The annotated capture: a tool's key combination as text (`tool` a CaptureKeys::Tool), and whether the export's
    // camera follows clicks and drawings.
    QString captureKeys(int tool) const;
    bool followsWithCamera() const;
    // The chosen speech model; none until one is chosen.
    std::optional<QString> selectedModel() const;
    bool setSelectedModel(const QString& id);

    // The window of a retention in milliseconds; none when entries never expire.
    static std::optional<qint64> windowMs(HistoryRetention retention);

private:
    struct Definition {
        QString key;
        QString kind;
        QJsonValue fallback;
        QString about;
        double minimum = 0; // numbers
        double maximum = 0;
    };
    static const QList<Definition>& definitions();
    static const Definition* definition(const QString& key);
    QStringList choicesOf(const Definition& d, const QStringList& microphones) const;
    QJsonValue value(const QString& key) const;
    std::optional<QString> textRefusal(const QString& key, const QString& text) const;
    bool save();

    QString m_file;
    QJsonObject m_values;
    bool m_writeBlocked = false; // the file could be neither read nor set aside: it is not written over
};

} // namespace ondel
