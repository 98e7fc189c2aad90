#include "HaldenCore/Config/ConfigManager.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcConfigManager, "com.quorlin.HaldenCore.ConfigManager")

const QSet<QString> ConfigManager::removedShortcutIds = {QStringLiteral("voiceTranscription.recordLiveTyping")};

namespace {

void logKeptFile(const QString& label) {
    qCCritical(lcConfigManager, "Failed to save %s: the file on disk could not be read and is kept", qUtf8Printable(label));
}

// False (logged) when the file could not be written.
bool writeLogged(const QString& path, const QString& label, const QByteArray& bytes) {
    if (auto written = Json::writeFileAtomically(path, bytes); !written) {
        qCCritical(lcConfigManager, "Failed to save %s: %s", qUtf8Printable(label), qUtf8Printable(written.error().description()));
        return false;
    }
    return true;
}

} // namespace

QList<ShortcutBinding> ConfigManager::withoutRetired(QList<ShortcutBinding> overrides) {
    overrides.removeIf([](const ShortcutBinding& b) { return removedShortcutIds.contains(b.id); });
    return overrides;
}

ConfigManager& ConfigManager::shared() {
    // Set before loading, so a use from inside the load finds this manager instead of making another.
    static ConfigManager* instance = nullptr;
    if (!instance) {
        instance = new ConfigManager(AppPaths::applicationFolder(), DeferLoad{});
        instance->load();
    }
    return *instance;
}

ConfigManager::ConfigManager(const QString& baseDirectory, QObject* parent)
    : ConfigManager(baseDirectory, DeferLoad{}, parent) {
    load();
}

ConfigManager::ConfigManager(const QString& baseDirectory, DeferLoad, QObject* parent)
    : QObject(parent), m_baseDirectory(QDir::cleanPath(baseDirectory)),
      m_configFile(m_baseDirectory + QStringLiteral("/config.json")),
      m_shortcutsFile(m_baseDirectory + QStringLiteral("/shortcuts.json")),
      m_aiActionsDirectory(m_baseDirectory + QStringLiteral("/ai_actions")) {
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
    for (StoredFile* file : {&m_configStore, &m_shortcutsStore}) {
        file->timer.setSingleShot(true);
        file->timer.setInterval(saveDelayMs);
        connect(&file->timer, &QTimer::timeout, this, [this, file] { dispatchWrite(*file); });
    }
    m_configStore.path = m_configFile;
    m_configStore.label = QStringLiteral("config.json");
    m_shortcutsStore.path = m_shortcutsFile;
    m_shortcutsStore.label = QStringLiteral("shortcuts.json");
}

ConfigManager::~ConfigManager() { m_writer.waitForDone(); }

QString ConfigManager::keyboardProfilesDirectory() const { return m_baseDirectory + QStringLiteral("/keyboard_profiles"); }

void ConfigManager::ensureDirectoriesExist() {
    QDir().mkpath(m_baseDirectory);
    QDir().mkpath(m_aiActionsDirectory);
}

// --- reading --------------------------------------------------------------------------------------

Result<HaldenConfig, ConfigStoreError> ConfigManager::readConfiguration(const QString& baseDirectory) {
    const QString path = QDir::cleanPath(baseDirectory) + QStringLiteral("/config.json");
    if (!QFile::exists(path)) return HaldenConfig::defaultConfig();
    const auto bytes = readConfigStoreFile(path);
    if (!bytes) return failure(bytes.error());
    auto decoded = Json::decode<HaldenConfig>(*bytes);
    if (!decoded) return failure(ConfigStoreError{ConfigStoreError::Kind::decode, decoded.error().description()});
    return *decoded;
}

template <class T> ConfigManager::ReadOutcome ConfigManager::readFile(StoredFile& file, T& value) {
    if (!QFile::exists(file.path)) {
        file.writeBlocked = false;
        return ReadOutcome::missing;
    }
    const auto bytes = readConfigStoreFile(file.path);
    if (!bytes) {
        blockWrites(file, bytes.error().message, true);
        return ReadOutcome::unreadable;
    }
    auto decoded = Json::decode<T>(*bytes);
    if (!decoded) {
        backupCorruptFile(file, decoded.error().description());
        return ReadOutcome::corrupt;
    }
    file.writeBlocked = false;
    value = std::move(*decoded);
    return ReadOutcome::decoded;
}

void ConfigManager::blockWrites(StoredFile& file, const QString& reason, bool tellUser) {
    file.writeBlocked = true;
    qCCritical(lcConfigManager, "%s cannot be read, keeping it and not saving over it: %s", qUtf8Printable(file.label),
               qUtf8Printable(reason));
    if (tellUser && !file.userTold) {
        file.userTold = true;
        HaldenHUD::shared().showError(
            QStringLiteral("Quorlin could not read %1. Settings changes are not saved until it can be read.").arg(file.label));
    }
}

void ConfigManager::backupCorruptFile(StoredFile& file, const QString& decodeError) {
    qCCritical(lcConfigManager, "%s failed to decode, resetting to defaults: %s", qUtf8Printable(file.label),
               qUtf8Printable(decodeError));
    const QString target = file.path + QStringLiteral(".corrupt-%1").arg(QDateTime::currentSecsSinceEpoch());
    QFile corrupt(file.path);
    if (corrupt.rename(target)) {
        file.writeBlocked = false;
        qCCritical(lcConfigManager, "Backed up corrupt %s to %s", qUtf8Printable(file.label),
                   qUtf8Printable(QFileInfo(target).fileName()));
        return;
    }
    qCCritical(lcConfigManager, "Failed to back up corrupt %s: %s", qUtf8Printable(file.label),
               qUtf8Printable(corrupt.errorString()));
    // The only copy of the user's settings stays where it is.
    file.writeBlocked = true;
}

