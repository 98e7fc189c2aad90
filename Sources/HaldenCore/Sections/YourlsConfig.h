#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QString>

// The "yourls" section; the signature is in the Keychain.
struct YourlsConfig {
    // No server is built in: the settings pane asks for one.
    static QString defaultBaseURL() { return {}; }

    bool enabled = false;
    QString baseURL = defaultBaseURL();

    static YourlsConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const YourlsConfig&) const = default;
};

template <class Self, class F> void YourlsConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"baseURL"_s, self.baseURL);
}
