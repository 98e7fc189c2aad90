#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Support/TestFolders.h"
#include "X11TestClient.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// A window activated as soon as observing has begun is announced: the watch of the root window is in force when
// observeActivation returns. Each round is a new watcher on a new connection, activated at once.
TEST(ActiveWindowWatchX11, AnActivationRightAfterObservingBeginsIsAnnounced) {
    X11TestClient desktop;
    const std::array<quint32, 2> pids = {4242, 5151};
    const std::array<xcb_window_t, 2> windows = {desktop.createWindow(pids[0], QStringLiteral("first")),
                                                 desktop.createWindow(pids[1], QStringLiteral("second"))};
    desktop.setActiveWindow(windows[1]);
    for (int round = 0; round < 300; ++round) {
        X11ActiveWindowInfo info;
        QObject context;
        QList<qint64> announced;
        ASSERT_TRUE(info.observeActivation(&context, [&](std::optional<FrontmostApplication> front) {
            announced.append(front ? front->pid : -1);
        }));
        const int next = round % 2;
        desktop.setActiveWindow(windows[next]);
        ASSERT_TRUE(waitUntil([&] { return announced.contains(pids[next]); }, 10000))
            << "round " << round << ": the activation of the window of process " << pids[next] << " was not announced";
    }
}

} // namespace
