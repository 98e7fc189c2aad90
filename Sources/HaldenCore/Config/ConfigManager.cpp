/*
 * Loads the two settings files, publishes changes to their values and writes them back. A change
 * goes from an assign method to scheduleSave, whose timer leads to dispatchWrite and the single
 * writer thread; save() skips the delay and writes on the calling thread. A file's generation
 * number decides whether a queued write still counts. Its mutex-guarded knownBytes hold what was
 * last read or written, so reloadFromDisk can tell an outside edit from the store's own write.
 * While writeBlocked is set, the file on disk is not written over.
 */
#include "HaldenCore/Config/ConfigManager.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "Platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcConfigManager, "com.quorlin.HaldenCore.ConfigManager")

const QSet<QString> ConfigManager::removedShortcutIds = {QStringLiteral("voiceTranscription.recordLiveTyping")};

namespace {

void logKeptFile(const QString& label) {
    qCCritical(lcConfigManager, "Failed to save %s: the file on disk could not be read and is kept", qUtf8Printable(label));
}

// The reason (logged) when the file could not be written.
Result<void, QString> writeLogged(const QString& path, const QString& label, const QByteArray& bytes) {
    if (auto written = Json::writeFileAtomically(path, bytes, AtomicFile::Mode::ownerOnly); !written) {
        qCCritical(lcConfigManager, "Failed to save %s: %s", qUtf8Printable(label), qUtf8Printable(written.error().description()));
        // The log line above has the full description; this shorter message ends up in the text
        // shown to the user.
        return failure(written.error().message);
    }
    return {};
}

// Queued writes call these two on the writer thread, save() on the main thread, so they use
// nothing but their argument.
QByteArray configBytes(const HaldenConfig& config) { return Json::prettyPrinted(config.toJson()); }
QByteArray overridesBytes(const QList<ShortcutBinding>& overrides) { return Json::prettyPrinted(Json::encode(overrides)); }

// The text ends in a semicolon because each caller appends what happens next, such as " the
// settings in use are kept."
QString setAsideMessage(const QString& label, const QString& name) {
    return QStringLiteral("%1 could not be read and was set aside as %2;").arg(label, name);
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
        // This instance is not deleted here, so a shutdown cannot count on its destructor; save()
        // puts the last values on disk.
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
    // With one thread, two writes cannot overlap and run in the order they were queued.
    m_writer.setMaxThreadCount(1);
    // A negative timeout keeps the thread alive between writes.
    m_writer.setExpiryTimeout(-1);
    for (StoredFile* file : {&m_configStore, &m_shortcutsStore}) {
        file->timer.setSingleShot(true);
        file->timer.setInterval(saveDelayMs);
        // `file` is captured by value and points at a member of this object, so it stays valid for
        // as long as the connection.
        connect(&file->timer, &QTimer::timeout, this, [this, file] { dispatchWrite(*file); });
    }
    m_configStore.path = m_configFile;
    m_configStore.label = QStringLiteral("config.json");
    m_shortcutsStore.path = m_shortcutsFile;
    m_shortcutsStore.label = QStringLiteral("shortcuts.json");
}

// Waits for the writes already queued. A value whose delay is still running is not among them;
// save() writes that.
ConfigManager::~ConfigManager() { m_writer.waitForDone(); }

QString ConfigManager::keyboardProfilesDirectory() const { return m_baseDirectory + QStringLiteral("/keyboard_profiles"); }

void ConfigManager::ensureDirectoriesExist() {
    AppPaths::makeOwnerOnlyPath(m_baseDirectory);
    AppPaths::makeOwnerOnlyPath(m_aiActionsDirectory);
}

// --- reading --------------------------------------------------------------------------------------

Result<HaldenConfig, ConfigStoreError> ConfigManager::readConfiguration(const QString& baseDirectory) {
    const QString path = QDir::cleanPath(baseDirectory) + QStringLiteral("/config.json");
    if (!QFile::exists(path)) return HaldenConfig::defaultConfig();
    const auto bytes = readConfigStoreFile(path);
    if (!bytes) return failure(bytes.error());
    auto decoded = Json::decode<HaldenConfig>(*bytes);
    // The undecodable file stays where it is, whereas load() moves it aside.
    if (!decoded) return failure(ConfigStoreError{ConfigStoreError::Kind::decode, decoded.error().description()});
    return *decoded;
}

// `value` is assigned only when the result is `decoded`; otherwise what the caller put there, the
// defaults or an empty list, stands.
template <class T> ConfigManager::ReadOutcome ConfigManager::readFile(StoredFile& file, T& value) {
    if (!QFile::exists(file.path)) {
        // There is nothing on disk to protect, so a block from an earlier load is lifted.
        file.writeBlocked = false;
        return ReadOutcome::missing;
    }
    const auto bytes = readConfigStoreFile(file.path);
    if (!bytes && bytes.error().kind == ConfigStoreError::Kind::decode) { // a FIFO, a device, a huge file
        backupCorruptFile(file, bytes.error().message);
        return ReadOutcome::corrupt;
    }
    if (!bytes) {
        // Other read errors say nothing about the content, so the file is neither moved nor
        // replaced.
        blockWrites(file, bytes.error().message, true);
        return ReadOutcome::unreadable;
    }
    auto decoded = Json::decode<T>(*bytes);
    if (!decoded) {
        backupCorruptFile(file, decoded.error().description());
        return ReadOutcome::corrupt;
    }
    file.writeBlocked = false;
    {
        // The writer thread sets knownBytes too, hence the lock.
        QMutexLocker lock(&file.state->mutex);
        file.state->knownBytes = *bytes;
    }
    value = std::move(*decoded);
    return ReadOutcome::decoded;
}

void ConfigManager::blockWrites(StoredFile& file, const QString& reason, bool tellUser) {
    file.writeBlocked = true;
    qCCritical(lcConfigManager, "%s cannot be read, keeping it and not saving over it: %s", qUtf8Printable(file.label),
               qUtf8Printable(reason));
    // userTold limits this to one message until an outside edit of the file has been applied or
    // set aside.
    if (tellUser && !file.userTold) {
        file.userTold = true;
        HaldenHUD::shared().showError(
            QStringLiteral("Quorlin could not read %1. Settings changes are not saved until it can be read.").arg(file.label));
    }
}

// No name means that the file is still at its old path; both callers then block writes to it.
std::optional<QString> ConfigManager::setAside(StoredFile& file, qint64 seconds) {
    const auto target = RegularFile::setAside(file.path, seconds);
    if (!target) {
        qCCritical(lcConfigManager, "Failed to back up corrupt %s: %s", qUtf8Printable(file.label),
                   qUtf8Printable(target.error()));
        return std::nullopt;
    }
    const QString name = QFileInfo(*target).fileName();
    qCCritical(lcConfigManager, "Backed up corrupt %s to %s", qUtf8Printable(file.label), qUtf8Printable(name));
    return name;
}

void ConfigManager::backupCorruptFile(StoredFile& file, const QString& decodeError) {
    qCCritical(lcConfigManager, "%s failed to decode, resetting to defaults: %s", qUtf8Printable(file.label),
               qUtf8Printable(decodeError));
    // One time stamp names both files, so they can be paired: 1000 gives config.json.corrupt-1000
    // and config.last-good-1000.json.
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    const auto name = setAside(file, seconds);
    // Without a move the only copy of the user's settings stays where it is, and is not written over.
    file.writeBlocked = !name;
    if (!name) return;
    QString message = setAsideMessage(file.label, *name) + QStringLiteral(" default settings are in use.");
    // Only the configuration has a last-good copy; the overrides have none to offer.
    if (&file == &m_configStore)
        if (const auto kept = keepLastGoodBeside(seconds))
            message += QStringLiteral(" The last settings that loaded can be restored with Settings > Advanced > Import "
                                      "from %1.").arg(QDir::toNativeSeparators(*kept));
    HaldenHUD::shared().showError(message);
}

// The defaults now in use load at the next start and would become the last-good copy: the copy of the user's own
// settings moves to a name of its own, which nothing writes again, so the message naming it stays true.
std::optional<QString> ConfigManager::keepLastGoodBeside(qint64 seconds) {
    if (!QFile::exists(lastGoodConfigFile())) return std::nullopt;
    const QString kept = m_baseDirectory + QStringLiteral("/config.last-good-%1.json").arg(seconds);
    QFile copy(lastGoodConfigFile());
    // QFile::rename fails when the target exists, so a copy kept earlier under the same second is
    // not replaced.
    if (!copy.rename(kept)) {
        qCWarning(lcConfigManager, "Failed to keep %s: %s", qUtf8Printable(lastGoodConfigName),
                  qUtf8Printable(copy.errorString()));
        return std::nullopt;
    }
    AtomicFile::syncFolder(m_baseDirectory);
    return kept;
}

// An edit made while the application runs that does not decode is set aside as at start, so that the values in
// use, which stay, are written back without taking the user's edit with them.
void ConfigManager::setAsideOutsideEdit(StoredFile& file, const QString& decodeError) {
    qCWarning(lcConfigManager, "%s changed on disk but was not applied: %s", qUtf8Printable(file.label),
              qUtf8Printable(decodeError));
    const auto name = setAside(file, QDateTime::currentSecsSinceEpoch());
    if (!name) return blockWrites(file, QStringLiteral("the edited file could not be set aside"), true);
    file.writeBlocked = false;
    file.userTold = false;
    HaldenHUD::shared().showError(setAsideMessage(file.label, *name) + QStringLiteral(" the settings in use are kept."));
    // The path is empty after the move, so the values in use are queued to fill it again. This
    // also replaces an encoder still pending from before.
    if (&file == &m_configStore) scheduleSave(file, [copy = m_config] { return configBytes(copy); });
    else scheduleSave(file, [copy = m_shortcutOverrides] { return overridesBytes(copy); });
}

// Call it right after a configuration has been read and decoded, while knownBytes still hold that
// file. The bytes are copied as read, before migrations change the values. The lock covers only
// the copy, so the writer thread does not wait for this disk write.
void ConfigManager::keepLastGoodConfig() {
    QByteArray bytes;
    {
        QMutexLocker lock(&m_configStore.state->mutex);
        bytes = m_configStore.state->knownBytes;
    }
    if (auto written = Json::writeFileAtomically(lastGoodConfigFile(), bytes, AtomicFile::Mode::ownerOnly); !written)
        qCWarning(lcConfigManager, "Failed to keep %s: %s", qUtf8Printable(lastGoodConfigName),
                  qUtf8Printable(written.error().description()));
}

// An interrupted atomic write leaves its hidden temporary file behind; only names that are certainly ours go.
void ConfigManager::removeStaleTemporaryFiles() {
    const QStringList labels{m_configStore.label, m_shortcutsStore.label, lastGoodConfigName};
    // Without QDir::Hidden the listing would leave out the very files looked for.
    const QFileInfoList entries = QDir(m_baseDirectory).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        for (const QString& label : labels)
            if (name.startsWith(Json::temporaryFilePrefix(label))) QFile::remove(entry.filePath());
    }
}

