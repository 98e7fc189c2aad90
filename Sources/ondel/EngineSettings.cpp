/*
 * Holds the user's settings as one JSON object in memory and writes the whole object back on a
 * change. A static table gives the public settings their kind, default and limits, and reading,
 * listing and changing a setting all go through it. Reading checks only the JSON type of a stored
 * value, so typed getters add their own range or choice checks where they need them. Changes
 * arrive as text, are checked against the table and count only once saved. The selected model
 * lives in the same object but outside the table.
 */
#include "ondel/EngineSettings.h"

#include "ondel/EngineFiles.h"
#include "ondel/Annotate/CaptureKeys.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ondel {

namespace {

// Has no entry in definitions(), so describe() leaves it out and set() answers "unknown-setting"
// for it.
const QString selectedModelKey = QStringLiteral("model");

// historyRetention() casts a name's position to HistoryRetention, so this order must match the
// enum's; "week" is position 2.
const QStringList retentionNames{QStringLiteral("off"), QStringLiteral("day"), QStringLiteral("week"),
                                 QStringLiteral("month"), QStringLiteral("forever")};

// Matches exactly: "On" or "1" gives nullopt, which set() turns into "invalid-value".
std::optional<bool> readFlag(const QString& text) {
    if (text == u"on" || text == u"true") return true;
    if (text == u"off" || text == u"false") return false;
    return std::nullopt;
}

} // namespace

EngineSettings::EngineSettings(QString file) : m_file(std::move(file)) {
    // A few dozen settings: a file past this is not one the engine wrote.
    constexpr qint64 maxBytes = 1024 * 1024;
    const auto stored = EngineFiles::loadJsonObject(m_file, maxBytes);
    // An error means the file is still there and must not be replaced. The object then runs on
    // defaults, and save() fails for as long as it lives.
    m_writeBlocked = !stored;
    if (stored && *stored) m_values = **stored;
}

const QList<EngineSettings::Definition>& EngineSettings::definitions() {
    // Built once and never changed, so the pointers definition() hands out stay valid. The type of
    // the default is also the type value() demands of a stored value, and the two trailing numbers
    // are the inclusive limits for a "number".
    static const QList<Definition> all{
        {QString::fromLatin1(microphoneKey), QStringLiteral("choice"), systemDefaultMicrophone,
         QStringLiteral("The sound input that dictation records from. System default follows the sound server's "
                        "default input.")},
        {QString::fromLatin1(historyRetentionKey), QStringLiteral("choice"), QStringLiteral("month"),
         QStringLiteral("How long the dictation history keeps each dictation. Off keeps no new dictations.")},
        {QString::fromLatin1(soundEffectsKey), QStringLiteral("bool"), true,
         QStringLiteral("Play a sound when dictation starts, stops and finishes.")},
        {QString::fromLatin1(soundEffectVolumeKey), QStringLiteral("number"), 0.5,
         QStringLiteral("How loud the dictation sounds play, from 0.05 to 1."), 0.05, 1.0},
        {QString::fromLatin1(soundThemeKey), QStringLiteral("choice"), QStringLiteral("classic"),
         QStringLiteral("The set of sounds dictation plays.")},
        {QString::fromLatin1(recordingAudioBehaviorKey), QStringLiteral("choice"), QStringLiteral("do_nothing"),
         QStringLiteral("What other audio does while dictation records: mute silences the sound output until the "
                        "recording ends.")},
        {CaptureKeys::settingKey(CaptureKeys::Tool::pen), QStringLiteral("text"), CaptureKeys::defaultKeys(CaptureKeys::Tool::pen),
         QStringLiteral("Hold these keys during an annotated capture and move the pointer to draw.")},
        {CaptureKeys::settingKey(CaptureKeys::Tool::pin), QStringLiteral("text"), CaptureKeys::defaultKeys(CaptureKeys::Tool::pin),
         QStringLiteral("Press these keys during an annotated capture to drop a numbered pin at the pointer.")},
        {CaptureKeys::settingKey(CaptureKeys::Tool::laser), QStringLiteral("text"), CaptureKeys::defaultKeys(CaptureKeys::Tool::laser),
         QStringLiteral("Hold these keys during an annotated capture to show the laser pointer.")},
        {QString::fromLatin1(captureFollowKey), QStringLiteral("bool"), true,
         QStringLiteral("The exported capture zooms in on clicks and drawings and eases back after a pause.")},
    };
    return all;
}

