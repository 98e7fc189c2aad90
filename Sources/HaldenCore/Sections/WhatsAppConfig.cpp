#include "HaldenCore/Sections/WhatsAppConfig.h"

using namespace Qt::StringLiterals;

WhatsAppContact WhatsAppContact::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(u"id"_s), o.required<QString>(u"name"_s), o.required<QString>(u"phone"_s)};
}

QJsonValue WhatsAppContact::toJson() const {
    return Json::Writer().set(u"id"_s, id).set(u"name"_s, name).set(u"phone"_s, phone);
}

WhatsAppConfig WhatsAppConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    WhatsAppConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"contacts"_s, c.contacts);
    return c;
}

QJsonValue WhatsAppConfig::toJson() const {
    return Json::Writer().set(u"enabled"_s, enabled).set(u"contacts"_s, contacts);
}
