#include "HaldenCore/Sections/YourlsConfig.h"

using namespace Qt::StringLiterals;

YourlsConfig YourlsConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    YourlsConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"baseURL"_s, c.baseURL); // a present empty text stays empty
    return c;
}

QJsonValue YourlsConfig::toJson() const {
    return Json::Writer().set(u"enabled"_s, enabled).set(u"baseURL"_s, baseURL);
}
