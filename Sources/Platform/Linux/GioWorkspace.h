#pragma once

#include "Platform/ApplicationCatalogue.h"
#include "Platform/Workspace.h"

#include <functional>
#include <memory>

// The workspace over XDG desktop entries (GIO's desktop application info, which reads mimeapps.list as the desktop
// does) and the window manager's client windows. A window belongs to the entry whose StartupWMClass matches its
// class, else whose desktop id or Exec program does. Well-known identifiers of other systems ("com.apple.Safari",
// ".finder", ".Terminal", ".mail", ".iCal", ".systempreferences") resolve to this desktop's handlers.
class GioWorkspace : public Workspace {
public:
    // `windows` is asked at each call; the window side is absent without a display.
    explicit GioWorkspace(std::function<std::shared_ptr<ApplicationWindows>()> windows);

    std::optional<QString> applicationLocation(const QString& bundleId) override;
    std::optional<InstalledApplication> application(const QString& bundleId) override;
    QList<WorkspaceApplication> runningApplications() override;
    std::optional<QString> applicationIdOf(const ClientWindow& window) override;
    Result<void, PlatformError> openApplication(const QString& bundleId, const QList<QUrl>& urls) override;
    Result<void, PlatformError> openApplicationInFolder(const QString& bundleId, const QString& folder) override;
    QList<quint64> windows(const QString& bundleId) override;
    Result<void, PlatformError> activate(const QString& bundleId) override;
    Result<void, PlatformError> hide(const QString& bundleId) override;
    Result<void, PlatformError> open(const QUrl& url) override;
    QList<InstalledApplication> applicationsForFile(const QString& path) override;

    // The desktop id an identifier stands for on this desktop; none when nothing installed fits. A desktop id may
    // be given without its ".desktop" (as the settings store the applications chosen there).
    static std::optional<QString> resolve(const QString& bundleId);
    // The lower-cased window names an application's windows carry (class, desktop id, Exec program).
    static QStringList windowKeys(const QString& desktopId);

private:
    QList<quint64> windowsOf(const QString& desktopId);
    std::function<std::shared_ptr<ApplicationWindows>()> m_windows;
};
