#pragma once

#include "HaldenCore/Json/JsonCoding.h"

// The "keyboard" section: one flag for both the kanata and the Espanso supervisors.
struct KeyboardIntegrationConfig {
    bool enabled = false;

    static KeyboardIntegrationConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const KeyboardIntegrationConfig&) const = default;
};
