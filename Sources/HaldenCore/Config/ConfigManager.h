#pragma once

#include "HaldenCore/Config/ConfigStoreError.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Config/KeyboardShortcutProfile.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"
#include "Platform/Result.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

// The single owner of the application's settings: the configuration ("config.json") and the shortcut overrides
// ("shortcuts.json") in the application folder. Reads both once at start, publishes every change (observers
// first, then the notification "com.quorlin.configChanged" or "com.quorlin.shortcutsChanged"), and writes each
// file atomically 0.3 s after its last change, on a background queue that writes one file version at a time in
// order. Main thread only.
//
// A file that exists but cannot be read is left alone: defaults are used, the user is told once, and the file is
// not written until a load reads it. An undecodable file is moved aside to "<name>.corrupt-<seconds>"; if that
// fails it is not overwritten either. Each configuration that loads is also kept as "config.last-good.json", so
// the settings of a file set aside can be imported again; at the set-aside that copy moves to
// "config.last-good-<seconds>.json", which the next load (of the defaults now in use) does not replace. The files
// of the store are owner-only (0600).
class ConfigManager : public QObject {
    Q_OBJECT
public:
    // Retired shortcut ids whose overrides are dropped when overrides are read.
    static const QSet<QString> removedShortcutIds;
    static constexpr int saveDelayMs = 300;

    // The process's manager on the application folder, made and loaded on first use. A use during that load
    // (an observer of its notifications) gets the same manager, partly loaded.
    static ConfigManager& shared();

    // A manager on another folder (tests, tools); loads at once.
    explicit ConfigManager(const QString& baseDirectory, QObject* parent = nullptr);
    ~ConfigManager() override;

    // Reads config.json without changing anything on disk: for programs that must never write it.
    // A missing file gives the default configuration.
    static Result<HaldenConfig, ConfigStoreError> readConfiguration(const QString& baseDirectory);

    HaldenConfig config() const { return m_config; }
    void setConfig(const HaldenConfig& config);
    // Read, change and write back as one assignment.
    void updateConfig(const std::function<void(HaldenConfig&)>& change);

    QList<ShortcutBinding> shortcutOverrides() const { return m_shortcutOverrides; }
    void setShortcutOverrides(const QList<ShortcutBinding>& overrides);
    void updateShortcutOverrides(const std::function<void(QList<ShortcutBinding>&)>& change);

    // Writes both files now (at quit); pending delayed writes are dropped and never land afterwards.
    void save();
    // Default configuration, then no overrides; each saved and notified as usual.
    void resetToDefaults();
    // Reads both files and runs the migrations (done by the constructor).
    void load();
    // Applies an edit made to the files outside the application, by the rules of load. Our own writes and a file
    // whose newer value is still waiting to be written change nothing. A file that does not decode is set aside as
    // at load and the user told, but the values in use stay and are written back. A file that could not be read
    // before and reads now is applied and saved again as usual.
    void reloadFromDisk();

    QString baseDirectory() const { return m_baseDirectory; }
    QString configFileURL() const { return m_configFile; }
    // A copy of the last "config.json" that loaded (a bare configuration, for import).
    QString lastGoodConfigFile() const { return m_baseDirectory + QStringLiteral("/") + lastGoodConfigName; }
    static inline const QString lastGoodConfigName = QStringLiteral("config.last-good.json");
    QString shortcutsFileURL() const { return m_shortcutsFile; }
    QString aiActionsDirectory() const { return m_aiActionsDirectory; }
    QString keyboardProfilesDirectory() const;

    // --- export and import ---
    Result<void, ConfigStoreError> exportConfig(const QString& file);
    // An export envelope, or a bare configuration; merging takes only the sections the file names.
    Result<void, ConfigStoreError> importConfig(const QString& file, bool merge);

