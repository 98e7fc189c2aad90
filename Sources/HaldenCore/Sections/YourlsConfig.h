#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QString>

// The "yourls" section; the signature is in the Keychain.
struct YourlsConfig {
    // No server is built in: the settings pane asks for one.
    static QString defaultBaseURL() { return {}; }

    bool enabled = false;
    QString baseURL = defaultBaseURL();

    static YourlsConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const YourlsConfig&) const = default;
};
