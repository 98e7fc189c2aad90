#pragma once

#include "HaldenCore/Palette/HaldenModule.h"

#include <QString>

#include <functional>
#include <memory>

class ModuleCoordinator;

// What a feature module needs from the coordinator beyond the module protocol, kept beside the module's row in
// the module table: how it is made, the callbacks it gets, how its section reaches it and what follows the
// registration of its shortcuts. The coordinator calls the hooks of every module present, so a module joins
// without branches of its own in the coordinator. Each hook may be missing.
struct ModuleHooks {
    using Step = std::function<void(ModuleCoordinator&, const std::shared_ptr<HaldenModule>&)>;

    std::function<std::shared_ptr<HaldenModule>()> make;
    Step connect;             // once created, before any module is activated
    Step configure;           // at start, after the enabled flags, before activation
    Step shortcutsRegistered; // after an enabled module's bindings were registered at start
    Step reload;              // in every configuration reload pass
};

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

namespace ModuleHooksTable {
// The hooks of a module id; nullptr for a module without any.
const ModuleHooks* find(const QString& moduleId);
} // namespace ModuleHooksTable
