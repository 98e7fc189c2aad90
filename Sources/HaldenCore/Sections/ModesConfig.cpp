#include "HaldenCore/Sections/ModesConfig.h"

bool ModeApp::matches(const std::optional<QString>& frontBundleId, const std::optional<QString>& executablePath) const {
    if (bundleId && !bundleId->isEmpty()) return frontBundleId && *frontBundleId == *bundleId;
    if (pathContains && !pathContains->isEmpty() && executablePath)
        return executablePath->contains(*pathContains, Qt::CaseSensitive);
    return false;
}

ModeApp ModeApp::fromJson(const Json::Value& v) { return Json::readFields<ModeApp>(v); }

QJsonValue ModeApp::toJson() const { return Json::writeFields(*this); }

AppMode AppMode::fromJson(const Json::Value& v) { return Json::readFields<AppMode>(v); }

QJsonValue AppMode::toJson() const { return Json::writeFields(*this); }

ModesConfig ModesConfig::fromJson(const Json::Value& v) { return Json::readFields<ModesConfig>(v); }

QJsonValue ModesConfig::toJson() const { return Json::writeFields(*this); }

ModesConfig effectiveModes(const ModesConfig& modes, const MouseConfig& mouse) {
    if (mouse.enabled) return modes;
    ModesConfig out = modes;
    out.defaultMouseProfile.reset();
    for (AppMode& m : out.modes) m.mouseProfile.reset();
    return out;
}
