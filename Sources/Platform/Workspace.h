#pragma once

#include "Platform/ApplicationCatalogue.h"
#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Identifiers that stand for whichever application the desktop has chosen for a task.
namespace DesktopRoles {
inline const QString webBrowser = QStringLiteral("desktop-role.web-browser");     // the https handler
inline const QString fileManager = QStringLiteral("desktop-role.file-manager");   // the inode/directory handler
inline const QString textEditor = QStringLiteral("desktop-role.text-editor");     // the text/plain handler
inline const QString terminal = QStringLiteral("desktop-role.terminal");          // the first terminal emulator
inline const QString mail = QStringLiteral("desktop-role.mail");                  // the mailto handler
inline const QString calendar = QStringLiteral("desktop-role.calendar");          // the text/calendar handler
inline const QString settings = QStringLiteral("desktop-role.settings");          // the desktop's settings application
} // namespace DesktopRoles

// One process with windows on screen. `bundleId` is the desktop identifier of the entry its windows match, empty
// when none does (then `name` is empty too).
struct WorkspaceApplication {
    QString bundleId;
    QString name;
    bool isActive = false;  // owns the active window
    qint64 pid = 0;         // 0 for windows that name no process
    QString executablePath = {}; // /proc/<pid>/exe; empty when unknown
    bool isRegular = true;  // has a normal or dialog window not marked skip-taskbar
    quint64 window = 0;     // its first window (a regular one when it has one)
    bool operator==(const WorkspaceApplication&) const = default;
};

// The desktop's applications as a whole: which are installed and running, starting, bringing forward and hiding
// them, and opening addresses with the default or a given application. Identifiers are desktop file ids; the
// backend may resolve well-known identifiers of other systems to this desktop's handlers. Main thread only, except
// where a call says otherwise.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The desktop file of an installed application; none when no application has the identifier.
    virtual std::optional<QString> applicationLocation(const QString& bundleId) = 0;
    // The installed application an identifier stands for here (its desktop id and name); none when none has it.
    // Any thread (the settings list browsers off the main thread).
    virtual std::optional<InstalledApplication> application(const QString& bundleId) = 0;
    // The processes that have windows, in the window manager's order of their first window; windows without a
    // process id group by their entry. Several processes can share one desktop id.
    virtual QList<WorkspaceApplication> runningApplications() = 0;
    // Starts the application (no shell) with the given addresses or files; it comes to the front.
    virtual Result<void, PlatformError> openApplication(const QString& bundleId, const QList<QUrl>& urls = {}) = 0;
    // Starts the application with the given folder as its working folder.
    virtual Result<void, PlatformError> openApplicationInFolder(const QString& bundleId, const QString& folder) = 0;
    // The application's client windows, oldest first.
    virtual QList<quint64> windows(const QString& bundleId) = 0;
    // Shows the application's windows and brings its topmost window forward.
    virtual Result<void, PlatformError> activate(const QString& bundleId) = 0;
    // Iconifies every window of the application.
    virtual Result<void, PlatformError> hide(const QString& bundleId) = 0;
    // Opens an address or file with the handler the desktop has for it.
    virtual Result<void, PlatformError> open(const QUrl& url) = 0;
    // The applications that can open the file, the default one first.
    virtual QList<InstalledApplication> applicationsForFile(const QString& path) = 0;
    // Any thread. The desktop id of the application a client window belongs to, matched as runningApplications()
    // does (StartupWMClass, then the desktop id, then the Exec program); none when no entry claims the window.
    virtual std::optional<QString> applicationIdOf(const ClientWindow& window) {
        (void)window;
        return std::nullopt;
    }
};