void ConfigManager::load() {
    ensureDirectoriesExist();
    removeStaleTemporaryFiles();
    // While this is set, assigning notifies the observers but queues no write, so values just
    // read, or defaults standing in for a file, are not written out.
    m_isLoading = true;

    HaldenConfig config = HaldenConfig::defaultConfig();
    // Defaults used for a missing or corrupt file do not reach the last-good copy here, since the
    // outcome is then not `decoded`.
    if (readFile(m_configStore, config) == ReadOutcome::decoded) keepLastGoodConfig();
    assignConfig(config);

    QList<ShortcutBinding> overrides; // stays empty unless the file decodes
    readFile(m_shortcutsStore, overrides);
    assignShortcutOverrides(withoutRetired(overrides));

    // Cleared before the migrations, so what they change through the assign methods is saved.
    m_isLoading = false;
    runMigrations();
}

void ConfigManager::runMigrations() {
    migrateWebsiteBindings();
    migrateTerminalCommandsOutputMode();
    migrateExplainInput();
    dropModifierOnlyShortcuts();
}

// Returns a value only for a file that differs from what the store last read or wrote, or that was
// blocked and now decodes. The checks go from our own unsaved values, through writes in flight, to
// the content itself.
template <class T> std::optional<T> ConfigManager::readOutsideEdit(StoredFile& file) {
    // A newer value of ours is about to be written over whatever is there now (unless the file is not ours to
    // write: then what it holds wins).
    if (!file.writeBlocked && (file.timer.isActive() || file.pendingEncoder)) return std::nullopt;
    {
        QMutexLocker lock(&file.state->mutex);
        // Between dispatchWrite and the end of the write no encoder is pending, yet the file may
        // still hold the old bytes; without this check they could be taken for an edit.
        if (file.state->inFlight > 0) return std::nullopt;
    }
    if (!QFile::exists(file.path)) return std::nullopt; // written again with the running values at the next save
    const auto bytes = readConfigStoreFile(file.path);
    if (!bytes && bytes.error().kind == ConfigStoreError::Kind::decode) {
        setAsideOutsideEdit(file, bytes.error().message);
        return std::nullopt;
    }
    // The values in use stay, and the next reload tries the file again.
    if (!bytes) return std::nullopt;
    {
        QMutexLocker lock(&file.state->mutex);
        // A blocked file goes on even when its bytes are the known ones, because getting through
        // the decoding is what lifts the block.
        if (*bytes == file.state->knownBytes && !file.writeBlocked) return std::nullopt; // our own write
    }
    auto decoded = Json::decode<T>(*bytes);
    if (!decoded) {
        setAsideOutsideEdit(file, decoded.error().description());
        return std::nullopt;
    }
    {
        QMutexLocker lock(&file.state->mutex);
        // Recorded now, so that the next reload finds the same bytes and does not apply the edit
        // twice.
        file.state->knownBytes = *bytes;
    }
    file.writeBlocked = false;
    file.userTold = false;
    file.timer.stop(); // a value kept back while the file was blocked is replaced by what it holds
    file.pendingEncoder = nullptr;
    qCInfo(lcConfigManager, "%s changed on disk; applying it", qUtf8Printable(file.label));
    return std::move(*decoded);
}

