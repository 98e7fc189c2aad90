#pragma once

#include "Halden/Coordinator/ModuleCoordinator.h"

#include <QObject>

#include <functional>
#include <memory>

class ConfigFileWatcher;
class ConfigManager;
class MenuBarManager;
class UpdateManager;

// Runs the application's start-up and quit sequences and owns the tray item, the module coordinator and the
// update wrapper for the life of the process. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(ConfigManager& configManager,
                         ModuleCoordinator::ModuleFactory makeModule = ModuleCoordinator::standardModules(),
                         QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // Asked between the start-up steps: true ends the start-up there (a quit request came meanwhile).
    std::function<bool()> quitRequested;

    MenuBarManager* menuBarManager() const { return m_menuBarManager.get(); }
    ModuleCoordinator* moduleCoordinator() const { return m_moduleCoordinator.get(); }

    // Milliseconds from process start to the coordinator's start, when known.
    static qint64 millisecondsSinceProcessStart();

private:
    bool startUpStopped() const { return quitRequested && quitRequested(); }
    void startModules();
    void watchConfigurationFiles();

    ConfigManager& m_configManager;
    UpdateManager& m_updateManager;
    ModuleCoordinator::ModuleFactory m_makeModule;
    std::unique_ptr<MenuBarManager> m_menuBarManager;
    std::unique_ptr<ModuleCoordinator> m_moduleCoordinator;
    std::unique_ptr<ConfigFileWatcher> m_configWatcher;
    bool m_terminated = false;
};
