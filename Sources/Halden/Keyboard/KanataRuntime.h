#pragma once

#include "Halden/Keyboard/KanataProTrial.h"
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "HaldenCore/Keyboard/KanataStatus.h"
#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ConfigFileWatcher;
class EspansoRuntime;
class FileEvents;
class KanataLayerListener;
class KeyboardConnectionWatcher;

// What the runtime reaches outside itself; tests point it at their own files, fakes and short times.
struct KanataRuntimeEnvironment {
    QString home;                  // empty: the user's home folder
    KanataProbeEnvironment probe;  // service files, search path, launch state, processes, ports
    std::shared_ptr<FileEvents> fileEvents; // null: the registry's
    double watchDebounceSeconds = 0.5;
    quint16 defaultPort = KanataService::port; // the control port without an installed service
    int connectionDelayMs = 2'000;  // after a keyboard connection, before the restart
    int restartWaitMs = 10'000;     // for kanata to come back after a restart request
    int restartPollMs = 250;
    int restartSpacingMs = 10'000;  // at most one restart request per this long
    std::chrono::milliseconds checkTimeout = KanataShell::checkTimeout; // kanata's check of a changed layout
    bool listenForLayers = true;
    // A started-or-not watcher for new keyboards calling the callback; empty: the udev one.
    std::function<std::unique_ptr<KeyboardConnectionWatcher>(std::function<void()>)> makeConnectionWatcher;
    EspansoRuntime* espanso = nullptr; // null: the shared one
    // Runs the service script's invocations behind one administrator prompt; empty: pkexec.
    std::function<Result<void, KanataServiceError>(const QList<QStringList>&)> runPrivileged;
    // Opens a settings page or reveals a file; empty: the workspace. Linux opens nothing for the set-up.
    std::function<void(const QString&)> reveal;
    KanataProTrialEnvironment proTrial; // what the Pro layout trials it starts reach
};

// How applying the layout file to the running kanata ended.
struct KanataApply {
    struct Result {
        enum class Kind { invalid, reloadFailed, applied, notRunning };
        Kind kind = Kind::notRunning;
        QString message; // invalid: kanata's check summary; reloadFailed: the reload error's description
        static Result invalid(QString m) { return {Kind::invalid, std::move(m)}; }
        static Result reloadFailed(QString m) { return {Kind::reloadFailed, std::move(m)}; }
        static Result of(Kind kind) { return {kind, {}}; }
        QString text() const;
        bool operator==(const Result&) const = default;
    };
    QDateTime date; // when the apply started
    Result result;
    bool operator==(const KanataApply&) const = default;
};

// The application's one supervisor of kanata: watches the layout file and its includes, checks every change with
// kanata and asks the running kanata to reload it, follows its layer, restarts it for new keyboards and on
// request. Main thread; blocking work runs on the thread pool and comes back here.
class KanataRuntime : public QObject {
    Q_OBJECT
public:
    using Environment = KanataRuntimeEnvironment;
    struct Outcome {
        bool succeeded = false;
        QString message;
        bool operator==(const Outcome&) const = default;
    };

    static KanataRuntime& shared();
    explicit KanataRuntime(Environment environment = {}, QObject* parent = nullptr);
    ~KanataRuntime() override;

    const std::optional<KanataStatus>& status() const { return m_status; }
    const std::optional<KanataApply>& lastApply() const { return m_lastApply; }
    qint64 configRevision() const { return m_configRevision; }
    const std::optional<QString>& busyTask() const { return m_busyTask; }
    const std::optional<QString>& setupMessage() const { return m_setupMessage; }
    bool driverJustInstalled() const { return m_driverJustInstalled; }
    bool isProModeActive() const { return m_isProModeActive; }
    const std::optional<QString>& layer() const { return m_layer; }
    const QStringList& layerNames() const { return m_layerNames; }
    bool isEnabled() const { return m_isEnabled; }
    bool isApplying() const { return m_isApplying; }
    bool isRefreshing() const { return m_isRefreshing; }
    int appliesStarted() const { return m_appliesStarted; }
    int refreshesStarted() const { return m_refreshesStarted; }
    QStringList watchedFiles() const;
    bool hasConnectionWatcher() const { return m_connectionWatcher != nullptr; }
    bool hasLayerListener() const { return m_layerListener != nullptr; }

    void setEnabled(bool enabled);
    void refresh();
    QString configFile() const;
    void saveConfig(const QString& text, const QString& replacing, bool backup,
                    std::function<void(const std::optional<KanataConfigError>&)> done);
    void changeLayer(const QString& name);
    // Starts a Pro layout trial over `replacing` (the text now in the layout file). The runtime owns the trial;
    // whoever shows it calls `release()` when done with it.
    KanataProTrial* startProTrial(const QString& replacing);

