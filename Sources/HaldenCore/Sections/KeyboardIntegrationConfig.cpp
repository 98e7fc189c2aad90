#include "HaldenCore/Sections/KeyboardIntegrationConfig.h"

using namespace Qt::StringLiterals;

KeyboardIntegrationConfig KeyboardIntegrationConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    KeyboardIntegrationConfig c;
    o.read(u"enabled"_s, c.enabled);
    return c;
}

QJsonValue KeyboardIntegrationConfig::toJson() const { return Json::Writer().set(u"enabled"_s, enabled); }