    // --- shortcut profiles and AI action files ---
    Result<void, ConfigStoreError> exportKeyboardProfile(const QString& file);
    Result<KeyboardShortcutProfile, ConfigStoreError> loadKeyboardProfile(const QString& file);
    Result<void, ConfigStoreError> addKeyboardProfile(const QString& file);
    QList<StoredKeyboardShortcutProfile> savedKeyboardProfiles();
    Result<void, ConfigStoreError> removeKeyboardProfile(const QString& id);
    Result<void, ConfigStoreError> applyKeyboardProfile(const KeyboardShortcutProfile& profile);
    Result<void, ConfigStoreError> saveCustomAIAction(const CustomAIAction& action);
    QList<CustomAIAction> loadCustomAIActions();
    void deleteCustomAIAction(const QString& id);

    // Waits until the background queue has written what it was given (tests and benchmarks).
    void waitForBackgroundWrites();

Q_SIGNALS:
    // Before the value changes (observers redraw from here).
    void configWillChange();
    void shortcutOverridesWillChange();
    // After it changed.
    void configChanged(const HaldenConfig& config);
    void shortcutOverridesChanged(const QList<ShortcutBinding>& overrides);
    // A file was written (on the main thread, after the write).
    void fileSaved(const QString& file);

private:
    struct DeferLoad {};
    ConfigManager(const QString& baseDirectory, DeferLoad, QObject* parent = nullptr);

    // What the writer thread and the main thread share about one file.
    struct WriteState {
        QMutex mutex;
        QByteArray knownBytes; // last written or read: the file as we left it
        int inFlight = 0;      // writes handed to the writer thread and not yet finished
    };

    // One of the two files with its delayed, ordered writing.
    struct StoredFile {
        QString path;
        QString label; // "config.json"
        QTimer timer;
        std::function<QByteArray()> pendingEncoder; // the copy taken at the last change
        std::shared_ptr<std::atomic<quint64>> generation = std::make_shared<std::atomic<quint64>>(0);
        std::shared_ptr<WriteState> state = std::make_shared<WriteState>();
        bool writeBlocked = false; // the file on disk is not ours to replace until a load reads it
        bool userTold = false;
        bool saveFailureTold = false; // reset by the next successful write
    };

    void ensureDirectoriesExist();
    void removeStaleTemporaryFiles();
    void scheduleSave(StoredFile& file, std::function<QByteArray()> encoder);
    void dispatchWrite(StoredFile& file);
    void writeNow(StoredFile& file, const QByteArray& bytes);
    // On the main thread after each write: tells the user of the first failure after a success.
    void noteWriteOutcome(StoredFile& file, const QString& error);
    // The decoded file when it holds an outside edit that may be applied now.
    template <class T> std::optional<T> readOutsideEdit(StoredFile& file);
    void runMigrations();

    // What a load found in one file.
    enum class ReadOutcome { missing, unreadable, decoded, corrupt };
    template <class T> ReadOutcome readFile(StoredFile& file, T& value);
    // Moves the file to "<name>.corrupt-<seconds>": the new name, or none when it stays where it is (both logged).
    std::optional<QString> setAside(StoredFile& file, qint64 seconds);
    void backupCorruptFile(StoredFile& file, const QString& decodeError);
    void setAsideOutsideEdit(StoredFile& file, const QString& decodeError);
    // Copies the configuration file's bytes that just loaded to the last-good file.
    void keepLastGoodConfig();
    // Moves the last-good file to "config.last-good-<seconds>.json"; its path, or none.
    std::optional<QString> keepLastGoodBeside(qint64 seconds);
    void blockWrites(StoredFile& file, const QString& reason, bool tellUser);

    // The overrides without those of retired shortcut ids.
    static QList<ShortcutBinding> withoutRetired(QList<ShortcutBinding> overrides);

    void assignConfig(const HaldenConfig& config);
    void assignShortcutOverrides(const QList<ShortcutBinding>& overrides);

    // Migrations, run after every load.
    void migrateWebsiteBindings();
    void migrateTerminalCommandsOutputMode();
    void migrateExplainInput();
    void dropModifierOnlyShortcuts();

    QString m_baseDirectory;
    QString m_configFile;
    QString m_shortcutsFile;
    QString m_aiActionsDirectory;
    HaldenConfig m_config;
    QList<ShortcutBinding> m_shortcutOverrides;
    bool m_isLoading = false;
    StoredFile m_configStore;
    StoredFile m_shortcutsStore;
    QThreadPool m_writer; // one thread: writes land in the order they were asked for
};
