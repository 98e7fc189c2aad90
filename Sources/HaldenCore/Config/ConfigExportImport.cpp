/*
 * Writes the settings to one file and reads them back. Export wraps the configuration and the
 * shortcut overrides in an envelope; import takes that envelope or a bare configuration. Import
 * decodes everything before it assigns anything, so a failed import leaves the settings as they
 * were. The new values go through the usual setters, which notify and schedule the saves.
 */
#include "HaldenCore/Config/ConfigManager.h"

#include "HaldenCore/Json/JsonCoding.h"

namespace {

ConfigStoreError decodeError(const Json::CodingError& error) { return {ConfigStoreError::Kind::decode, error.description()}; }

// Takes the sections present in `source` from `from`; the home automation, robot, link shortener and task
// sections always keep their current values.
void mergeSections(HaldenConfig& into, const HaldenConfig& from, const QJsonObject& source) {
    HaldenConfig::forEachMember([&](const HaldenConfig::SectionInfo& info, auto member) {
        if (!info.is(HaldenConfig::SectionInfo::keptOnImport) && source.contains(info.key)) into.*member = from.*member;
    });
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
    // A top-level "config" key marks an envelope. A root that is no object has no keys and is
    // tried as a bare configuration.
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
        // The raw JSON is needed here: the decoded struct has a value for every section and cannot
        // tell which ones the file named.
        const QJsonObject source = isEnvelope ? root.value(QStringLiteral("config")).toObject() : root;
        HaldenConfig merged = m_config;
        mergeSections(merged, *imported, source);
        setConfig(merged);
        if (importedOverrides) {
            QList<ShortcutBinding> overrides = m_shortcutOverrides;
            for (const ShortcutBinding& b : *importedOverrides) {
                // Overrides are matched by id: [a, b] merged with [b', c] gives [a, b', c].
                auto same = std::find_if(overrides.begin(), overrides.end(), [&](const ShortcutBinding& o) { return o.id == b.id; });
                if (same != overrides.end()) *same = b;
                else overrides.append(b);
            }
            setShortcutOverrides(overrides);
        }
    } else {
        setConfig(*imported);
        // Without merging, a bare configuration clears the current overrides; when merging it
        // leaves them alone.
        setShortcutOverrides(importedOverrides.value_or(QList<ShortcutBinding>()));
    }
    dropModifierOnlyShortcuts();
    return {};
}
