#pragma once

#include "HaldenCore/Sections/ModesConfig.h"

#include <QString>

#include <optional>

// The application in front as the modes see it: its desktop id and its executable's path, each possibly unknown.
struct FrontmostApp {
    std::optional<QString> bundleId;
    std::optional<QString> executablePath;
    bool operator==(const FrontmostApp&) const = default;
};

// Which mode the front application has, which mode owns kanata's layer, and which mouse profile is wanted, from
// the modes section alone. The order of the modes is their precedence; texts compare exactly.
namespace ModeResolver {

// The first mode with an app rule that matches. Desktop ids compare without a ".desktop" ending on either side.
std::optional<AppMode> appMode(const ModesConfig& config, const FrontmostApp& front);
// The first mode whose non-empty layer is `layer`; none without a layer.
std::optional<AppMode> layerMode(const ModesConfig& config, const std::optional<QString>& layer);
// The layer's mode's profile; else the app mode's when it has no layer or kanata's layer is unknown; else the
// default. None means no profile is wanted.
std::optional<MouseProfileRef> mouseTarget(const ModesConfig& config, const std::optional<AppMode>& appMode,
                                           const std::optional<QString>& layer);

// A mode's layer, none for an absent or empty one.
std::optional<QString> layerOf(const AppMode& mode);
// "org.gnome.Calculator.desktop" and "org.gnome.Calculator" are the same application.
QString desktopIdKey(const QString& id);

} // namespace ModeResolver
