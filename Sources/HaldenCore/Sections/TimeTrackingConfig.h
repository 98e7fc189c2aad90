#pragma once

#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QString>

// The "timeTracking" section.
struct TimeTrackingConfig {
    // No dashboard is built in: the settings pane asks for one.
    static QString defaultBaseURL() { return {}; }

    bool enabled = false;
    QString baseURL = defaultBaseURL();

    static TimeTrackingConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    // Its palette filter mode.
    static SectionPaletteEntry paletteEntry();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const TimeTrackingConfig&) const = default;
};

template <class Self, class F> void TimeTrackingConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"baseURL"_s, self.baseURL);
}
