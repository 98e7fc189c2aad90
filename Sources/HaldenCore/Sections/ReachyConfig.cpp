/*
 * Supplies the Reachy section's construction, JSON conversion, help and store entry, and keeps its
 * volume percentage within 0 to 100. Values enter through make() or fromJson(), and both pass the
 * percentage through clampedPercent(). toJson() writes the member as it stands and relies on that
 * earlier clamp.
 */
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

// Out-of-range input is pulled to the nearest bound instead of being rejected: -5 becomes 0, 250
// becomes 100, and 35 stays 35.
qint64 ReachyConfig::clampedPercent(qint64 percent) { return std::clamp<qint64>(percent, 0, 100); }

ReachyConfig ReachyConfig::make(bool enabled, const QString& baseURL, ReachyMusicBehavior musicBehavior,
                                qint64 duckVolumePercent) {
    return {enabled, baseURL, musicBehavior, clampedPercent(duckVolumePercent)};
}

ReachyConfig ReachyConfig::fromJson(const Json::Value& v) {
    // The keys are spelled out here and again in toJson(), so a renamed or added setting must
    // change in both, or it will not survive saving and loading.
    const Json::Object o = v.object();
    ReachyConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"baseURL"_s, c.baseURL);
    o.read(u"musicBehavior"_s, c.musicBehavior);
    // The percentage is fetched as a value, not read straight into the member, so that it can be
    // clamped before it is stored. The fallback of 20 passes through the same clamp.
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

HelpDocument ReachyConfig::help() {
    static const HelpDocument document{
        u"reachy"_s,
        u"Reachy"_s,
        u"Control a Reachy Agent on your private network from the command palette."_s,
        {
            {u"Connection"_s, u"Enter the address of the Reachy Agent on your private network."_s},
            {u"Conversation"_s,
             u"Wake the agent to start a conversation, dismiss it when you are done, pause it, or check its status "
             "from the palette."_s},
            {u"Computer audio"_s,
             u"Quorlin can lower the computer's volume while you talk to the robot and restore it afterwards."_s},
        },
    };
    return document;
}

IntegrationDescriptor ReachyConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"reachy"_s, u"Reachy"_s, IntegrationCategory::home, u"figure.wave"_s, std::nullopt, help(),
        u"Wake, dismiss, pause, and inspect a private Reachy Agent from the command palette."_s);
    return d;
}
