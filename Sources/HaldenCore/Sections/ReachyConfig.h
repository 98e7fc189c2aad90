#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QString>

// What happens to the computer's own audio while a conversation with the robot runs.
enum class ReachyMusicBehavior { none, lowerMacVolume };

template <> struct Json::EnumTraits<ReachyMusicBehavior> {
    static constexpr std::string_view name = "ReachyMusicBehavior";
    static constexpr std::array<std::pair<ReachyMusicBehavior, std::string_view>, 2> cases{{
        {ReachyMusicBehavior::none, "none"}, {ReachyMusicBehavior::lowerMacVolume, "lowerMacVolume"},
    }};
};

QString displayName(ReachyMusicBehavior behavior);

// The "reachy" section.
struct ReachyConfig {
    bool enabled = false;
    QString baseURL;
    ReachyMusicBehavior musicBehavior = ReachyMusicBehavior::none;
    qint64 duckVolumePercent = 20; // 0 to 100 after decoding or make(); plain assignment is not clamped

    static qint64 clampedPercent(qint64 percent);
    // Member-wise, clamping the volume.
    static ReachyConfig make(bool enabled, const QString& baseURL, ReachyMusicBehavior musicBehavior,
                             qint64 duckVolumePercent);

    static ReachyConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    bool operator==(const ReachyConfig&) const = default;
};
