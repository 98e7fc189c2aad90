#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QString>
#include <QStringList>

#include <optional>

// The "homeAssistant" section; the access token is in the Keychain.
struct HomeAssistantConfig {
    bool enabled = false;
    QString baseURL;
    std::optional<QStringList> enabledEntityIds; // none: the integration's recommended selection

    static HomeAssistantConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const HomeAssistantConfig&) const = default;
};