// An atomic write links its finished temporary file as "<name>.XXXXXX" (six random letters of both cases) and
// renames it over the target; a process killed between the two leaves that name behind. Load removes them.
void ConfigManager::removeStaleTemporaryFiles() {
    static const QRegularExpression temporaryName(QStringLiteral("^(config|shortcuts)\\.json\\.[A-Za-z]{6}$"));
    static const QRegularExpression upper(QStringLiteral("[A-Z]")), lower(QStringLiteral("[a-z]"));
    const QFileInfoList entries = QDir(m_baseDirectory).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString suffix = name.right(6);
        if (temporaryName.match(name).hasMatch() && suffix.contains(upper) && suffix.contains(lower))
            QFile::remove(entry.filePath());
    }
}

void ConfigManager::load() {
    ensureDirectoriesExist();
    removeStaleTemporaryFiles();
    m_isLoading = true;

    HaldenConfig config = HaldenConfig::defaultConfig();
    readFile(m_configStore, config);
    assignConfig(config);

    QList<ShortcutBinding> overrides; // stays empty unless the file decodes
    readFile(m_shortcutsStore, overrides);
    assignShortcutOverrides(withoutRetired(overrides));

    m_isLoading = false;

    migrateWebsiteBindings();
    migrateTerminalCommandsOutputMode();
    migrateExplainInput();
    dropModifierOnlyShortcuts();
}

// --- publishing -----------------------------------------------------------------------------------

void ConfigManager::setConfig(const HaldenConfig& config) { assignConfig(config); }

void ConfigManager::updateConfig(const std::function<void(HaldenConfig&)>& change) {
    HaldenConfig copy = m_config;
    change(copy);
    assignConfig(copy);
}

void ConfigManager::setShortcutOverrides(const QList<ShortcutBinding>& overrides) { assignShortcutOverrides(overrides); }

void ConfigManager::updateShortcutOverrides(const std::function<void(QList<ShortcutBinding>&)>& change) {
    QList<ShortcutBinding> copy = m_shortcutOverrides;
    change(copy);
    assignShortcutOverrides(copy);
}

void ConfigManager::assignConfig(const HaldenConfig& config) {
    Q_EMIT configWillChange();
    m_config = config;
    if (!m_isLoading) {
        const HaldenConfig copy = m_config;
        scheduleSave(m_configStore, [copy] { return Json::prettyPrinted(copy.toJson()); });
    }
    Q_EMIT configChanged(m_config);
    NotificationCenter::shared().post(Notifications::configChanged);
}

void ConfigManager::assignShortcutOverrides(const QList<ShortcutBinding>& overrides) {
    Q_EMIT shortcutOverridesWillChange();
    m_shortcutOverrides = overrides;
    if (!m_isLoading) {
        const QList<ShortcutBinding> copy = m_shortcutOverrides;
        scheduleSave(m_shortcutsStore, [copy] { return Json::prettyPrinted(Json::encode(copy)); });
    }
    Q_EMIT shortcutOverridesChanged(m_shortcutOverrides);
    NotificationCenter::shared().post(Notifications::shortcutsChanged);
}

void ConfigManager::resetToDefaults() {
    assignConfig(HaldenConfig::defaultConfig());
    assignShortcutOverrides({});
}

// --- saving ---------------------------------------------------------------------------------------

void ConfigManager::scheduleSave(StoredFile& file, std::function<QByteArray()> encoder) {
    file.pendingEncoder = std::move(encoder);
    file.timer.start(); // restarts: 0.3 s after the last change
}

// Encoding and writing happen on the writer thread. Each write carries a generation number; one that a newer
// write or the quit-time save has overtaken is dropped, so the file never goes back to an older value.
void ConfigManager::dispatchWrite(StoredFile& file) {
    if (!file.pendingEncoder) return;
    auto encoder = std::exchange(file.pendingEncoder, nullptr);
    if (file.writeBlocked) return logKeptFile(file.label);
    const quint64 generation = ++*file.generation;
    const auto latest = file.generation;
    const QString path = file.path, label = file.label;
    QPointer<ConfigManager> self(this);
    m_writer.start([encoder, generation, latest, path, label, self] {
        if (latest->load() != generation) return;
        const QByteArray bytes = encoder();
        if (latest->load() != generation) return;
        if (!writeLogged(path, label, bytes)) return;
        QMetaObject::invokeMethod(self, [self, path] { if (self) Q_EMIT self->fileSaved(path); }, Qt::QueuedConnection);
    });
}

void ConfigManager::writeNow(StoredFile& file, const QByteArray& bytes) {
    if (file.writeBlocked) return logKeptFile(file.label);
    if (writeLogged(file.path, file.label, bytes)) Q_EMIT fileSaved(file.path);
}

void ConfigManager::save() {
    ensureDirectoriesExist();
    for (StoredFile* file : {&m_configStore, &m_shortcutsStore}) {
        file->timer.stop();
        file->pendingEncoder = nullptr;
        ++*file->generation; // queued writes are now stale
    }
    m_writer.waitForDone(); // a write already under way finishes before ours
    writeNow(m_configStore, Json::prettyPrinted(m_config.toJson()));
    writeNow(m_shortcutsStore, Json::prettyPrinted(Json::encode(m_shortcutOverrides)));
}

void ConfigManager::waitForBackgroundWrites() { m_writer.waitForDone(); }
