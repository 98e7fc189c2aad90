#pragma once

#include "VoiceTranscription/Ondel/OndelEngine.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QString>

#include <optional>

// The engine's annotated capture, as its status tells after each capture command, and what a person is told when
// the engine goes away during one. The engine that comes next removes a recording with nothing in it, so what is
// left once it runs is what was recorded.
class CaptureWatch {
public:
    // The engine's status after a capture command.
    void noteStatus(const OndelStatus& status);
    // The text to show once it is known, when the engine went away during a capture.
    std::optional<QString> engineChanged(const OndelEngine::State& state);
    void reset();
    // The recording of the capture under way, as the last status told.
    const std::optional<QString>& recording() const { return m_recording; }

private:
    std::optional<QString> m_recording; // of the capture under way
    std::optional<QString> m_lost;      // of the capture the engine went away during
};