void ConfigManager::reloadFromDisk() {
    // Both files are read before either value is assigned, so no observer runs between the two
    // reads.
    const auto config = readOutsideEdit<HaldenConfig>(m_configStore);
    const auto overrides = readOutsideEdit<QList<ShortcutBinding>>(m_shortcutsStore);
    if (!config && !overrides) return;
    if (config) keepLastGoodConfig();
    m_isLoading = true;
    // An edit that changes only the layout of the JSON decodes to an equal value and notifies
    // nobody.
    if (config && *config != m_config) assignConfig(*config);
    if (overrides) {
        const QList<ShortcutBinding> kept = withoutRetired(*overrides);
        if (kept != m_shortcutOverrides) assignShortcutOverrides(kept);
    }
    m_isLoading = false;
    runMigrations();
}

// --- publishing -----------------------------------------------------------------------------------

void ConfigManager::setConfig(const HaldenConfig& config) { assignConfig(config); }

void ConfigManager::updateConfig(const std::function<void(HaldenConfig&)>& change) {
    // The change works on a copy, so observers of configWillChange still find the old value in
    // m_config.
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

// There is no test for equality: assigning the same value again still notifies and queues a write.
void ConfigManager::assignConfig(const HaldenConfig& config) {
    Q_EMIT configWillChange();
    m_config = config;
    if (!m_isLoading) {
        // The encoder owns this copy because it runs on the writer thread, while the main thread
        // may already be changing m_config.
        const HaldenConfig copy = m_config;
        // Queued before the signal below: an observer that assigns again from there replaces this
        // encoder with the newer value, not the reverse.
        scheduleSave(m_configStore, [copy] { return configBytes(copy); });
    }
    Q_EMIT configChanged(m_config);
    NotificationCenter::shared().post(Notifications::configChanged);
}

// Follows the same steps as assignConfig, but with its own file and timer, so a changed shortcut
// does not rewrite config.json.
void ConfigManager::assignShortcutOverrides(const QList<ShortcutBinding>& overrides) {
    Q_EMIT shortcutOverridesWillChange();
    m_shortcutOverrides = overrides;
    if (!m_isLoading) {
        const QList<ShortcutBinding> copy = m_shortcutOverrides;
        scheduleSave(m_shortcutsStore, [copy] { return overridesBytes(copy); });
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
    // Only the newest encoder is kept: changes at 0, 200 and 400 ms lead to one write of the last
    // value, at about 700 ms.
    file.pendingEncoder = std::move(encoder);
    file.timer.start(); // restarts: 0.3 s after the last change
}

// Encoding and writing happen on the writer thread. Each write carries a generation number; one that a newer
// write or the quit-time save has overtaken is dropped, so the file never goes back to an older value.
void ConfigManager::dispatchWrite(StoredFile& file) {
    if (!file.pendingEncoder) return;
    auto encoder = std::exchange(file.pendingEncoder, nullptr);
    // The encoder has already been taken, so for a blocked file this value is not tried again; it
    // lives on in memory.
    if (file.writeBlocked) return logKeptFile(file.label);
    // With writes 5 and 6 queued, the task of 5 finds 6 as the latest and skips its work.
    const quint64 generation = ++*file.generation;
    const auto latest = file.generation;
    const auto state = file.state;
    const QString path = file.path, label = file.label;
    {
        QMutexLocker lock(&state->mutex);
        // Counted here rather than in the task, so there is no gap in which a reload sees neither
        // a pending encoder nor a write in flight.
        ++state->inFlight;
    }
    QPointer<ConfigManager> self(this);
    StoredFile* target = &file;
    // The task works on shared pointers and copies, not on the StoredFile. It passes `target` on
    // to the main thread, where it is used after `self` has been checked.
    m_writer.start([encoder, generation, latest, state, path, label, self, target] {
        std::optional<QString> outcome; // when a write was tried: empty on success, else the reason
        if (latest->load() == generation) {
            const QByteArray bytes = encoder();
            // Checked again because a newer write or save() may have raised the number during the
            // encoding.
            if (latest->load() == generation) {
                const auto written = writeLogged(path, label, bytes);
                outcome = written ? QString() : written.error();
                if (written) {
                    QMutexLocker lock(&state->mutex);
                    // Set before inFlight goes down, so a reload that sees no write in flight
                    // compares against these bytes.
                    state->knownBytes = bytes;
                }
            }
        }
        {
            QMutexLocker lock(&state->mutex);
            --state->inFlight;
        }
        // An overtaken write reports nothing, neither a failure nor fileSaved.
        if (!outcome) return;
        // Queued to the manager's thread, since the failure flag and the message to the user
        // belong there.
        QMetaObject::invokeMethod(self, [self, target, path, outcome] {
            if (!self) return;
            self->noteWriteOutcome(*target, *outcome);
            if (outcome->isEmpty()) Q_EMIT self->fileSaved(path);
        }, Qt::QueuedConnection);
    });
}

// Writes on the calling thread. save() calls it once the queue is empty, so no older write can
// land after it.
void ConfigManager::writeNow(StoredFile& file, const QByteArray& bytes) {
    if (file.writeBlocked) return logKeptFile(file.label);
    const auto written = writeLogged(file.path, file.label, bytes);
    if (written) {
        QMutexLocker lock(&file.state->mutex);
        file.state->knownBytes = bytes;
    }
    noteWriteOutcome(file, written ? QString() : written.error());
    if (written) Q_EMIT fileSaved(file.path);
}

void ConfigManager::noteWriteOutcome(StoredFile& file, const QString& error) {
    if (error.isEmpty()) {
        file.saveFailureTold = false;
        return;
    }
    // One message per run of failures: fail, fail, success, fail shows the first and the fourth.
    if (file.saveFailureTold) return;
    file.saveFailureTold = true;
    HaldenHUD::shared().showError(
        QStringLiteral("%1 could not be saved: %2. The next change tries again.").arg(file.label, error));
}

void ConfigManager::save() {
    ensureDirectoriesExist();
    for (StoredFile* file : {&m_configStore, &m_shortcutsStore}) {
        file->timer.stop();
        // Nothing is lost by dropping the encoder, as the members written below hold the newest
        // values.
        file->pendingEncoder = nullptr;
        // Raised before the wait, so tasks that have not started writing skip their work instead
        // of delaying the quit.
        ++*file->generation; // queued writes are now stale
    }
    m_writer.waitForDone(); // a write already under way finishes before ours
    writeNow(m_configStore, configBytes(m_config));
    writeNow(m_shortcutsStore, overridesBytes(m_shortcutOverrides));
}

// Covers writes already handed over, not a change whose 0.3 s are still running. The fileSaved
// signals come later, through the event loop.
void ConfigManager::waitForBackgroundWrites() { m_writer.waitForDone(); }
