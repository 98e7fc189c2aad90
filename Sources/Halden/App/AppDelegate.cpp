/*
 * Brings the application up in steps and takes it down again. The tray item is set up first, then
 * the configuration watcher, then the modules, which are wired to the tray once they have started.
 * A quit request is checked between steps and can end the start-up with only some of the members
 * made, so the quit sequence tests for the coordinator before using it. The hooks between tray and
 * modules hold this object through a QPointer and do nothing once it is gone.
 */
#include "Halden/App/AppDelegate.h"

#include "Halden/App/AppearanceManager.h"
#include "HaldenCore/Core/Logging.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Keyboard/KanataProTrial.h"
#include "Halden/Menu/MenuBarManager.h"
#include "Halden/Settings/SettingsPanes.h"
#include "Halden/Update/UpdateManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/ConfigFileWatcher.h"
#include "HaldenCore/Services/InstallationStatistics.h"
#include "HaldenCore/Services/PermissionManager.h"
#include "HaldenCore/Services/UsageAnalytics.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>

#include <ctime>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcAppDelegate, "com.quorlin.app.AppDelegate")

AppDelegate::AppDelegate(ConfigManager& configManager, ModuleCoordinator::ModuleFactory makeModule, QObject* parent)
    : QObject(parent), m_configManager(configManager), m_updateManager(UpdateManager::shared()),
      m_makeModule(std::move(makeModule)) {}

// Defined here because the header only forward-declares some of the types its unique_ptr members
// delete.
AppDelegate::~AppDelegate() = default;

qint64 AppDelegate::millisecondsSinceProcessStart() {
    // Field 22 of /proc/self/stat: start time in clock ticks after boot (the boot-time clock).
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The program name in field 2 may itself hold spaces or brackets, so the split begins after
    // the last bracket. Index 0 is then field 3, and field 22 is index 19.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return -1;
    const double startSeconds = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // With 100 ticks a second, a start at tick 12345 is 123.45 s after boot; read at 125.00 s, the
    // result is 1550 ms.
    return qint64((double(now.tv_sec) + now.tv_nsec / 1e9 - startSeconds) * 1000.0);
}

void AppDelegate::applicationDidFinishLaunching() {
    if (startUpStopped()) return;
    Logging::setDebugLogging(m_configManager.config().general.debugLogging);
    const QString version = QCoreApplication::applicationVersion();
    qCInfo(lcAppDelegate).noquote() << QStringLiteral("Launched Quorlin %1").arg(version.isEmpty() ? QStringLiteral("unknown") : version);
    UsageAnalytics::setSharedEnabledSource([this] { return m_configManager.config().general.enableAnalytics; });
    InstallationStatistics::shared().start();

    m_menuBarManager = std::make_unique<MenuBarManager>(m_configManager, m_updateManager);
    m_menuBarManager->quitApplication = [] { QCoreApplication::quit(); };
    m_menuBarManager->setup();
    // The tray icon docks through the window system's queue: sent now, it shows while the modules start.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The events just run may have brought a quit request. User input was held back, so no click
    // reaches the tray before the modules exist.
    if (startUpStopped()) return;

    AppearanceManager::apply(m_configManager.config().general.appearance);
    watchConfigurationFiles();
    startModules();
    if (startUpStopped()) return;

    if (PermissionManager::shared().hasAccessibilityPermission()) return;
    qCInfo(lcAppDelegate) << "Accessibility not granted — prompting";
    PermissionManager::shared().requestAccessibilityPermission();
}

void AppDelegate::startModules() {
    if (m_moduleCoordinator) return;
    qCInfo(lcAppDelegate) << "Starting modules";
    m_moduleCoordinator = std::make_unique<ModuleCoordinator>(m_configManager, m_makeModule);
    QPointer<AppDelegate> self = this;
    m_moduleCoordinator->onShowSettings = [self] {
        if (self && self->m_menuBarManager) self->m_menuBarManager->showSettings();
    };
    m_moduleCoordinator->onShowSettingsSection = [self](SettingsSection section) {
        if (self && self->m_menuBarManager) self->m_menuBarManager->showSettings(section);
    };
    m_moduleCoordinator->builtInAIActions = &AIWiring::builtInTemplates;
    m_moduleCoordinator->start();
    qCInfo(lcAppDelegate).noquote()
        << QStringLiteral("Coordinator started %1 ms after process start").arg(millisecondsSinceProcessStart());
    // Looks the module up at each call and gives null when the coordinator or this object is gone.
    SettingsModules::shared().find = [self](const QString& id) -> std::shared_ptr<HaldenModule> {
        return self && self->m_moduleCoordinator ? self->m_moduleCoordinator->module(id) : nullptr;
    };
    if (m_menuBarManager) {
        m_menuBarManager->moduleShell = m_moduleCoordinator.get();
        m_menuBarManager->openCommandPalette = [self] {
            if (self && self->m_moduleCoordinator) self->m_moduleCoordinator->showCommandPalette();
        };
        // Last: a module may act on the tray at once (a countdown that ended while the application was quit).
        m_moduleCoordinator->connectTray(*m_menuBarManager);
    }
    qCInfo(lcAppDelegate) << "Startup complete";
}

// Edits made to config.json or shortcuts.json outside the application take effect like edits in the settings.
void AppDelegate::watchConfigurationFiles() {
    m_configWatcher = std::make_unique<ConfigFileWatcher>(
        QStringList{m_configManager.configFileURL(), m_configManager.shortcutsFileURL()}, QStringList{}, false,
        QSet<QString>{}, 0.3, [this] { m_configManager.reloadFromDisk(); });
    qCInfo(lcAppDelegate).noquote() << QStringLiteral("Watching %1 for changes").arg(m_configManager.configFileURL());
}

void AppDelegate::applicationWillTerminate() {
    // On a signal this is called directly and then again through aboutToQuit; the second call must
    // not repeat the sequence.
    if (m_terminated) return;
    m_terminated = true;
    qCInfo(lcAppDelegate) << "Terminating gracefully";
    // The watcher goes first, so the saves below cannot set off reloadFromDisk() in the middle of
    // quitting.
    m_configWatcher.reset();
    InstallationStatistics::shared().stop();
    // A Pro layout the user has not kept goes back to the previous layout before anything else is saved.
    KanataProTrial::restoreActiveBeforeQuit();
    // Saved before the modules stop, so a module that fails while stopping can cost only the
    // changes made after this point.
    m_configManager.save();
    UsageAnalytics::shared().flushSynchronously();
    if (m_moduleCoordinator) {
        m_moduleCoordinator->stop();
        // Modules may change the configuration while they deactivate; keep those changes too.
        m_configManager.save();
    }
}
