#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QString>

// The "hyperKey" section: whether the hyper key is on and which physical key triggers it.
struct HyperKeyConfig {
    enum class TriggerKey { capsLock, rightShift, rightOption, rightCommand, rightControl, tab };

    bool enabled = false;
    TriggerKey triggerKey = TriggerKey::capsLock;

    static HyperKeyConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const HyperKeyConfig&) const = default;
};

template <class Self, class F> void HyperKeyConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"triggerKey"_s, self.triggerKey);
}

template <> struct Json::EnumTraits<HyperKeyConfig::TriggerKey> {
    using K = HyperKeyConfig::TriggerKey;
    static constexpr std::string_view name = "TriggerKey";
    static constexpr std::array<std::pair<K, std::string_view>, 6> cases{{
        {K::capsLock, "capsLock"}, {K::rightShift, "rightShift"}, {K::rightOption, "rightOption"},
        {K::rightCommand, "rightCommand"}, {K::rightControl, "rightControl"}, {K::tab, "tab"},
    }};
};

QString displayName(HyperKeyConfig::TriggerKey key);
QString tapDescription(HyperKeyConfig::TriggerKey key); // what a tap of the key alone produces
QString systemImage(HyperKeyConfig::TriggerKey key);
quint16 keyCode(HyperKeyConfig::TriggerKey key);        // the virtual key code the event tap watches
