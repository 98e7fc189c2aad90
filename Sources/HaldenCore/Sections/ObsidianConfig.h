#pragma once

#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QString>

#include <optional>

// The "obsidian" section.
struct ObsidianConfig {
    // Where captured text goes; stored as "daily" and "quick".
    enum class QuickCaptureMode { dailyNote, quickNote };

    bool enabled = false;
    std::optional<QString> preferredVault; // none: the vault open in Obsidian
    QuickCaptureMode quickCaptureMode = QuickCaptureMode::dailyNote;

    static ObsidianConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    // Its palette filter mode and general-search source.
    static SectionPaletteEntry paletteEntry();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const ObsidianConfig&) const = default;
};

template <class Self, class F> void ObsidianConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"preferredVault"_s, self.preferredVault);
    f(u"quickCaptureMode"_s, self.quickCaptureMode);
}

template <> struct Json::EnumTraits<ObsidianConfig::QuickCaptureMode> {
    using M = ObsidianConfig::QuickCaptureMode;
    static constexpr std::string_view name = "QuickCaptureMode";
    static constexpr std::array<std::pair<M, std::string_view>, 2> cases{{
        {M::dailyNote, "daily"}, {M::quickNote, "quick"},
    }};
};

QString displayName(ObsidianConfig::QuickCaptureMode mode);
