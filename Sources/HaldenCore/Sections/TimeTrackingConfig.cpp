#include "HaldenCore/Sections/TimeTrackingConfig.h"

using namespace Qt::StringLiterals;

TimeTrackingConfig TimeTrackingConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    TimeTrackingConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"baseURL"_s, c.baseURL); // a present empty text stays empty
    return c;
}

QJsonValue TimeTrackingConfig::toJson() const {
    return Json::Writer().set(u"enabled"_s, enabled).set(u"baseURL"_s, baseURL);
}
