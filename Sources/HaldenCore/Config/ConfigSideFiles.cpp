#include "HaldenCore/Config/ConfigManager.h"

#include "HaldenCore/Json/JsonCoding.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Shortcut profile files ("keyboard_profiles/<UUID>.json") and AI action files ("ai_actions/<id>.json").

namespace {

using Kind = ConfigStoreError::Kind;

// Ascending by a localized, case-insensitive comparison; equal names keep their order.
template <class T> void sortByName(QList<T>& items, const std::function<QString(const T&)>& name) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return collator.compare(name(a), name(b)) < 0; });
}

QStringList jsonEntries(const QString& folder) {
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        if (entry.suffix() == QStringLiteral("json")) names.append(entry.fileName());
    return names;
}

// A name that stays one entry of its folder.
bool isSinglePathComponent(const QString& id) {
    return !id.isEmpty() && id != QStringLiteral(".") && id != QStringLiteral("..") && !id.contains(QLatin1Char('/'));
}

} // namespace

// --- shortcut profiles ----------------------------------------------------------------------------

Result<void, ConfigStoreError> ConfigManager::exportKeyboardProfile(const QString& file) {
    return writeConfigStoreFile(file, KeyboardShortcutProfile::current(m_config, m_shortcutOverrides).toJson());
}

Result<KeyboardShortcutProfile, ConfigStoreError> ConfigManager::loadKeyboardProfile(const QString& file) {
    const auto bytes = readConfigStoreFile(file);
    if (!bytes) return failure(bytes.error());
    const auto profile = Json::decode<KeyboardShortcutProfile>(*bytes);
    if (!profile) return failure(ConfigStoreError{Kind::decode, profile.error().description()});
    if (const auto valid = profile->validate(); !valid) return failure(ConfigStoreError(valid.error()));
    return *profile;
}

Result<void, ConfigStoreError> ConfigManager::addKeyboardProfile(const QString& file) {
    const auto profile = loadKeyboardProfile(file);
    if (!profile) return failure(profile.error());
    const QString folder = keyboardProfilesDirectory();
    if (!QDir().mkpath(folder))
        return failure(ConfigStoreError{Kind::folder, QStringLiteral("Could not create %1.").arg(folder)});
    return writeConfigStoreFile(folder + QLatin1Char('/') + Json::newUuidText() + QStringLiteral(".json"), profile->toJson());
}

QList<StoredKeyboardShortcutProfile> ConfigManager::savedKeyboardProfiles() {
    const QString folder = keyboardProfilesDirectory();
    QList<StoredKeyboardShortcutProfile> stored;
    for (const QString& name : jsonEntries(folder)) {
        const auto uuid = Json::parseUuid(QFileInfo(name).completeBaseName());
        if (!uuid) continue;
        const auto profile = loadKeyboardProfile(folder + QLatin1Char('/') + name);
        if (!profile) continue;
        stored.append({Json::uuidText(*uuid), *profile});
    }
    sortByName<StoredKeyboardShortcutProfile>(stored, [](const StoredKeyboardShortcutProfile& s) { return s.profile.name; });
    return stored;
}

// The file may be named with the UUID in either case; every file named by this UUID goes.
Result<void, ConfigStoreError> ConfigManager::removeKeyboardProfile(const QString& id) {
    const auto uuid = Json::parseUuid(id);
    if (!uuid) return {};
    const QString folder = keyboardProfilesDirectory();
    QStringList matches;
    for (const QString& name : jsonEntries(folder))
        if (Json::parseUuid(QFileInfo(name).completeBaseName()) == uuid) matches.append(name);
    if (matches.isEmpty())
        return failure(ConfigStoreError{Kind::remove, QStringLiteral("The shortcut profile %1 does not exist.").arg(Json::uuidText(*uuid))});
    for (const QString& name : matches) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.remove()) return failure(ConfigStoreError{Kind::remove, file.errorString()});
    }
    return {};
}

Result<void, ConfigStoreError> ConfigManager::applyKeyboardProfile(const KeyboardShortcutProfile& profile) {
    if (const auto valid = profile.validate(); !valid) return failure(ConfigStoreError(valid.error()));
    updateConfig([&](HaldenConfig& c) {
        c.general.paletteShortcutKeyCode = profile.palette.keyCode;
        c.general.paletteShortcutModifiers = ModifierSet(profile.palette.modifiers);
        c.general.settingsShortcutKeyCode = profile.settings.keyCode;
        c.general.settingsShortcutModifiers = ModifierSet(profile.settings.modifiers);
        c.hyperKey = profile.hyperKey;
    });
    setShortcutOverrides(profile.overrides);
    return {};
}

// --- AI action files ------------------------------------------------------------------------------

Result<void, ConfigStoreError> ConfigManager::saveCustomAIAction(const CustomAIAction& action) {
    ensureDirectoriesExist();
    if (!isSinglePathComponent(action.id))
        return failure(ConfigStoreError{Kind::invalidName, QStringLiteral("\"%1\" cannot name an AI action file.").arg(action.id)});
    return writeConfigStoreFile(m_aiActionsDirectory + QLatin1Char('/') + action.id + QStringLiteral(".json"), action.toJson());
}

QList<CustomAIAction> ConfigManager::loadCustomAIActions() {
    ensureDirectoriesExist();
    QList<CustomAIAction> actions;
    for (const QString& name : jsonEntries(m_aiActionsDirectory)) {
        const auto bytes = readConfigStoreFile(m_aiActionsDirectory + QLatin1Char('/') + name);
        if (!bytes) continue;
        if (auto action = Json::decode<CustomAIAction>(*bytes)) actions.append(*action);
    }
    sortByName<CustomAIAction>(actions, [](const CustomAIAction& a) { return a.displayName; });
    return actions;
}

// Exactly the action's own file: ids differing only in case name different actions.
void ConfigManager::deleteCustomAIAction(const QString& id) {
    if (!isSinglePathComponent(id)) return;
    QFile::remove(m_aiActionsDirectory + QLatin1Char('/') + id + QStringLiteral(".json"));
}
