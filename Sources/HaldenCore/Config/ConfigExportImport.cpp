#include "HaldenCore/Config/ConfigManager.h"

#include "HaldenCore/Json/JsonCoding.h"

namespace {

ConfigStoreError decodeError(const Json::CodingError& error) { return {ConfigStoreError::Kind::decode, error.description()}; }

// The sections that merging may take from an imported file, in this order. The home automation, robot,
// link shortener and task sections always keep their current values.
template <class Section> auto take(Section HaldenConfig::*member) {
    return [member](HaldenConfig& into, const HaldenConfig& from) { into.*member = from.*member; };
}

const QList<std::pair<QString, std::function<void(HaldenConfig&, const HaldenConfig&)>>>& mergeSections() {
    static const QList<std::pair<QString, std::function<void(HaldenConfig&, const HaldenConfig&)>>> sections = {
        {QStringLiteral("general"), take(&HaldenConfig::general)},
        {QStringLiteral("windowManagement"), take(&HaldenConfig::windowManagement)},
        {QStringLiteral("clipboard"), take(&HaldenConfig::clipboard)},
        {QStringLiteral("aiProcessing"), take(&HaldenConfig::aiProcessing)},
        {QStringLiteral("applicationLauncher"), take(&HaldenConfig::applicationLauncher)},
        {QStringLiteral("finder"), take(&HaldenConfig::finder)},
        {QStringLiteral("webSearch"), take(&HaldenConfig::webSearch)},
        {QStringLiteral("search"), take(&HaldenConfig::search)},
        {QStringLiteral("github"), take(&HaldenConfig::github)},
        {QStringLiteral("whatsapp"), take(&HaldenConfig::whatsapp)},
        {QStringLiteral("obsidian"), take(&HaldenConfig::obsidian)},
        {QStringLiteral("calculator"), take(&HaldenConfig::calculator)},
        {QStringLiteral("hyperKey"), take(&HaldenConfig::hyperKey)},
        {QStringLiteral("betterDisplay"), take(&HaldenConfig::betterDisplay)},
        {QStringLiteral("transcription"), take(&HaldenConfig::transcription)},
        {QStringLiteral("keyboard"), take(&HaldenConfig::keyboard)},
        {QStringLiteral("textCleanup"), take(&HaldenConfig::textCleanup)},
        {QStringLiteral("typingSimulator"), take(&HaldenConfig::typingSimulator)},
        {QStringLiteral("shortcuts"), take(&HaldenConfig::shortcuts)},
        {QStringLiteral("timeTracking"), take(&HaldenConfig::timeTracking)},
        {QStringLiteral("routine"), take(&HaldenConfig::routine)},
        {QStringLiteral("modes"), take(&HaldenConfig::modes)},
        {QStringLiteral("mouse"), take(&HaldenConfig::mouse)},
        {QStringLiteral("feedback"), take(&HaldenConfig::feedback)},
    };
    return sections;
}

} // namespace

Result<void, ConfigStoreError> ConfigManager::exportConfig(const QString& file) {
    return writeConfigStoreFile(file, ConfigExportEnvelope{m_config, m_shortcutOverrides}.toJson());
}

Result<void, ConfigStoreError> ConfigManager::importConfig(const QString& file, bool merge) {
    const auto bytes = readConfigStoreFile(file);
    if (!bytes) return failure(bytes.error());
    const auto parsed = Json::parse(*bytes);
    if (!parsed) return failure(decodeError(parsed.error()));
    const QJsonObject root = parsed->toObject(); // empty unless an object
    const bool isEnvelope = root.contains(QStringLiteral("config"));

    std::optional<HaldenConfig> imported;
    std::optional<QList<ShortcutBinding>> importedOverrides;
    if (isEnvelope) {
        const auto envelope = Json::decodeValue<ConfigExportEnvelope>(*parsed);
        if (!envelope) return failure(decodeError(envelope.error()));
        imported = envelope->config;
        importedOverrides = withoutRetired(envelope->shortcutOverrides);
    } else {
        const auto config = Json::decodeValue<HaldenConfig>(*parsed);
        if (!config) return failure(decodeError(config.error()));
        imported = *config;
    }
    // Nothing fails from here on.

    if (merge) {
        const QJsonObject source = isEnvelope ? root.value(QStringLiteral("config")).toObject() : root;
        HaldenConfig merged = m_config;
        for (const auto& [key, takeSection] : mergeSections())
            if (source.contains(key)) takeSection(merged, *imported);
        setConfig(merged);
        if (importedOverrides) {
            QList<ShortcutBinding> overrides = m_shortcutOverrides;
            for (const ShortcutBinding& b : *importedOverrides) {
                auto same = std::find_if(overrides.begin(), overrides.end(), [&](const ShortcutBinding& o) { return o.id == b.id; });
                if (same != overrides.end()) *same = b;
                else overrides.append(b);
            }
            setShortcutOverrides(overrides);
        }
    } else {
        setConfig(*imported);
        setShortcutOverrides(importedOverrides.value_or(QList<ShortcutBinding>()));
    }
    dropModifierOnlyShortcuts();
    return {};
}
