/*
 * Turns a raw platform reading into presence signals by fixed rules, keeping no state between
 * calls. signalsFrom() takes video and audio from mediaAssertions(), which passes each inhibitor
 * through counts() before looking at its kind, and the microphone from microphoneInUse(). Idle
 * time and the lock state pass through unchanged.
 */
#include "RazidodOruzuvudi/PresenceSampler.h"

#include <QCoreApplication>

#include <unistd.h>

OwnProcess OwnProcess::current() { return {quint32(QCoreApplication::applicationPid()), quint32(getuid())}; }

namespace {

// Only the text is lower-cased, so the parts must be lower-case already: "captur" matches
// "Capturing", while "Captur" would match nothing.
bool containsAny(const QString& text, const QStringList& parts) {
    const QString lower = text.toLower();
    for (const QString& part : parts)
        if (lower.contains(part)) return true;
    return false;
}

// Compares whole parts between colons, so "sleep:idle" holds both kinds and sets both media flags,
// while "idle-x" holds neither.
bool holds(const PowerInhibitor& inhibitor, QStringView kind) {
    for (const auto part : QStringView(inhibitor.what).split(u':'))
        if (part == kind) return true;
    return false;
}

} // namespace

namespace PresenceSampler {

bool isSystemProcess(quint32 uid, const OwnProcess& own) { return uid != own.uid; }

bool counts(const PowerInhibitor& inhibitor, const OwnProcess& own) {
    // Delay locks are held for good by network and power services; they never mean playback.
    if (inhibitor.pid == own.pid || inhibitor.mode != u"block") return false;
    if (containsAny(inhibitor.who, keepAwakeProcesses) || containsAny(inhibitor.why, ignoredAssertionNames)) return false;
    return !isSystemProcess(inhibitor.uid, own);
}

MediaFlags mediaAssertions(const QList<PowerInhibitor>& inhibitors, const QList<PlaybackStream>& playback,
                           const OwnProcess& own) {
    MediaFlags flags;
    for (const PowerInhibitor& inhibitor : inhibitors) {
        if (!counts(inhibitor, own)) continue;
        flags.video = flags.video || holds(inhibitor, u"idle");
        flags.audio = flags.audio || holds(inhibitor, u"sleep");
    }
    // A stream with pid 0 never counts, whatever its other fields say; microphoneInUse() treats
    // recordings the same way.
    for (const PlaybackStream& stream : playback)
        if (stream.pid != 0 && stream.pid != own.pid && !stream.corked && !stream.muted) flags.audio = true;
    return flags;
}

bool microphoneInUse(const QList<RecordingStream>& recording, const OwnProcess& own) {
    for (const RecordingStream& stream : recording)
        if (stream.pid != 0 && stream.pid != own.pid && !stream.fromMonitor) return true;
    return false;
}

PresenceSignals signalsFrom(const PresenceReading& reading, const OwnProcess& own, bool screenLocked,
                            bool displaysAsleep) {
    const MediaFlags media = mediaAssertions(reading.inhibitors, reading.playback, own);
    // Values go to the fields of PresenceSignals by position; two swapped bools would still
    // compile.
    return {reading.idleSeconds, media.video,           media.audio, microphoneInUse(reading.recording, own),
            screenLocked,        displaysAsleep || reading.displaysOff};
}

} // namespace PresenceSampler
