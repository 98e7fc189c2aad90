#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QString>

// The "timeTracking" section.
struct TimeTrackingConfig {
    // No dashboard is built in: the settings pane asks for one.
    static QString defaultBaseURL() { return {}; }

    bool enabled = false;
    QString baseURL = defaultBaseURL();

    static TimeTrackingConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const TimeTrackingConfig&) const = default;
};