const EngineSettings::Definition* EngineSettings::definition(const QString& key) {
    for (const Definition& d : definitions())
        if (d.key == key) return &d;
    return nullptr;
}

// The microphones come from the caller because they change as devices come and go; with an empty
// list only the system default can be chosen. Kinds other than "choice" get an empty list.
QStringList EngineSettings::choicesOf(const Definition& d, const QStringList& microphones) const {
    if (d.key == QLatin1String(microphoneKey)) return QStringList{systemDefaultMicrophone} + microphones;
    if (d.key == QLatin1String(historyRetentionKey)) return retentionNames;
    if (d.key == QLatin1String(soundThemeKey)) return soundThemes();
    if (d.key == QLatin1String(recordingAudioBehaviorKey)) return {QStringLiteral("mute"), QStringLiteral("do_nothing")};
    return {};
}

// Falls back to the default when nothing is stored or the type differs: a string stored for a
// "bool" setting is ignored. A value of the right type passes even if it is out of range or no
// longer a choice. A key without a definition returns what is stored, possibly undefined.
QJsonValue EngineSettings::value(const QString& key) const {
    const Definition* d = definition(key);
    const QJsonValue stored = m_values.value(key);
    if (!d) return stored;
    if (stored.isUndefined() || stored.type() != d->fallback.type()) return d->fallback;
    return stored;
}

// The reported value may be absent from its own choices, for example a stored microphone that is
// not in the list passed in.
QJsonArray EngineSettings::describe(const QStringList& microphones) const {
    QJsonArray list;
    for (const Definition& d : definitions())
        list.append(QJsonObject{{QStringLiteral("key"), d.key},
                                {QStringLiteral("kind"), d.kind},
                                {QStringLiteral("value"), value(d.key)},
                                {QStringLiteral("choices"), QJsonArray::fromStringList(choicesOf(d, microphones))},
                                {QStringLiteral("writable"), true},
                                {QStringLiteral("about"), d.about}});
    return list;
}

// Turns the text into the JSON type the setting's default has, then stores and saves it. Nothing
// changes in memory until the value has passed its check.
std::optional<Refusal> EngineSettings::set(const QString& key, const QString& wireValue, const QStringList& microphones) {
    const Definition* d = definition(key);
    if (!d) return Refusal{QStringLiteral("unknown-setting"), QStringLiteral("The voice engine has no setting \"%1\".").arg(key)};
    const Refusal invalid{QStringLiteral("invalid-value"),
                          QStringLiteral("\"%1\" is not a valid value for %2.").arg(wireValue, key)};
    QJsonValue accepted;
    if (d->kind == u"choice") {
        if (!choicesOf(*d, microphones).contains(wireValue)) return invalid;
        accepted = wireValue;
    } else if (d->kind == u"bool") {
        const auto flag = readFlag(wireValue);
        if (!flag) return invalid;
        accepted = *flag;
    } else if (d->kind == u"text") {
        // The check sees the text as it came, while the stored value is trimmed.
        if (const auto why = textRefusal(key, wireValue)) return Refusal{QStringLiteral("invalid-value"), *why};
        accepted = wireValue.trimmed();
    } else if (d->kind == u"number") {
        bool ok = false;
        // The C locale keeps the decimal point a dot whatever the user's language is.
        const double number = QLocale::c().toDouble(wireValue, &ok);
        // NaN compares false with both limits and would slip through the range tests, hence the
        // finite check. For the volume, 0.05 and 1 pass and 1.5 is refused.
        if (!ok || !std::isfinite(number) || number < d->minimum || number > d->maximum) return invalid;
        accepted = number;
    } else {
        return invalid;
    }
    // Kept so that a failed save can be undone; otherwise the engine would act on a value the
    // caller was told is refused and the file doesn't hold.
    const QJsonObject before = m_values;
    m_values.insert(key, accepted);
    if (!save()) {
        m_values = before;
        return Refusal{QStringLiteral("failed"), QStringLiteral("The voice engine couldn't save its settings.")};
    }
    return std::nullopt;
}

