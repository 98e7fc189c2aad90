#pragma once

#include "Platform/Workspace.h"

#include <QHash>
#include <QStringList>

// Installed and running applications the test lists. Launching, activating and hiding change the running list as
// a desktop would; every request is recorded and each kind may be told to fail.
class FakeWorkspace : public Workspace {
public:
    QHash<QString, QString> installed; // bundle id -> desktop file
    QList<WorkspaceApplication> running;
    QList<InstalledApplication> fileApplications;
    QStringList launched, activated, hidden;
    QList<QPair<QString, QString>> launchedInFolder; // (bundle id, folder)
    QList<QPair<QString, QList<QUrl>>> openedWith;   // (bundle id, urls) of openApplication with urls
    QList<QUrl> opened;
    std::optional<PlatformError> launchError, openError;

    std::optional<QString> applicationLocation(const QString& bundleId) override {
        if (!installed.contains(bundleId)) return std::nullopt;
        return installed.value(bundleId);
    }
    QHash<QString, QString> names; // bundle id -> display name (the id when missing)
    QHash<QString, QString> icons; // bundle id -> the entry's icon name or file
    std::optional<InstalledApplication> application(const QString& bundleId) override {
        if (!installed.contains(bundleId)) return std::nullopt;
        return InstalledApplication{bundleId, names.value(bundleId, bundleId), icons.value(bundleId), {}};
    }
    QList<WorkspaceApplication> runningApplications() override { return running; }
    Result<void, PlatformError> openApplication(const QString& bundleId, const QList<QUrl>& urls) override {
        if (!urls.isEmpty()) openedWith.append({bundleId, urls});
        else launched.append(bundleId);
        if (launchError) return failure(*launchError);
        if (urls.isEmpty()) bringForward(bundleId);
        return {};
    }
    Result<void, PlatformError> openApplicationInFolder(const QString& bundleId, const QString& folder) override {
        launchedInFolder.append({bundleId, folder});
        if (launchError) return failure(*launchError);
        return {};
    }
    QHash<QString, QList<quint64>> windowsByApp;
    QList<quint64> windows(const QString& bundleId) override { return windowsByApp.value(bundleId); }
    Result<void, PlatformError> activate(const QString& bundleId) override {
        activated.append(bundleId);
        bringForward(bundleId);
        return {};
    }
    Result<void, PlatformError> hide(const QString& bundleId) override {
        hidden.append(bundleId);
        for (auto& app : running)
            if (app.bundleId == bundleId) app.isActive = false;
        return {};
    }
    Result<void, PlatformError> open(const QUrl& url) override {
        opened.append(url);
        if (openError) return failure(*openError);
        return {};
    }
    QList<InstalledApplication> applicationsForFile(const QString&) override { return fileApplications; }

    void bringForward(const QString& bundleId) {
        bool found = false;
        for (auto& app : running) {
            app.isActive = app.bundleId == bundleId;
            found = found || app.isActive;
        }
        if (!found) running.append({bundleId, bundleId, true});
    }
};
