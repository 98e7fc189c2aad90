#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

// The "keyboard" section: one flag for both the kanata and the Espanso supervisors.
struct KeyboardIntegrationConfig {
    bool enabled = false;

    static KeyboardIntegrationConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const KeyboardIntegrationConfig&) const = default;
};

template <class Self, class F> void KeyboardIntegrationConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
}
