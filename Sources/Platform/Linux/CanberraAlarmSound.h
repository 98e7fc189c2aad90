#pragma once

#include "Platform/AlarmSound.h"

// The alarm through libcanberra: sounds are event ids of the freedesktop sound theme, played again each time
// they finish. Without a sound server nothing can play and playLooping fails.
class CanberraAlarmSound : public AlarmSound {
public:
    Result<std::unique_ptr<AlarmPlayback>, PlatformError> playLooping(const QStringList& soundNames) override;
};
