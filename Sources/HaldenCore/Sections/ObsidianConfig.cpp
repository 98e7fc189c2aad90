#include "HaldenCore/Sections/ObsidianConfig.h"

using namespace Qt::StringLiterals;

QString displayName(ObsidianConfig::QuickCaptureMode mode) {
    switch (mode) {
    case ObsidianConfig::QuickCaptureMode::dailyNote: return u"Daily Note"_s;
    case ObsidianConfig::QuickCaptureMode::quickNote: return u"Quick Note"_s;
    }
    return {};
}

ObsidianConfig ObsidianConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ObsidianConfig c;
    o.read(u"enabled"_s, c.enabled);
    c.preferredVault = o.optional<QString>(u"preferredVault"_s);
    o.read(u"quickCaptureMode"_s, c.quickCaptureMode);
    return c;
}

QJsonValue ObsidianConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"preferredVault"_s, preferredVault)
        .set(u"quickCaptureMode"_s, quickCaptureMode);
}
