#pragma once

#include "ApplicationLauncher/AppBinding.h"
#include "HaldenCore/Config/HaldenConfig.h"

namespace LauncherWiring {
// The launcher's bindings: the launcher section's non-folder bindings (or the defaults' when the section has none),
// then the file manager section's folder shortcuts with "~" expanded and no web site, logo or alias.
QList<AppBinding> bindings(const HaldenConfig& config, const QString& homePath);
} // namespace LauncherWiring
