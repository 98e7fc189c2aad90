#pragma once

#include "CommandPalette/FileActions/FileManager.h"

#include "Halden/Settings/GeneralPaneModel.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <QPointer>
#include <QWidget>

#include <functional>

struct SettingsSearchResult;
struct ShortcutBinding;
class ConfigManager;
class QLabel;
class QStackedWidget;
class QNMenuButton;
class QNSettingsAdvanced;
class QNSettingsNavigationRow;
class QNSettingsRow;
class QNSettingsSlider;
class QNSettingsToggle;
class QVBoxLayout;
class ShortcutRecorderView;
class UpdateManager;

// The General section of the settings window: palette and settings shortcuts, launch at login, appearance,
// updates, default applications, the cheat sheet, remote-control pass-through, installation statistics.
// Every edit copies the configuration, changes one field and assigns the copy back.
class GeneralPane : public QWidget {
    Q_OBJECT
public:
    // Its rows in the settings search, declared beside the pane.
    static QList<SettingsSearchResult> searchRows(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

    // The installed licence notices (or the build folder's copy); empty when neither exists.
    static QString licenceNoticesPath();
    // What "Show in File Manager" says when no file manager showed the folder (with the folder, so it can be found),
    // and when no notices are installed.
    static QString noFileManagerText(const QString& noticesPath);
    // Shows a file in the file manager; false when none did (tests give their own).
    std::function<bool(const QString&)> revealFile = FileManager::reveal;
    static inline const QString licencesMissingText = QStringLiteral("The licence texts are not installed with this copy of Quorlin.");
    explicit GeneralPane(QWidget* parent = nullptr);
    GeneralPane(ConfigManager& configManager, UpdateManager& updateManager, ApplicationLookup lookup,
                QWidget* parent = nullptr);

    // Widgets tests drive.
    QNSettingsToggle* launchAtLoginToggle() const { return m_launchAtLogin; }
    QNSettingsToggle* cheatSheetToggle() const { return m_cheatSheet; }
    QNSettingsSlider* holdDelayRow() const { return m_holdDelayRow; }
    QNMenuButton* browserMenu() const { return m_browser; }
    QNSettingsNavigationRow* appearanceRow() const { return m_appearanceRow; }
    QWidget* permissionCard() const { return m_permissionCard; }
    ShortcutRecorderView* paletteRecorder() const { return m_paletteRecorder; }
    QNSettingsAdvanced* advancedSection() const { return m_advanced; }
    // Present only with a self-updater; otherwise the updates row says where updates come from.
    QNSettingsToggle* autoCheckToggle() const { return m_autoCheck; }
    QNSettingsToggle* autoDownloadToggle() const { return m_autoDownload; }
    QNSettingsRow* updatesRow() const { return m_updatesRow; }
    static inline const QString packageManagerUpdatesText = QStringLiteral("Updates come from your package manager.");
    void showAppearancePage();
    void chooseAppearance(AppAppearance appearance);
    void closePage();
    QWidget* currentPage() const;

    // The user switched "Launch at Login": stores the flag and registers or removes the login item;
    // when that fails the stored flag flips back.
    void applyLaunchAtLogin(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* buildMainPage();
    QWidget* buildAppearancePage();
    void edit(const std::function<void(HaldenConfig&)>& change);
    void refresh();
    QNSettingsRow* shortcutRow(const QString& id, const QString& icon, const QString& title,
                               std::optional<quint16> GeneralConfig::*keyCode,
                               std::optional<ModifierSet> GeneralConfig::*modifiers, quint16 defaultKeyCode,
                               ModifierSet defaultModifiers, ShortcutRecorderView** recorder);
    QNSettingsRow* appRow(const QString& icon, const QString& title, QString FinderConfig::*bundleId);
    void comeOnScreen();

    ConfigManager& m_configManager;
    UpdateManager& m_updateManager;
    ApplicationLookup m_lookup;
    bool m_accessibilityGranted = false;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_permissionCard = nullptr;
    QWidget* m_grantedRow = nullptr;
    QWidget* m_grantedDivider = nullptr;
    ShortcutRecorderView* m_paletteRecorder = nullptr;
    ShortcutRecorderView* m_settingsRecorder = nullptr;
    QNSettingsToggle* m_launchAtLogin = nullptr;
    QNSettingsNavigationRow* m_appearanceRow = nullptr;
    QNSettingsToggle* m_autoCheck = nullptr;
    QNSettingsToggle* m_autoDownload = nullptr;
    QNSettingsRow* m_updatesRow = nullptr; // in place of the update switches when there is no self-updater
    QNMenuButton* m_browser = nullptr;
    bool m_browsersStale = true; // the browser menu's options must be asked for again
    std::optional<QString> m_browsersListedFor; // the stored browser the options were built for
    QList<std::pair<QLabel*, QString FinderConfig::*>> m_appNames;
    QNSettingsToggle* m_cheatSheet = nullptr;
    QNSettingsSlider* m_holdDelayRow = nullptr;
    QWidget* m_holdDelayDivider = nullptr;
    QNSettingsToggle* m_remoteControl = nullptr;
    QNSettingsToggle* m_statistics = nullptr;
    QNSettingsAdvanced* m_advanced = nullptr;
};
