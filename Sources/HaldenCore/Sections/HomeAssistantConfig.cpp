#include "HaldenCore/Sections/HomeAssistantConfig.h"

using namespace Qt::StringLiterals;

HomeAssistantConfig HomeAssistantConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    HomeAssistantConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"baseURL"_s, c.baseURL);
    c.enabledEntityIds = o.optional<QStringList>(u"enabledEntityIds"_s);
    return c;
}

QJsonValue HomeAssistantConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"baseURL"_s, baseURL)
        .set(u"enabledEntityIds"_s, enabledEntityIds);
}
