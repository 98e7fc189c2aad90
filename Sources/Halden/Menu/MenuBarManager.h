#pragma once

#include "Halden/Menu/MenuModel.h"
#include "Halden/Settings/AlarmPanel.h"
#include "Halden/Settings/SettingsSection.h"
#include "Halden/Settings/SettingsWindow.h"
#include "HaldenCore/Palette/ModuleRow.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QWidget>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ConfigManager;
class QMenu;
class QSystemTrayIcon;
class UpdateManager;

// The application's item in the desktop's tray: its icon (plain or recording), the menu rebuilt from the live
// state every time it opens, the settings window and the alarm panel. The modules reach it through their rows'
// tray hooks. Where the desktop has no tray yet the item waits for one to appear (a panel that starts after the
// application) and everything else works meanwhile. Main thread only.
class MenuBarManager : public QObject, public ModuleTray {
    Q_OBJECT
public:
    MenuBarManager(ConfigManager& configManager, UpdateManager& updateManager, QObject* parent = nullptr);
    ~MenuBarManager() override;

    void setup();
    bool isTrayVisible() const;
    QMenu* menu() const { return m_menu.get(); }
    // None until the desktop has a tray: the toolkit settles once, at the first icon, which kind of tray it serves.
    QSystemTrayIcon* trayIcon() const { return m_statusItem.get(); }
    // The application's own icon (tray, windows, About box).
    static QIcon applicationIcon();
    // The icon with a dot near its top centre, shown while kanata is in its Pro layout.
    static QIcon proModeIcon(const QIcon& base);
    // The About box's text: name, version, what Quorlin is and its licence.
    static QString aboutText();

    // The running modules, whose rows of the module table add their blocks and title texts; none: only the
    // shell's own parts.
    ModuleShell* moduleShell = nullptr;
    // Opens the command palette; installed once the palette module exists.
    std::function<void()> openCommandPalette;

    // What the menu shows right now, and the entries built from it, each carrying what it does (a module's
    // entries their own part, the shell's its action of that name).
    MenuState menuState() const;
    QList<MenuEntry> menuEntries() const;
    // Runs an entry as a click on it does; an entry that carries nothing does nothing.
    void perform(const MenuEntry& entry);

    // The modules' title texts (a running timer's time), each after one space; empty while none has one.
    // Shown in the tray item's tool tip (a tray item has no title of its own).
    QString trayTitle() const;
    bool isRecording() const { return m_isRecording; }

    // ModuleTray, for the rows of the module table.
    QObject* lifetime() override { return this; }
    void setRecordingIndicator(bool recording) override;
    void refreshTitle() override;
    void showAlarmPanel(const QString& label, std::function<void()> stopAction) override;

    // Opens (or fronts) the settings window; `section` switches an open window to that section.
    void showSettings(std::optional<SettingsSection> section = std::nullopt);
    QWidget* settingsWindow() const { return m_settingsWindow; }
    AlarmPanel* alarmWindow() const { return m_alarmWindow; }

    // Ends the application through the normal quit sequence.
    std::function<void()> quitApplication;

private:
    void showTrayIcon();
    QIcon currentIcon() const;
    void rebuildMenu();
    void installShellActions();
    void attachShellActions(QList<MenuEntry>& entries) const;
    void fill(QMenu* menu, const QList<MenuEntry>& entries);

    ConfigManager& m_configManager;
    UpdateManager& m_updateManager;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QObject> m_trayWatch;
    std::unique_ptr<QMenu> m_menu;
    QIcon m_defaultIcon;
    bool m_isRecording = false;
    QPointer<SettingsWindow> m_settingsWindow;
    QPointer<AlarmPanel> m_alarmWindow;
    QHash<QString, std::function<void(const QVariant& object)>> m_shellActions;
};
