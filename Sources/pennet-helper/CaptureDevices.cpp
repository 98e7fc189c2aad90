/*
 * Finds out whether microphone and camera can be used by trying them. The microphone check
 * connects to the sound server and looks for a source that is not a monitor; the camera check
 * opens the video nodes of a folder and asks the driver what they do. Both answer notDetermined
 * when they find neither a usable device nor a refusal. The display answers come from one reading
 * that the object keeps.
 */
#include "pennet-helper/CaptureDevices.h"

#include "pennet-helper/X11Screen.h"

#include <QDeadlineTimer>
#include <QDir>

#include <pulse/pulseaudio.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pennet {

namespace {

// Filled by onSource() while the loop runs; `ended` tells a finished list from one still arriving.
struct SourceQuery {
    bool ended = false;
    bool captureSource = false;
};

void onSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* q = static_cast<SourceQuery*>(data);
    // Positive at the end of the list and negative on an error; both end the wait, and a source
    // seen before still counts.
    if (eol) {
        q->ended = true;
        return;
    }
    // A sink's monitor is not a microphone.
    if (info && info->monitor_of_sink == PA_INVALID_INDEX) q->captureSource = true;
}

// Runs the loop until `done` holds or time is up; false on a time-out or a broken loop.
template <class Done> bool iterateUntil(pa_mainloop* loop, const QDeadlineTimer& deadline, Done done) {
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // PulseAudio takes microseconds. With 250 ms left the poll is capped at 100,000, so the
        // deadline and `done` are looked at again at least every 100 ms or so; the lower bound of
        // 1 ms keeps the value positive, as a negative one would wait without limit.
        const qint64 remainingUs = std::max<qint64>(1, deadline.remainingTime()) * 1000;
        if (pa_mainloop_prepare(loop, int(std::min<qint64>(remainingUs, 100000))) < 0) return false;
        if (pa_mainloop_poll(loop) < 0) return false;
        if (pa_mainloop_dispatch(loop) < 0) return false;
    }
    return true;
}

bool isCaptureNode(int fd) {
    v4l2_capability caps{};
    if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) < 0) return false;
    // `capabilities` covers the whole physical device, `device_caps` this node alone. A camera's
    // metadata node would pass as a capture node by the former.
    const quint32 device = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    return (device & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
}

} // namespace

PermissionWord microphoneAccess(const QByteArray& server, int timeoutMs) {
    // One deadline is shared by the connection and the source list, so the two waits together stay
    // within `timeoutMs`.
    const QDeadlineTimer deadline(timeoutMs);
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return PermissionWord::notDetermined;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "pennet-helper");
    PermissionWord word = PermissionWord::notDetermined;
    // An empty server name becomes null, which means the default server. The flag keeps this check
    // from starting a server that is not running.
    if (context && pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                                      nullptr) >= 0) {
        const auto settled = [&] {
            const pa_context_state_t state = pa_context_get_state(context);
            // Settled means ready, failed or terminated; the states in between keep the loop
            // going.
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        };
        if (iterateUntil(loop, deadline, settled)) {
            if (pa_context_get_state(context) == PA_CONTEXT_READY) {
                SourceQuery query;
                if (pa_operation* op = pa_context_get_source_info_list(context, onSource, &query)) {
                    if (iterateUntil(loop, deadline, [&] { return query.ended; }) && query.captureSource)
                        word = PermissionWord::granted;
                    pa_operation_unref(op);
                }
            } else {
                // The server is there and turned us away.
                const int error = pa_context_errno(context);
                // Other errors, such as no server answering, say nothing about permission and
                // leave the word at notDetermined.
                if (error == PA_ERR_ACCESS || error == PA_ERR_AUTHKEY) word = PermissionWord::denied;
            }
        }
    }
    if (context) {
        // The context uses the loop's API, so it is released before the loop is freed.
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return word;
}

PermissionWord cameraAccess(const QString& folder) {
    bool refused = false;
    const QStringList nodes = QDir(folder).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& node : nodes) {
        const QByteArray path = QDir(folder).filePath(node).toLocal8Bit();
        // Opening the node is itself the permission test. A refusal is remembered, but a later
        // node can outweigh it: video0 refused and video1 open for capture gives granted.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM) refused = true;
            continue;
        }
        const bool capture = isCaptureNode(fd);
        ::close(fd);
        if (capture) return PermissionWord::granted;
    }
    return refused ? PermissionWord::denied : PermissionWord::notDetermined;
}

// Asks the display once and keeps both facts, so later calls repeat the first answer even if the
// display has changed since.
void DesktopPermissionSources::readDisplay() {
    if (m_read) return;
    const X11DisplayFacts facts = x11DisplayFacts();
    m_connects = facts.connects;
    m_xtest = facts.hasXTest;
    m_read = true;
}

bool DesktopPermissionSources::displayAnswers() {
    readDisplay();
    return m_connects;
}

bool DesktopPermissionSources::displayPostsKeys() {
    readDisplay();
    return m_xtest;
}

} // namespace pennet
