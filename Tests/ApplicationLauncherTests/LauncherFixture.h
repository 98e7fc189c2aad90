#pragma once

#include "ApplicationLauncher/AppLaunchService.h"
#include "ApplicationLauncher/ApplicationLauncherModule.h"
#include "ApplicationLauncher/FinderActions.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/FakeWorkspace.h"
#include "Support/RecordingHUDPresenter.h"

#include <memory>

// A launcher module over a fake workspace, fake windows, a settable clock and recorded pulses.
struct LauncherFixture {
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeApplicationWindows> windows = std::make_shared<FakeApplicationWindows>();
    qint64 now = 10'000;
    std::optional<QRect> focusedFrame = QRect(100, 100, 800, 600);
    std::optional<QRect> screenFrame = QRect(0, 0, 1920, 1080);
    std::optional<QString> browser;
    QList<QPair<QRect, double>> pulses;
    FinderConfig finderConfig;
    QList<ShortcutBinding> overrides;
    QStringList forwarded;
    bool canReadSelection = true; // a desktop whose file manager tells its selection
    HaldenHUD display;
    RecordingHUDPresenter hud{display};

    AppLaunchService launch{{
        [this] { return std::static_pointer_cast<Workspace>(workspace); },
        [this] { return focusedFrame; },
        [this] { return screenFrame; },
        [this](QRect frame, double seconds) { pulses.append({frame, seconds}); },
        [this] { return browser; },
        [this] { return now; },
        [this](const QString& message) { display.showError(message); },
    }};
    FinderActions finder{{
        [this] { return std::static_pointer_cast<Workspace>(workspace); },
        [this] { return std::static_pointer_cast<ApplicationWindows>(windows); },
        [this] { return finderConfig; },
        [this] { return canReadSelection; },
        &display,
    }};
    ApplicationLauncherModule module{{}, launch, finder, [this] { return overrides; }, QStringLiteral("/home/ann")};

    LauncherFixture() {
        module.forwardShortcut = [this](const QString& id) { forwarded.append(id); };
        module.hud = &display;
    }
};