QString EngineSettings::microphone() const { return value(QString::fromLatin1(microphoneKey)).toString(); }

HistoryRetention EngineSettings::historyRetention() const {
    const qsizetype index = retentionNames.indexOf(value(QString::fromLatin1(historyRetentionKey)).toString());
    // An unknown name gives index -1, which must not reach the cast; it counts as a month, the
    // same as the default.
    return index < 0 ? HistoryRetention::month : HistoryRetention(index);
}

const QStringList& EngineSettings::soundThemes() {
    static const QStringList themes{QStringLiteral("signature"), QStringLiteral("classic"), QStringLiteral("click"),
                                    QStringLiteral("soft"),      QStringLiteral("wood"),    QStringLiteral("analog"),
                                    QStringLiteral("thock")};
    return themes;
}

bool EngineSettings::soundEffects() const { return value(QString::fromLatin1(soundEffectsKey)).toBool(); }

double EngineSettings::soundEffectVolume() const {
    const Definition* d = definition(QString::fromLatin1(soundEffectVolumeKey));
    // set() enforces the limits, but a value loaded from the file has had only its type checked: a
    // stored 3 plays as 1.
    return std::clamp(value(d->key).toDouble(), d->minimum, d->maximum);
}

QString EngineSettings::soundTheme() const {
    const QString theme = value(QString::fromLatin1(soundThemeKey)).toString();
    return soundThemes().contains(theme) ? theme : QStringLiteral("classic");
}

bool EngineSettings::mutesOutputWhileRecording() const {
    return value(QString::fromLatin1(recordingAudioBehaviorKey)).toString() == u"mute";
}

// There is no default to fall back on: nullopt means no choice has been stored. Whether a model
// with this id exists is left to the caller.
std::optional<QString> EngineSettings::selectedModel() const {
    const QJsonValue stored = m_values.value(selectedModelKey);
    if (!stored.isString()) return std::nullopt;
    return stored.toString();
}

bool EngineSettings::setSelectedModel(const QString& id) {
    m_values.insert(selectedModelKey, id);
    return save();
}

// How far back history reaches, in milliseconds. Both off and unlimited give nullopt, so a caller
// has to look at the retention itself to tell them apart. A month is 30 days, 2,592,000,000 ms,
// which is more than 32 bits hold.
std::optional<qint64> EngineSettings::windowMs(HistoryRetention retention) {
    constexpr qint64 day = 86'400'000;
    switch (retention) {
    case HistoryRetention::day: return day;
    case HistoryRetention::week: return 7 * day;
    case HistoryRetention::month: return 30 * day;
    case HistoryRetention::off:
    case HistoryRetention::unlimited: return std::nullopt;
    }
    return std::nullopt;
}

// Only the capture tools' settings have a rule here; any other key gets nullopt, meaning no
// objection. The rule also receives a lookup of the keys currently set for another tool.
std::optional<QString> EngineSettings::textRefusal(const QString& key, const QString& text) const {
    for (const CaptureKeys::Tool tool : CaptureKeys::tools)
        if (CaptureKeys::settingKey(tool) == key)
            return CaptureKeys::refusal(tool, text, [this](CaptureKeys::Tool other) { return captureKeys(int(other)); });
    return std::nullopt;
}

// The number is cast without a check, so it must be that of a CaptureKeys::Tool.
QString EngineSettings::captureKeys(int tool) const {
    return value(CaptureKeys::settingKey(CaptureKeys::Tool(tool))).toString();
}

bool EngineSettings::followsWithCamera() const { return value(QString::fromLatin1(captureFollowKey)).toBool(); }

// When writing is blocked, the file is not touched at all. Otherwise the whole object goes out,
// including keys from the loaded file that have no definition.
bool EngineSettings::save() { return !m_writeBlocked && EngineFiles::writePrivateJson(m_file, m_values); }

} // namespace ondel
