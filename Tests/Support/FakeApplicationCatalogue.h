/*
 * Answers application and window queries from lists a test fills, and logs the actions asked for.
 * The catalogue's log does not influence its list, whereas the window fake keeps `focused` in step
 * with activating and iconifying.
 */
#pragma once

#include "Platform/ApplicationCatalogue.h"

#include <QMutex>
#include <QStringList>

#include <atomic>

// Installed applications the test lists; launches are recorded and may be told to fail.
class FakeApplicationCatalogue : public ApplicationCatalogue {
public:
    QList<InstalledApplication> installed;
    QStringList launched;
    std::optional<PlatformError> launchError;
    std::atomic<int> scans = 0;

    QList<InstalledApplication> applications() override {
        ++scans;
        return installed;
    }
    Result<void, PlatformError> launch(const QString& id) override {
        // Logged before the error is considered, so a launch told to fail is still listed.
        launched.append(id);
        if (launchError) return failure(*launchError);
        return {};
    }
};

// Client windows the test lists; activations are recorded.
class FakeApplicationWindows : public ApplicationWindows {
public:
    QList<ClientWindow> windows;
    QList<quint64> activated;
    QList<quint64> iconified;
    QList<quint64> closed;
    std::optional<quint64> focused;
    QList<ClientWindow> clientWindows() override { return windows; }
    Result<void, PlatformError> activate(quint64 window) override {
        activated.append(window);
        focused = window;
        return {};
    }
    std::optional<quint64> focusedClientWindow() override { return focused; }
    Result<void, PlatformError> iconify(quint64 window) override {
        iconified.append(window);
        // Only the focused window gives up the focus: with 7 focused, iconifying 5 changes
        // nothing, iconifying 7 leaves none.
        if (focused == window) focused.reset();
        return {};
    }
    // Leaves `windows` and `focused` alone; a test that wants the window gone edits them itself.
    Result<void, PlatformError> close(quint64 window) override {
        closed.append(window);
        return {};
    }
};
