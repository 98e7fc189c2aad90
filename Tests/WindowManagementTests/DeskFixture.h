#pragma once

#include "Platform/PlatformRegistry.h"
#include "Support/FakeScreenLayout.h"
#include "Support/FakeWindowControl.h"
#include "Support/FakeWorkspaceEvents.h"

#include <gtest/gtest.h>

#include <memory>

// Fake windows, screens and workspace events installed in the platform registry for one test.
class DeskFixture : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformRegistry::shared().set<WindowControl>(control);
        PlatformRegistry::shared().set<ScreenLayout>(screens);
        PlatformRegistry::shared().set<WorkspaceEvents>(events);
    }
    void TearDown() override {
        PlatformRegistry::shared().reset<WindowControl>();
        PlatformRegistry::shared().reset<ScreenLayout>();
        PlatformRegistry::shared().reset<WorkspaceEvents>();
    }

    // A screen given in the window space (top-left origin) of a desk whose primary screen is `primaryHeight`
    // tall, with `topInset` reserved at its top.
    static ScreenFrame screenAt(QRectF ax, double primaryHeight, double topInset = 0) {
        const auto flip = [primaryHeight](QRectF r) {
            return QRectF(r.x(), primaryHeight - r.y() - r.height(), r.width(), r.height());
        };
        return {flip(ax), flip(ax.adjusted(0, topInset, 0, 0))};
    }
    // The usual one-screen desk: 1440 × 900 with a 25-point panel on top, usable (0, 25, 1440, 875).
    void oneScreen() { screens->screenList = {screenAt({0, 0, 1440, 900}, 900, 25)}; }

    // A focused window of process `pid`.
    WindowControl::Window focusedWindow(QRectF frame, qint32 pid = 42, QString title = QStringLiteral("Notes")) {
        const auto w = control->addWindow({pid, title, frame});
        control->focus(w);
        return w;
    }

    std::shared_ptr<FakeWindowControl> control = std::make_shared<FakeWindowControl>();
    std::shared_ptr<FakeScreenLayout> screens = std::make_shared<FakeScreenLayout>();
    std::shared_ptr<FakeWorkspaceEvents> events = std::make_shared<FakeWorkspaceEvents>();
};
