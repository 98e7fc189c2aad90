#include "HaldenCore/Sections/ModesConfig.h"

bool ModeApp::matches(const std::optional<QString>& frontBundleId, const std::optional<QString>& executablePath) const {
    if (bundleId && !bundleId->isEmpty()) return frontBundleId && *frontBundleId == *bundleId;
    if (pathContains && !pathContains->isEmpty() && executablePath)
        return executablePath->contains(*pathContains, Qt::CaseSensitive);
    return false;
}

ModeApp ModeApp::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ModeApp a;
    o.read("id", a.id); // absent: the fresh random id
    o.read("name", a.name);
    a.bundleId = o.optional<QString>("bundleId");
    a.pathContains = o.optional<QString>("pathContains");
    return a;
}

QJsonValue ModeApp::toJson() const {
    return Json::Writer().set("id", id).set("name", name).set("bundleId", bundleId).set("pathContains", pathContains);
}

AppMode AppMode::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    AppMode m;
    o.read("id", m.id); // absent: the fresh random id
    o.read("name", m.name);
    m.kanataLayer = o.optional<QString>("kanataLayer");
    m.mouseProfile = o.optional<MouseProfileRef>("mouseProfile");
    o.read("apps", m.apps);
    return m;
}

QJsonValue AppMode::toJson() const {
    return Json::Writer()
        .set("id", id)
        .set("name", name)
        .set("kanataLayer", kanataLayer)
        .set("mouseProfile", mouseProfile)
        .set("apps", apps);
}

ModesConfig ModesConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ModesConfig c;
    o.read("enabled", c.enabled);
    c.defaultMouseProfile = o.optional<MouseProfileRef>("defaultMouseProfile");
    o.read("modes", c.modes);
    return c;
}

QJsonValue ModesConfig::toJson() const {
    return Json::Writer().set("enabled", enabled).set("defaultMouseProfile", defaultMouseProfile).set("modes", modes);
}

ModesConfig effectiveModes(const ModesConfig& modes, const MouseConfig& mouse) {
    if (mouse.enabled) return modes;
    ModesConfig out = modes;
    out.defaultMouseProfile.reset();
    for (AppMode& m : out.modes) m.mouseProfile.reset();
    return out;
}
