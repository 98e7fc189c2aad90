#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One entity state as Home Assistant's state list returns it.
struct HAStateResponse {
    struct HAAttributes {
        std::optional<QString> friendlyName;
        std::optional<qint64> brightness;
        std::optional<QStringList> options;
        std::optional<QString> deviceClass;
        std::optional<QStringList> memberEntityIds; // "entity_id": the members of a group
        static HAAttributes fromJson(const Json::Value& v);
    };

    QString entityId;
    QString state;
    HAAttributes attributes;

    static HAStateResponse fromJson(const Json::Value& v);
    // The whole list; one element that does not decode fails it.
    static Result<QList<HAStateResponse>, Json::CodingError> decodeList(const QByteArray& bytes);
};

// The sixteen entity domains the palette offers, with their presentation.
enum class HADomain {
    light, switch_, input_boolean, input_select, fan, cover, humidifier, siren, valve, media_player, remote, scene,
    script, button, input_button, lock
};

namespace HADomains {
std::optional<HADomain> fromRawValue(const QString& text);
QString rawValue(HADomain domain);
QString displayName(HADomain domain);
QString icon(HADomain domain, const QString& state);
QString actionSubtitle(HADomain domain); // empty for the toggle domains and input_select
QString itemVerb(HADomain domain);       // toggle, selectOption, activate, run, press or lockToggle
} // namespace HADomains

// One supported entity, for the settings pane.
struct HAEntityInfo {
    QString entityId;
    QString displayName;
    QString domainDisplayName;
    QString state;
    bool isAvailable = true;
    bool isRecommended = false;
    int actionCount = 1;
    QString iconSystemName;
    bool operator==(const HAEntityInfo&) const = default;
};

struct HomeAssistantCatalog {
    QList<CommandItem> items;             // sorted by title
    QHash<QString, QString> friendlyNames; // entity id -> display name, every entity with a domain
    QHash<QString, QString> entityStates;  // entity id -> state
    QHash<QString, int> domainCounts;
    QList<HAEntityInfo> entities;          // supported domains, recommended first, then by name
};

// One Home Assistant service call.
struct HAServiceCall {
    QString domain;
    QString service;
    QString entityId;
    QMap<QString, QString> additionalData;
    QString successLabel;
    bool operator==(const HAServiceCall&) const = default;
};

namespace HomeAssistantCatalogBuilder {
// Absent `enabledEntityIds` offers the recommended entities; a present list exactly the listed ones.
HomeAssistantCatalog build(const QList<HAStateResponse>& states, const std::optional<QStringList>& enabledEntityIds);
// "time_period_night" -> "Time Period Night".
QString displayName(const QString& underscored);
} // namespace HomeAssistantCatalogBuilder

namespace HomeAssistantActionResolver {
std::optional<QString> entityId(const QString& actionId);
std::optional<HAServiceCall> resolve(const QString& shortcutId, const QString& name, const std::optional<QString>& state);
} // namespace HomeAssistantActionResolver
