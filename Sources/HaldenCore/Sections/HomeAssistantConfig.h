#pragma once

#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"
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
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    // Its palette filter mode and general-search source.
    static SectionPaletteEntry paletteEntry();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const HomeAssistantConfig&) const = default;
};

template <class Self, class F> void HomeAssistantConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"baseURL"_s, self.baseURL);
    f(u"enabledEntityIds"_s, self.enabledEntityIds);
}
