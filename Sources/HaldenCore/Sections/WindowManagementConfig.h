#pragma once

#include "HaldenCore/Json/JsonCoding.h"

// The "windowManagement" section.
struct WindowManagementConfig {
    bool enabled = true;
    bool snapAnimations = true;
    bool snapOverlay = true;
    bool requireLeftModifier = false; // stored and written back; nothing acts on it
    bool smartOpen = false;

    static WindowManagementConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const WindowManagementConfig&) const = default;
};
