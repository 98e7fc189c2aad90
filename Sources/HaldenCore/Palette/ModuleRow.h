#pragma once

#include "HaldenCore/Palette/CommandItem.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Palette/MenuEntry.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct HaldenConfig;
class HaldenHUD;
class QObject;
class QUrl;
class ShortcutRegistry;

// What the shell offers the rows of the module table.
class ModuleShell {
public:
    virtual ~ModuleShell() = default;

    // The configuration as it is now.
    virtual HaldenConfig configuration() const = 0;
    // A module's palette items changed; the palette gathers its items again.
    virtual void notifyPaletteItemsChanged() = 0;
    // Connections and observations made for a module end with this object.
    virtual QObject* lifetime() = 0;
    virtual std::shared_ptr<HaldenModule> module(const QString& id) const = 0;
    virtual ShortcutRegistry& shortcutRegistry() = 0;
    // Registers a module's bindings as activation does; gives their number.
    virtual qsizetype registerShortcutsOf(const std::shared_ptr<HaldenModule>& module) = 0;
    // Drops a module's bindings, then registers them afresh when `registered`.
    virtual void setShortcutsRegistered(const std::shared_ptr<HaldenModule>& module, bool registered) = 0;
    // The configuration as start-up or the last reload pass applied it, for rows whose modules keep no section.
    virtual const HaldenConfig& appliedConfiguration() const = 0;
    // The stored overrides laid over the bindings again.
    virtual void runOverridesPass() = 0;
    // Switches a module on or off with its bindings, when its flag changed; true when it did.
    virtual bool followEnabledFlag(const std::shared_ptr<HaldenModule>& module, bool enabled) = 0;
    // Opens the settings window at a section, named by its raw value.
    virtual void showSettings(const QString& section) = 0;

    // What the modules' palette actions do outside the application.
    // Opens an address (web addresses in the browser); false when nothing took it.
    virtual bool openURL(const QUrl& url) = 0;
    // Whether an application takes links of the scheme.
    virtual bool hasSchemeHandler(const QString& scheme) = 0;
    // Plain text onto the clipboard.
    virtual void copyToClipboard(const QString& text) = 0;
    // A terminal in the folder, where the application launcher is present.
    virtual void openTerminal(const QString& folder) = 0;
    // The heads-up display the modules' rows show their outcomes on.
    virtual HaldenHUD& hud() = 0;
    // Changes the configuration as the settings do (saved, then reloaded).
    virtual void updateConfiguration(const std::function<void(HaldenConfig&)>& change) = 0;
    // Opens the command palette; nothing without the palette module.
    virtual void showCommandPalette() = 0;
};

// What the tray item offers the rows of the module table.
class ModuleTray {
public:
    virtual ~ModuleTray() = default;

    // Hooks made for a module end with this object.
    virtual QObject* lifetime() = 0;
    // The icon shows that a recording runs, or the plain icon again.
    virtual void setRecordingIndicator(bool recording) = 0;
    // The modules' title texts changed; the tray item shows them again.
    virtual void refreshTitle() = 0;
    // A panel naming `label` with a Stop button, which runs `stopAction`; one at a time.
    virtual void showAlarmPanel(const QString& label, std::function<void()> stopAction) = 0;
};

// One feature module as the shell knows it: its id and name, where its enabled flag comes from, how it is made and
// what the shell does with it at each step. The shell calls the steps of every module present, so a module joins
// with its row alone. Every callable may be missing.
struct ModuleRow {
    enum class EnabledSource {
        section,  // the `enabled` flag of `section` in the configuration
        keepsOwn, // not set by the coordinator: the module's own construction (enabled) holds
        always,   // switched on whatever the configuration says
    };
    using Step = std::function<void(ModuleShell&, const std::shared_ptr<HaldenModule>&)>;

    ModuleRow() = default;
    ModuleRow(QString id, QString displayName, EnabledSource enabledSource, QString section = {})
        : id(std::move(id)), displayName(std::move(displayName)), enabledSource(enabledSource), section(std::move(section)) {}

    QString id;
    QString displayName;
    EnabledSource enabledSource = EnabledSource::section;
    QString section; // configuration key of the module's section when enabledSource is section

    std::function<std::shared_ptr<HaldenModule>()> make;
    Step connect;             // once created, before any module is activated
    Step configure;           // at start, after the enabled flags, before activation
    Step shortcutsRegistered; // after an enabled module's bindings were registered at start
    Step reload;              // in every configuration reload pass
    // An executed palette item of the module; without one the action goes to the module's handleShortcut.
    std::function<void(ModuleShell&, const std::shared_ptr<HaldenModule>&, const QString& actionId)> route;
    // The module's block in the tray menu as it is now, each entry carrying what it does; none while it has none.
    std::function<QList<MenuEntry>(ModuleShell&, const std::shared_ptr<HaldenModule>&)> trayEntries;
    // Where the block sits: among the modules, or above the permission prompt (something running now).
    enum class TrayPlace { modules, status };
    TrayPlace trayPlace = TrayPlace::modules;
    // Text the tray item's title shows while the module has some (a running timer's time); empty otherwise.
    std::function<QString(ModuleShell&, const std::shared_ptr<HaldenModule>&)> trayTitle;
    // Once the tray is there, after every module started: the module's hooks into it.
    std::function<void(ModuleShell&, ModuleTray&, const std::shared_ptr<HaldenModule>&)> connectTray;

    // A palette filter mode that lists the module's own rows, matched on title and subtitle.
    struct PaletteRows {
        QString mode;         // the filter mode's key
        CommandItem whenNone; // shown while the module offers no rows
        QString rowNoun;      // what a row is, for the line of a text that matches none ("display profile")
        // Why the module offers none, when it knows (a failed fetch): the line its empty list shows instead of
        // `whenNone`; none otherwise.
        std::function<std::optional<QString>(HaldenModule&)> whyNone = {};
    };
    std::optional<PaletteRows> paletteRows;
};

// A palette row that opens the settings window, where a module has nothing to offer until something is set up.
inline CommandItem settingsHintRow(const QString& id, const QString& title, const QString& subtitle, const QString& icon) {
    return CommandItem::systemRow(id, title, subtitle, icon, QStringLiteral("quorlin"), QStringLiteral("settings.open"));
}

// A reload pass for a module that takes its whole section: a changed section is applied, then the module is
// activated or deactivated when its enabled flag flipped.
template <typename Module, typename Section>
void applyChangedSection(Module& module, const Section& section) {
    if (section == module.config()) return;
    const bool was = module.isEnabled();
    module.setEnabled(section.enabled);
    module.apply(section);
    if (!was && section.enabled) module.activate();
    if (was && !section.enabled) module.deactivate();
}
