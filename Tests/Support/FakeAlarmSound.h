/*
 * Each playback handle shares one counter with the fake, so the number ringing follows the handles
 * still alive.
 */
#pragma once

#include "Platform/AlarmSound.h"

#include <QList>

#include <memory>

// Records what was asked to play; a playback counts as ringing until it is dropped.
class FakeAlarmSound : public AlarmSound {
public:
    Result<std::unique_ptr<AlarmPlayback>, PlatformError> playLooping(const QStringList& soundNames) override {
        // Logged ahead of the availability check, so a refused request shows up here too.
        requests.append(soundNames);
        if (unavailable) return failure(PlatformError::notAvailable(QStringLiteral("Alarm sound")));
        return std::unique_ptr<AlarmPlayback>(new Playback(m_ringing));
    }

    int ringing() const { return *m_ringing; }

    QList<QStringList> requests;
    bool unavailable = false;

private:
    class Playback : public AlarmPlayback {
    public:
        explicit Playback(std::shared_ptr<int> ringing) : m_ringing(std::move(ringing)) { ++*m_ringing; }
        ~Playback() override { --*m_ringing; }

    private:
        std::shared_ptr<int> m_ringing;
    };

    // Held jointly with each playback, so a handle that outlives the fake still has a counter to
    // decrement.
    std::shared_ptr<int> m_ringing = std::make_shared<int>(0);
};
