#include "HaldenCore/Sections/ClipboardConfig.h"

using namespace Qt::StringLiterals;

ClipboardConfig ClipboardConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ClipboardConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"historySize"_s, c.historySize);
    o.read(u"retentionDays"_s, c.retentionDays);
    o.read(u"excludedApps"_s, c.excludedApps);
    o.read(u"preserveOrderOnPaste"_s, c.preserveOrderOnPaste);
    return c;
}

QJsonValue ClipboardConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"historySize"_s, historySize)
        .set(u"retentionDays"_s, retentionDays)
        .set(u"excludedApps"_s, excludedApps)
        .set(u"preserveOrderOnPaste"_s, preserveOrderOnPaste);
}
