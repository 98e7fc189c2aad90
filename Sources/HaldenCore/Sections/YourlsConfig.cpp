/*
 * Converts the "yourls" section to and from JSON through the key list in fields(), and builds its
 * help page and the store descriptor that embeds it.
 */
#include "HaldenCore/Sections/YourlsConfig.h"

using namespace Qt::StringLiterals;

// Only the switch and the base address pass through here. The signature token is not a field, so
// neither reading nor writing the section carries it.
YourlsConfig YourlsConfig::fromJson(const Json::Value& v) { return Json::readFields<YourlsConfig>(v); }

QJsonValue YourlsConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument YourlsConfig::help() {
    static const HelpDocument document{
        u"yourls"_s,
        u"YOURLS"_s,
        u"Shorten selected URLs through a self-hosted YOURLS installation."_s,
        {
            {u"Connection"_s,
             u"Enter the address of your YOURLS installation and its signature token; the token is stored in the "
             "keyring."_s},
            {u"Usage"_s, u"Select a URL in any app and shorten it from the palette; the short link is copied."_s},
        },
    };
    return document;
}

IntegrationDescriptor YourlsConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"yourls"_s, u"YOURLS"_s, IntegrationCategory::productivity, u"link"_s, std::nullopt, help(),
        u"Shorten a selected URL with your self-hosted YOURLS instance and copy the short link."_s);
    return d;
}
