#include "HaldenCore/Sections/ReachyConfig.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString displayName(ReachyMusicBehavior behavior) {
    switch (behavior) {
    case ReachyMusicBehavior::none: return u"None"_s;
    case ReachyMusicBehavior::lowerMacVolume: return u"Lower the volume while talking"_s;
    }
    return {};
}

qint64 ReachyConfig::clampedPercent(qint64 percent) { return std::clamp<qint64>(percent, 0, 100); }

ReachyConfig ReachyConfig::make(bool enabled, const QString& baseURL, ReachyMusicBehavior musicBehavior,
                                qint64 duckVolumePercent) {
    return {enabled, baseURL, musicBehavior, clampedPercent(duckVolumePercent)};
}

ReachyConfig ReachyConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ReachyConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"baseURL"_s, c.baseURL);
    o.read(u"musicBehavior"_s, c.musicBehavior);
    c.duckVolumePercent = clampedPercent(o.value<qint64>(u"duckVolumePercent"_s, 20));
    return c;
}

QJsonValue ReachyConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"baseURL"_s, baseURL)
        .set(u"musicBehavior"_s, musicBehavior)
        .set(u"duckVolumePercent"_s, duckVolumePercent);
}
