#pragma once

#include "HaldenCore/Json/JsonCoding.h"

// The "windowManagement" section.
struct WindowManagementConfig {
    bool enabled = true;
    bool snapAnimations = true;
    bool snapOverlay = true;
    bool requireLeftModifier = false; // stored and written back; nothing acts on it
    bool smartOpen = false;

    static WindowManagementConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const WindowManagementConfig&) const = default;
};

template <class Self, class F> void WindowManagementConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"snapAnimations"_s, self.snapAnimations);
    f(u"snapOverlay"_s, self.snapOverlay);
    f(u"requireLeftModifier"_s, self.requireLeftModifier);
    f(u"smartOpen"_s, self.smartOpen);
}
