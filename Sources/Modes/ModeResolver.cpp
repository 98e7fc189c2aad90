#include "Modes/ModeResolver.h"

namespace ModeResolver {

QString desktopIdKey(const QString& id) {
    return id.endsWith(QLatin1String(".desktop")) ? id.chopped(8) : id;
}

std::optional<QString> layerOf(const AppMode& mode) {
    if (!mode.kanataLayer || mode.kanataLayer->isEmpty()) return std::nullopt;
    return mode.kanataLayer;
}

std::optional<AppMode> appMode(const ModesConfig& config, const FrontmostApp& front) {
    const std::optional<QString> id = front.bundleId ? std::optional(desktopIdKey(*front.bundleId)) : std::nullopt;
    for (const AppMode& mode : config.modes) {
        for (ModeApp rule : mode.apps) {
            if (rule.bundleId) rule.bundleId = desktopIdKey(*rule.bundleId);
            if (rule.matches(id, front.executablePath)) return mode;
        }
    }
    return std::nullopt;
}

std::optional<AppMode> layerMode(const ModesConfig& config, const std::optional<QString>& layer) {
    if (!layer) return std::nullopt;
    for (const AppMode& mode : config.modes)
        if (layerOf(mode) == layer) return mode;
    return std::nullopt;
}

std::optional<MouseProfileRef> mouseTarget(const ModesConfig& config, const std::optional<AppMode>& app,
                                           const std::optional<QString>& layer) {
    if (const auto owner = layerMode(config, layer); owner && owner->mouseProfile) return owner->mouseProfile;
    if (app && (!layerOf(*app) || !layer) && app->mouseProfile) return app->mouseProfile;
    return config.defaultMouseProfile;
}

} // namespace ModeResolver
