#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/HelpDocument.h"

#include <QList>
#include <QString>

#include <optional>

// A category of the integration store; the raw value is its title.
enum class IntegrationCategory { ai, developer, communication, productivity, display, home };

template <> struct Json::EnumTraits<IntegrationCategory> {
    using C = IntegrationCategory;
    static constexpr std::string_view name = "IntegrationCategory";
    static constexpr std::array<std::pair<C, std::string_view>, 6> cases{{
        {C::ai, "AI"}, {C::developer, "Developer"}, {C::communication, "Communication"},
        {C::productivity, "Productivity"}, {C::display, "Display"}, {C::home, "Home"},
    }};
};

QString icon(IntegrationCategory category);

// One optional feature the user turns on and off in the integration store. Whether it is on lives in the
// configuration section whose root key equals `id`.
struct IntegrationDescriptor {
    QString id;
    QString name;
    QString description;
    QString icon;
    IntegrationCategory category = IntegrationCategory::productivity;
    QString author;
    QString version;
    bool canDisable = true;
    std::optional<QString> externalAppName;
    std::optional<HelpDocument> helpDocument;

    // An entry by Quorlin, version 1.0, that can be switched off. Each section of an integration gives its own
    // (`descriptor()`); HaldenConfig::integrations() lists them in store order.
    static IntegrationDescriptor make(const QString& id, const QString& name, IntegrationCategory category,
                                      const QString& icon, std::optional<QString> externalAppName, HelpDocument help,
                                      const QString& description);
};
