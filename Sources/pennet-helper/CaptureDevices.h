#pragma once

#include "pennet-helper/Permissions.h"

namespace pennet {

// Whether the sound server (PulseAudio, or PipeWire speaking its protocol) lists a capture source.
// `server` is a server address; empty means the one the environment names.
PermissionWord microphoneAccess(const QByteArray& server = {}, int timeoutMs = 1000);

// Whether a video4linux capture node below `folder` opens: granted, denied when one is refused, else not-determined.
PermissionWord cameraAccess(const QString& folder = QStringLiteral("/dev"));

// This desktop: the X display, the sound server and the video nodes.
class DesktopPermissionSources : public PermissionSources {
public:
    bool displayAnswers() override;
    bool displayPostsKeys() override;
    PermissionWord microphone() override { return microphoneAccess(); }
    PermissionWord camera() override { return cameraAccess(); }

private:
    void readDisplay();
    bool m_read = false;
    bool m_connects = false;
    bool m_xtest = false;
};

} // namespace pennet
