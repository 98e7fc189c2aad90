#pragma once

#include "ApplicationLauncher/AppBinding.h"
#include "HaldenCore/Palette/HaldenModule.h"

#include <functional>
#include <optional>

class AppLaunchService;
class FinderActions;
class HaldenHUD;

// Turns the application, folder and web-site bindings and the seven file manager actions into shortcuts and palette
// items, and carries out a press or a pick through the launch service or the file manager actions. Main thread.
class ApplicationLauncherModule : public HaldenModuleBase {
public:
    static inline const QString moduleId = QStringLiteral("applicationLauncher");

    struct FinderAction {
        QString id;
        QString displayName;
        quint16 keyCode;
        ModifierSet modifiers;
        QString iconSystemName;
        bool readsSelection = false; // needs the file manager's selection or folder
    };
    static QList<FinderAction> finderActions();

    explicit ApplicationLauncherModule(QList<AppBinding> bindings = {});
    ApplicationLauncherModule(QList<AppBinding> bindings, AppLaunchService& launchService, FinderActions& finder,
                              std::function<QList<ShortcutBinding>()> shortcutOverrides, QString homePath);

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Application Launcher"); }
    void activate() override {}
    void deactivate() override {}
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    QList<AppBinding> bindings;
    // Passes a binding's key press through to the frontmost application.
    std::function<void(const QString& bindingId)> forwardShortcut;
    // Where a refused web-site address is told; none: the shared display.
    HaldenHUD* hud = nullptr;

    // The palette hint's key and modifiers: the first stored override of the action, else its defaults.
    std::pair<std::optional<quint16>, ModifierSet> effectiveBinding(const FinderAction& action) const;
    // The file manager actions that can work here; the others register no key and show no palette row.
    QList<FinderAction> availableFinderActions() const;

private:
    QString abbreviated(const QString& path) const;
    // Folders and web sites always; an application only while it is installed.
    bool isAvailable(const AppBinding& binding) const;

    AppLaunchService& m_launch;
    FinderActions& m_finder;
    std::function<QList<ShortcutBinding>()> m_overrides;
    QString m_home;
};
