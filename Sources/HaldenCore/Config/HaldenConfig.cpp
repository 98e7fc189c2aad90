#include "HaldenCore/Config/HaldenConfig.h"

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

// The sections that an integration id switches on and off, in catalogue order.
template <class Config> auto integrationFlag(Config& c, const QString& id) -> decltype(&c.keyboard.enabled) {
    const std::pair<const char*, decltype(&c.keyboard.enabled)> table[] = {
        {"keyboard", &c.keyboard.enabled},       {"mouse", &c.mouse.enabled},
        {"modes", &c.modes.enabled},             {"aiProcessing", &c.aiProcessing.enabled},
        {"github", &c.github.enabled},           {"whatsapp", &c.whatsapp.enabled},
        {"obsidian", &c.obsidian.enabled},       {"betterDisplay", &c.betterDisplay.enabled},
        {"homeAssistant", &c.homeAssistant.enabled}, {"reachy", &c.reachy.enabled},
        {"yourls", &c.yourls.enabled},           {"timeTracking", &c.timeTracking.enabled},
        {"shortcuts", &c.shortcuts.enabled},     {"tasks", &c.tasks.enabled},
        {"routine", &c.routine.enabled},         {"textCleanup", &c.textCleanup.enabled},
        {"typingSimulator", &c.typingSimulator.enabled},
    };
    for (const auto& [key, flag] : table)
        if (id == QLatin1String(key)) return flag;
    return nullptr;
}

} // namespace

const QStringList HaldenConfig::memberKeys = {
    QStringLiteral("general"),       QStringLiteral("windowManagement"), QStringLiteral("clipboard"),
    QStringLiteral("aiProcessing"),  QStringLiteral("applicationLauncher"), QStringLiteral("finder"),
    QStringLiteral("webSearch"),     QStringLiteral("search"),           QStringLiteral("github"),
    QStringLiteral("whatsapp"),      QStringLiteral("obsidian"),         QStringLiteral("calculator"),
    QStringLiteral("hyperKey"),      QStringLiteral("betterDisplay"),    QStringLiteral("transcription"),
    QStringLiteral("homeAssistant"), QStringLiteral("reachy"),           QStringLiteral("yourls"),
    QStringLiteral("timeTracking"),  QStringLiteral("shortcuts"),        QStringLiteral("tasks"),
    QStringLiteral("keyboard"),      QStringLiteral("textCleanup"),      QStringLiteral("typingSimulator"),
    QStringLiteral("routine"),       QStringLiteral("modes"),            QStringLiteral("mouse"),
    QStringLiteral("feedback"),
};

HaldenConfig HaldenConfig::defaultConfig() {
    static const HaldenConfig defaults;
    return defaults;
}

HaldenConfig HaldenConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    HaldenConfig c = defaultConfig();
    readSection(o, QStringLiteral("general"), c.general);
    readSection(o, QStringLiteral("windowManagement"), c.windowManagement);
    readSection(o, QStringLiteral("clipboard"), c.clipboard);
    readSection(o, QStringLiteral("aiProcessing"), c.aiProcessing);
    readSection(o, QStringLiteral("applicationLauncher"), c.applicationLauncher);
    readSection(o, QStringLiteral("finder"), c.finder);
    readSection(o, QStringLiteral("webSearch"), c.webSearch);
    readSection(o, QStringLiteral("search"), c.search);
    readSection(o, QStringLiteral("github"), c.github);
    readSection(o, QStringLiteral("whatsapp"), c.whatsapp);
    readSection(o, QStringLiteral("obsidian"), c.obsidian);
    readSection(o, QStringLiteral("calculator"), c.calculator);
    readSection(o, QStringLiteral("hyperKey"), c.hyperKey);
    readSection(o, QStringLiteral("betterDisplay"), c.betterDisplay);
    readSection(o, QStringLiteral("transcription"), c.transcription);
    readSection(o, QStringLiteral("homeAssistant"), c.homeAssistant);
    readSection(o, QStringLiteral("reachy"), c.reachy);
    readSection(o, QStringLiteral("yourls"), c.yourls);
    readSection(o, QStringLiteral("timeTracking"), c.timeTracking);
    readSection(o, QStringLiteral("shortcuts"), c.shortcuts);
    readSection(o, QStringLiteral("tasks"), c.tasks);
    readSection(o, QStringLiteral("keyboard"), c.keyboard);
    readSection(o, QStringLiteral("textCleanup"), c.textCleanup);
    readSection(o, QStringLiteral("typingSimulator"), c.typingSimulator);
    readSection(o, QStringLiteral("routine"), c.routine);
    readSection(o, QStringLiteral("modes"), c.modes);
    readSection(o, QStringLiteral("mouse"), c.mouse);
    readSection(o, QStringLiteral("feedback"), c.feedback);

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
    return Json::Writer()
        .set("general", general)
        .set("windowManagement", windowManagement)
        .set("clipboard", clipboard)
        .set("aiProcessing", aiProcessing)
        .set("applicationLauncher", applicationLauncher)
        .set("finder", finder)
        .set("webSearch", webSearch)
        .set("search", search)
        .set("github", github)
        .set("whatsapp", whatsapp)
        .set("obsidian", obsidian)
        .set("calculator", calculator)
        .set("hyperKey", hyperKey)
        .set("betterDisplay", betterDisplay)
        .set("transcription", transcription)
        .set("homeAssistant", homeAssistant)
        .set("reachy", reachy)
        .set("yourls", yourls)
        .set("timeTracking", timeTracking)
        .set("shortcuts", shortcuts)
        .set("tasks", tasks)
        .set("keyboard", keyboard)
        .set("textCleanup", textCleanup)
        .set("typingSimulator", typingSimulator)
        .set("routine", routine)
        .set("modes", modes)
        .set("mouse", mouse)
        .set("feedback", feedback);
}

bool HaldenConfig::isIntegrationEnabled(const QString& integrationId) const {
    const bool* flag = integrationFlag(*this, integrationId);
    return flag && *flag;
}

void HaldenConfig::setIntegrationEnabled(const QString& integrationId, bool enabled) {
    if (bool* flag = integrationFlag(*this, integrationId)) *flag = enabled;
}

ModesConfig HaldenConfig::effectiveModes() const { return ::effectiveModes(modes, mouse); }

ConfigExportEnvelope ConfigExportEnvelope::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<HaldenConfig>(QStringLiteral("config")),
            o.required<QList<ShortcutBinding>>(QStringLiteral("shortcutOverrides"))};
}

QJsonValue ConfigExportEnvelope::toJson() const {
    return Json::Writer().set("config", config).set("shortcutOverrides", shortcutOverrides);
}
