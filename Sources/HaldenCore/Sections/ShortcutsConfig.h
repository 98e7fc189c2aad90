#pragma once

#include "HaldenCore/Json/JsonCoding.h"

// The "shortcuts" section: running the user's Apple Shortcuts from the palette.
struct ShortcutsConfig {
    bool enabled = false;

    static ShortcutsConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const ShortcutsConfig&) const = default;
};
