#pragma once

#include "Platform/SoftwareUpdater.h"

#include <QStringList>

// An updater that keeps its two preferences in memory and records what it was asked ("checks=1", "check").
class FakeSoftwareUpdater : public SoftwareUpdater {
public:
    bool automaticallyChecksForUpdates() const override { return checks; }
    void setAutomaticallyChecksForUpdates(bool on) override {
        checks = on;
        calls << QStringLiteral("checks=%1").arg(on);
    }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override {
        downloads = on;
        calls << QStringLiteral("downloads=%1").arg(on);
    }
    Result<void, PlatformError> checkForUpdates(std::function<void()>) override {
        calls << QStringLiteral("check");
        return {};
    }

    bool checks = false;
    bool downloads = false;
    QStringList calls;
};
