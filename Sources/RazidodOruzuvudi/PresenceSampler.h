#pragma once

#include "Platform/PresenceReadings.h"
#include "RazidodOruzuvudi/PresenceSignals.h"

#include <QStringList>

// The process asking: its own inhibitors and streams never count.
struct OwnProcess {
    quint32 pid = 0;
    quint32 uid = 0;
    static OwnProcess current();
};

struct MediaFlags {
    bool video = false;
    bool audio = false;
    bool operator==(const MediaFlags&) const = default;
};

// Which readings count as media or a call: plain rules over what the platform reported.
namespace PresenceSampler {

// Inhibitors whose lower-cased holder contains one of these never count (keep-awake tools).
inline const QStringList keepAwakeProcesses{QStringLiteral("amphetamine"), QStringLiteral("lungo"),
                                            QStringLiteral("keepingyouawake"), QStringLiteral("caffeine")};
// Inhibitors whose lower-cased reason contains one of these never count (screen capture, downloads).
inline const QStringList ignoredAssertionNames{QStringLiteral("captur"), QStringLiteral("download")};

// A process of another user (system services run under their own accounts).
bool isSystemProcess(quint32 uid, const OwnProcess& own);
// Whether one inhibitor counts at all, before its kind is looked at.
bool counts(const PowerInhibitor& inhibitor, const OwnProcess& own);
// Video: a counting "block" inhibitor of idling. Audio: one of sleep, or another process's playback stream
// that is neither corked nor muted.
MediaFlags mediaAssertions(const QList<PowerInhibitor>& inhibitors, const QList<PlaybackStream>& playback,
                           const OwnProcess& own);
// Another process records from a source that is not an output's monitor.
bool microphoneInUse(const QList<RecordingStream>& recording, const OwnProcess& own);

// One sample from a reading and the lock and blanking states last seen.
PresenceSignals signalsFrom(const PresenceReading& reading, const OwnProcess& own, bool screenLocked,
                            bool displaysAsleep);

} // namespace PresenceSampler
