#include "HaldenCore/Config/HaldenConfig.h"

#include <QMap>

#include <algorithm>

namespace {

// One root member: its key and where it lives in the record.
template <class Section> void readSection(const Json::Object& root, const QString& key, Section& section) {
    if (root.has(key)) section = Section::fromJson(root[key]);
}

// The root member of an older layout in which the dictation engine kept its flag and its profiles.
struct LegacyOndelConfig {
    bool enabled = false;
    QList<DictationProfile> profiles;

    static LegacyOndelConfig fromJson(const Json::Value& v) {
        const Json::Object o = v.object();
        return {o.value<bool>(QStringLiteral("enabled"), false),
                o.value<QList<DictationProfile>>(QStringLiteral("profiles"), {})};
    }
};

// The `enabled` flag of the section a root key names, when `wanted` allows it; nullptr otherwise.
template <class Config> auto enabledFlag(Config& c, const QString& key, int wanted) {
    std::conditional_t<std::is_const_v<Config>, const bool*, bool*> flag = nullptr;
    c.forEachSection([&](const HaldenConfig::SectionInfo& info, auto& section) {
        if constexpr (requires { section.enabled; })
            if (!flag && key == info.key && (wanted == 0 || info.is(HaldenConfig::SectionInfo::Trait(wanted))))
                flag = &section.enabled;
    });
    return flag;
}

// The declared modes' triggers stored in the search section, each read as its own key; then only what the
// declarations name is kept.
void readDeclaredTriggers(const Json::Object& root, SearchConfig& search) {
    const QString key = QStringLiteral("search");
    if (root.has(key)) {
        const Json::Object o = root[key].object();
        for (const SectionPaletteEntry& e : HaldenConfig::paletteEntries()) {
            QString text = e.defaultTrigger;
            o.read(e.triggerKey, text);
            search.moduleTriggers.insert(e.triggerKey, text);
        }
    }
    search.keepDeclared(HaldenConfig::paletteEntries(), HaldenConfig::searchSources());
}

} // namespace

const QStringList HaldenConfig::memberKeys = [] {
    QStringList keys;
    forEachMember([&](const SectionInfo& info, auto) { keys << info.key; });
    return keys;
}();

HaldenConfig HaldenConfig::defaultConfig() {
    static const HaldenConfig defaults;
    return defaults;
}

HaldenConfig HaldenConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    HaldenConfig c = defaultConfig();
    c.forEachSection([&](const SectionInfo& info, auto& section) { readSection(o, info.key, section); });
    readDeclaredTriggers(o, c.search);

    // "ondel" is read only while the transcription section has no "profiles" key (null counts as present).
    const QJsonValue transcription = o.raw().value(QStringLiteral("transcription"));
    const bool hasProfiles = transcription.isObject() && transcription.toObject().contains(QStringLiteral("profiles"));
    if (!hasProfiles && o.has(QStringLiteral("ondel"))) {
        const LegacyOndelConfig legacy = LegacyOndelConfig::fromJson(o[QStringLiteral("ondel")]);
        c.transcription.mergeLegacyOndelIntegration(legacy.enabled, legacy.profiles);
    }
    return c;
}

QJsonValue HaldenConfig::toJson() const {
    Json::Writer writer;
    forEachSection([&](const SectionInfo& info, const auto& section) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(section)>, SearchConfig>)
            writer.set(info.key, section.withTriggersOf(paletteEntries()));
        else writer.set(info.key, section);
    });
    return writer;
}

bool HaldenConfig::isIntegrationEnabled(const QString& integrationId) const {
    const bool* flag = enabledFlag(*this, integrationId, SectionInfo::integration);
    return flag && *flag;
}

void HaldenConfig::setIntegrationEnabled(const QString& integrationId, bool enabled) {
    if (bool* flag = enabledFlag(*this, integrationId, SectionInfo::integration)) *flag = enabled;
}

QList<IntegrationDescriptor> HaldenConfig::integrations() {
    static const QList<IntegrationDescriptor> all = [] {
        QMap<int, IntegrationDescriptor> byPosition;
        forEachMember([&](const SectionInfo& info, auto member) {
            using Section = std::remove_cvref_t<decltype(HaldenConfig().*member)>;
            if constexpr (requires { Section::descriptor(); }) byPosition.insert(info.storePosition, Section::descriptor());
        });
        return byPosition.values();
    }();
    return all;
}

const QList<SectionPaletteEntry>& HaldenConfig::paletteEntries() {
    static const QList<SectionPaletteEntry> all = [] {
        QList<SectionPaletteEntry> entries;
        forEachMember([&](const SectionInfo&, auto member) {
            using Section = std::remove_cvref_t<decltype(HaldenConfig().*member)>;
            if constexpr (requires { Section::paletteEntry(); }) entries << Section::paletteEntry();
        });
        std::ranges::stable_sort(entries, {}, &SectionPaletteEntry::modePosition);
        return entries;
    }();
    return all;
}

const QList<GeneralSearchSourceEntry>& HaldenConfig::searchSources() {
    static const QList<GeneralSearchSourceEntry> all = [] {
        QList<GeneralSearchSourceEntry> sources = builtInSearchSources();
        for (const SectionPaletteEntry& e : paletteEntries())
            if (e.source) sources << *e.source;
        std::ranges::stable_sort(sources, {}, &GeneralSearchSourceEntry::position);
        return sources;
    }();
    return all;
}

bool HaldenConfig::sectionEnabled(const QString& key) const {
    const bool* flag = enabledFlag(*this, key, SectionInfo::plain);
    return flag && *flag;
}

ConfigExportEnvelope ConfigExportEnvelope::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<HaldenConfig>(QStringLiteral("config")),
            o.required<QList<ShortcutBinding>>(QStringLiteral("shortcutOverrides"))};
}

QJsonValue ConfigExportEnvelope::toJson() const {
    return Json::Writer().set("config", config).set("shortcutOverrides", shortcutOverrides);
}
