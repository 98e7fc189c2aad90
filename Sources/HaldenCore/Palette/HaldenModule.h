#pragma once

#include "HaldenCore/Palette/CommandItem.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QList>
#include <QString>

// The contract of every feature module. All calls come on the main thread; none throws:
// failures are reported through the heads-up display or the module's own panel.
class HaldenModule {
public:
    virtual ~HaldenModule() = default;

    virtual QString id() const = 0;
    virtual QString displayName() const = 0;

    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

    virtual void activate() = 0;
    virtual void deactivate() = 0;

    // Default declarations; the user's overrides are laid over them by identifier elsewhere.
    virtual QList<ShortcutBinding> registerShortcuts() = 0;
    virtual QList<CommandItem> commandPaletteItems() = 0;

    // A binding's id when its shortcut fires, or an action identifier routed from the palette.
    virtual void handleShortcut(const QString& id) = 0;
};

// Stores the enabled flag; most modules need nothing more for it.
class HaldenModuleBase : public HaldenModule {
public:
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }

private:
    bool m_enabled = false;
};