    // Restarts kanata (or, without a restart path, reloads its layout), then restarts Espanso.
    void reloadKeyboard(std::function<void(const Outcome&)> done = {});
    // A keyboard was connected: kanata is restarted once the connections settle.
    void keyboardConnected();

    // Set-up (each reports through busyTask and setupMessage; refused while another runs).
    void setUpKeyboard(std::function<void()> done = {});
    void installService();
    void restartService();
    void uninstallService();
    void installDriver();
    void createStarterConfig();
    void uninstallKarabinerElements();

    // Publishes a status found elsewhere (the set-up's own probe, previews).
    void publishStatus(const KanataStatus& status);
    // The kanata executable checks and saves use (the service's, else the one on the search path).
    std::optional<QString> kanataBinary() const;
    // Writes the Beginner layout to `path` through a temporary file linked into place: never over a file.
    static Result<void, KanataServiceError> writeStarterConfig(const QString& path);

    // Blocking pieces (any thread).
    static QStringList layerNames(const QString& file, const QStringList& includes);
    quint16 controlPort() const;
    Outcome restartKanata(bool allowConfigReload) const;

    // Texts.
    static constexpr auto connectingTask = "Connecting keyboard…";
    static constexpr auto reloadingTask = "Reloading keyboard…";
    static constexpr auto fallbackLayer = "typing-mode";

Q_SIGNALS:
    void statusChanged();
    void lastApplyChanged();
    void configRevisionChanged();
    void busyTaskChanged();
    void setupMessageChanged();
    void driverJustInstalledChanged();
    void isProModeActiveChanged();
    void layerChanged();

private:
    struct WatchTarget {
        QString file;
        QString destination;
        QStringList includes;
        bool operator==(const WatchTarget&) const = default;
    };
    struct ApplyOutcome {
        std::optional<KanataApply::Result> result;
        WatchTarget target;
        std::optional<QList<KeyboardFileIdentity>> identities;
        std::optional<QStringList> names;
    };

    template <class T> void offMain(std::function<T()> work, std::function<void(T)> then);
    static WatchTarget targetFor(const QString& file);
    QString home() const;
    std::optional<KanataService::Definition> installedDefinition() const;
    void watch(const WatchTarget& target);
    void configDidChange();
    void apply();
    void finishApply(const QDateTime& started, const ApplyOutcome& outcome);
    void updateProMode();
    void setBusyTask(const std::optional<QString>& task);
    void setSetupMessage(const std::optional<QString>& message);
    void waitForRestartSlot() const;
    using Work = std::function<std::optional<QString>()>; // failure text, or none
    void perform(const QString& progress, const std::optional<QString>& success, Work work,
                 std::function<void(bool)> completion = {});
    void noteDriverInstalled();
    void runSetUp(std::function<void(QString)> done);
    void continueSetUp(const KanataStatus& status, std::function<void(QString)> done);
    void setUpEspanso(std::function<void(std::optional<QString>)> done);
    Result<void, KanataServiceError> runPrivileged(const QList<QStringList>& invocations) const;

    Environment m_environment;
    std::optional<KanataStatus> m_status;
    std::optional<KanataApply> m_lastApply;
    qint64 m_configRevision = 0;
    std::optional<QString> m_busyTask;
    std::optional<QString> m_setupMessage;
    bool m_driverJustInstalled = false;
    bool m_isProModeActive = false;
    std::optional<QString> m_layer;
    QStringList m_layerNames;
    bool m_hasFallbackLayer = false;
    std::unique_ptr<KanataLayerListener> m_layerListener;
    std::unique_ptr<KeyboardConnectionWatcher> m_connectionWatcher;
    std::unique_ptr<QTimer> m_pendingConnectionRestart;
    bool m_isEnabled = false;
    std::unique_ptr<ConfigFileWatcher> m_watcher;
    std::optional<WatchTarget> m_watched;
    bool m_isRefreshing = false;
    bool m_isApplying = false;
    bool m_applyAgain = false;
    std::optional<QList<KeyboardFileIdentity>> m_appliedFiles;
    int m_appliesStarted = 0;
    int m_refreshesStarted = 0;

    // Read by the blocking work off the main thread.
    std::shared_ptr<std::atomic<bool>> m_enabledFlag = std::make_shared<std::atomic<bool>>(false);
    // Monotonic milliseconds of the last restart request (-1: none), shared by every restart of this runtime.
    std::shared_ptr<std::atomic<qint64>> m_lastRestartRequestMs = std::make_shared<std::atomic<qint64>>(-1);
};
