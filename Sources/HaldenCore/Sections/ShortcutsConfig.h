#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

// The "shortcuts" section: running the user's Apple Shortcuts from the palette.
struct ShortcutsConfig {
    bool enabled = false;

    static ShortcutsConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const ShortcutsConfig&) const = default;
};

template <class Self, class F> void ShortcutsConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
}
