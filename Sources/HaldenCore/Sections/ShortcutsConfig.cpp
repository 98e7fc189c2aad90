#include "HaldenCore/Sections/ShortcutsConfig.h"

using namespace Qt::StringLiterals;

ShortcutsConfig ShortcutsConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ShortcutsConfig c;
    o.read(u"enabled"_s, c.enabled);
    return c;
}

QJsonValue ShortcutsConfig::toJson() const { return Json::Writer().set(u"enabled"_s, enabled); }
