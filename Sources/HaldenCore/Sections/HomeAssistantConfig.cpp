#include "HaldenCore/Sections/HomeAssistantConfig.h"

using namespace Qt::StringLiterals;

HomeAssistantConfig HomeAssistantConfig::fromJson(const Json::Value& v) { return Json::readFields<HomeAssistantConfig>(v); }

QJsonValue HomeAssistantConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument HomeAssistantConfig::help() {
    static const HelpDocument document{
        u"homeAssistant"_s,
        u"Home Assistant"_s,
        u"Control selected Home Assistant entities from the command palette."_s,
        {
            {u"Connection"_s,
             u"Enter the address of your Home Assistant server and a long-lived access token; the token is stored in "
             "the keyring."_s},
            {u"Entities"_s,
             u"Choose which lights, switches, scenes and helpers appear in the palette, or keep the recommended "
             "selection."_s},
            {u"Palette"_s, u"Type an entity's name to toggle it, activate a scene or switch a helper mode."_s},
        },
    };
    return document;
}

IntegrationDescriptor HomeAssistantConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"homeAssistant"_s, u"Home Assistant"_s, IntegrationCategory::home, u"house.fill"_s, std::nullopt, help(),
        u"Toggle lights and switches, activate scenes, and flip helper modes on your Home Assistant instance \u2014 "
        "straight from the command palette."_s);
    return d;
}

SectionPaletteEntry HomeAssistantConfig::paletteEntry() {
    SectionPaletteEntry e{QStringLiteral("homeAssistant"), QStringLiteral("Home Assistant"), QStringLiteral("Search lights, switches & scenes…"),
                          QStringLiteral("house.fill"), QStringLiteral("homeAssistantTrigger"), QStringLiteral("ha "), 11, std::nullopt};
    e.source = GeneralSearchSourceEntry{GeneralSearchSource(e.modeKey), QStringLiteral("Home Assistant"), QStringLiteral("house"),
                                        QStringLiteral("Still available in its own filter mode."), e.modeKey,
                                        QStringLiteral("homeAssistant"), 11};
    return e;
}
