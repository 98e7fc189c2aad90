#pragma once

#include "Halden/Menu/MenuModel.h"
#include "Halden/Settings/AlarmPanel.h"
#include "Halden/Settings/SettingsSection.h"

#include <QIcon>
#include <QObject>
#include <QWidget>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ConfigManager;
class ModuleShell;
class QMenu;
class QSystemTrayIcon;
class TaskIntegrationModule;
class TimerModule;
class UpdateManager;

// The application's item in the desktop's tray: its icon (plain or recording), the menu rebuilt from the live
// state every time it opens, the settings window and the timer alarm panel. Where the desktop has no tray the
// item stays hidden and everything else works. Main thread only.
class MenuBarManager : public QObject {
    Q_OBJECT
public:
    MenuBarManager(ConfigManager& configManager, UpdateManager& updateManager, QObject* parent = nullptr);
    ~MenuBarManager() override;

    void setup();
    bool isTrayVisible() const;
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* trayIcon() const { return m_statusItem.get(); }
    // The application's own icon (tray, windows, About box).
    static QIcon applicationIcon();
    // The icon with a dot near its top centre, shown while kanata is in its Pro layout.
    static QIcon proModeIcon(const QIcon& base);
    // The About box's text: name, version, what Quorlin is and its licence.
    static QString aboutText();

    // Modules the menu and the settings window reach; absent ones leave their parts out.
    std::shared_ptr<TaskIntegrationModule> taskIntegrationModule;
    std::shared_ptr<TimerModule> timerModule;
    // The running modules, whose rows of the module table add their blocks; none: only the shell's own parts.
    ModuleShell* moduleShell = nullptr;
    // Opens the command palette; installed once the palette module exists.
    std::function<void()> openCommandPalette;
    // The dictation module's recording state and its stop, read each time the menu opens; installed with it.
    std::function<bool()> dictationIsRecording;
    std::function<void()> stopDictation;

    // What the menu shows right now, and the entries built from it.
    MenuState menuState() const;
    QList<MenuEntry> menuEntries() const { return MenuModel::build(menuState()); }
    // Runs an entry as a click on it does: a module's entry does its own part, the shell's go by action name.
    void perform(const MenuEntry& entry);

    void updateTimerDisplay();
    // The running countdown's remaining time, else the stopwatch's elapsed time, after one space; empty otherwise.
    // Shown in the tray item's tool tip (a tray item has no title of its own).
    QString timerTitle() const;
    void setRecordingIndicator(bool recording);
    bool isRecording() const { return m_isRecording; }

    // Opens (or fronts) the settings window; `section` switches an open window to that section.
    void showSettings(std::optional<SettingsSection> section = std::nullopt);
    QWidget* settingsWindow() const { return m_settingsWindow; }
    void showAlarmPanel(const QString& label, std::function<void()> stopAction);
    AlarmPanel* alarmWindow() const { return m_alarmWindow; }

    // Ends the application through the normal quit sequence.
    std::function<void()> quitApplication;

private:
    void rebuildMenu();
    void cancelTimerFromMenu();
    void fill(QMenu* menu, const QList<MenuEntry>& entries);

    ConfigManager& m_configManager;
    UpdateManager& m_updateManager;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    QIcon m_defaultIcon;
    bool m_isRecording = false;
    QPointer<QWidget> m_settingsWindow;
    QPointer<AlarmPanel> m_alarmWindow;
};
