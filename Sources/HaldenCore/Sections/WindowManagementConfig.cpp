#include "HaldenCore/Sections/WindowManagementConfig.h"

using namespace Qt::StringLiterals;

WindowManagementConfig WindowManagementConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    WindowManagementConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"snapAnimations"_s, c.snapAnimations);
    o.read(u"snapOverlay"_s, c.snapOverlay);
    o.read(u"requireLeftModifier"_s, c.requireLeftModifier);
    o.read(u"smartOpen"_s, c.smartOpen);
    return c;
}

QJsonValue WindowManagementConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"snapAnimations"_s, snapAnimations)
        .set(u"snapOverlay"_s, snapOverlay)
        .set(u"requireLeftModifier"_s, requireLeftModifier)
        .set(u"smartOpen"_s, smartOpen);
}
