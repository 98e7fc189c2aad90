#include "HaldenCore/Sections/WhatsAppConfig.h"

using namespace Qt::StringLiterals;

WhatsAppContact WhatsAppContact::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(u"id"_s), o.required<QString>(u"name"_s), o.required<QString>(u"phone"_s)};
}

QJsonValue WhatsAppContact::toJson() const {
    return Json::Writer().set(u"id"_s, id).set(u"name"_s, name).set(u"phone"_s, phone);
}

WhatsAppConfig WhatsAppConfig::fromJson(const Json::Value& v) { return Json::readFields<WhatsAppConfig>(v); }

QJsonValue WhatsAppConfig::toJson() const { return Json::writeFields(*this); }
