#pragma once

#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/TaskIntegrationConfig.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "TaskIntegration/TaskAPIServer.h"
#include "TaskIntegration/TaskCalendar.h"
#include "TaskIntegration/TaskStore.h"
#include "TaskIntegration/VarnelTaskSync.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class HaldenHUD;

// The docked task panel as the module drives it; the panel's controller implements it.
class TaskOverlayPresenter {
public:
    virtual ~TaskOverlayPresenter() = default;
    virtual void show() = 0;         // the collapsed tab at its saved placement
    virtual void showExpanded() = 0; // the expanded panel with today's tasks
    virtual void hide() = 0;         // orders both panels out; the controller stays
};

using TaskOverlayFactory = std::function<std::unique_ptr<TaskOverlayPresenter>(TaskStore& store)>;

// The task list in the application: palette items for open tasks and for creating a task from typed text,
// tasks from dictation, the local task API while active, the synchronisation with the Varnel task server,
// the task panel, and the two secrets of the task list. Main thread only.
class TaskIntegrationModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("tasks");
    static inline const QString apiTokenAccount = QStringLiteral("tasks.apiToken");
    static inline const QString varnelTokenAccount = QStringLiteral("tasks.varnelToken");
    static inline const QString createActionPrefix = QStringLiteral("tasks.create.");
    static inline const QString completeActionPrefix = QStringLiteral("tasks.complete.");
    // The port the task MCP server looks for when the configuration names none it can use.
    static constexpr quint16 defaultAPIPort = 17384;

    // What the module works with; tests replace parts of it.
    struct Environment {
        QString directory;                  // empty: the application folder
        std::optional<KeychainManager> keychain; // none: the shared one
        HaldenHUD* hud = nullptr;           // none: the shared one
        VarnelTransport transport;          // empty: VarnelClient::liveTransport()
        TaskClock clock = systemTaskClock();
        std::optional<TaskCalendar> calendar; // none: the user's
        VarnelSyncTiming syncTiming;
        TaskAPILimits apiLimits;
        double keepaliveInterval = 15.0;
        TaskOverlayFactory overlayFactory;  // none: no panel
        quint16 defaultAPIPort = TaskIntegrationModule::defaultAPIPort; // used when the configured port is 0
    };

    TaskIntegrationModule();
    explicit TaskIntegrationModule(Environment environment);
    ~TaskIntegrationModule() override;

    // HaldenModule
    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Tasks"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& actionId) override;

    // Stores the section; while active, restarts the API, reconfigures the synchronisation, shows or hides the panel.
    void apply(const TaskIntegrationConfig& config);
    const TaskIntegrationConfig& config() const { return m_config; }

    // The palette item that creates a task from the typed text, or none.
    std::optional<CommandItem> creationItem(const QString& text) const;
    // Creates a task from an obvious dictated task command; `done` gets true when a task was made.
    // Runs on the module's thread; may be called from any thread.
    void createFromDictation(const QString& text, std::function<void(bool)> done);
    void showTodayTasks();

    // The keyring may block while it is locked, so its secrets are read and written on the keyring worker: the
    // calls below return at once and report on the main thread.

    // The API token as last read from the keyring (none while it is read, when it is locked, when none is stored);
    // the API serves it, and refuses every guarded request while there is none.
    std::optional<QString> apiToken() const { return m_apiToken; }
    KeyringRead::State apiTokenState() const { return m_apiTokenState; }
    // Reads the API token again; apiTokenChanged follows.
    void readAPIToken();
    // Stores a new random token; `done` gets it once it is stored, none when the keyring refused it (the token in
    // use stays).
    void generateAPIToken(std::function<void(std::optional<QString>)> done = {});
    // The stored Varnel token; `done` runs on `context`'s thread.
    void readVarnelToken(QObject* context, std::function<void(SecretRead)> done) const;
    // Store or delete the Varnel token, then configure the sync with the token read back; `done` (on `context`'s
    // thread, while it lives) gets the keyring's answer.
    void saveVarnelToken(const QString& token, QObject* context = nullptr, std::function<void(SecretWrite)> done = {});
    void removeVarnelToken(QObject* context = nullptr, std::function<void(SecretWrite)> done = {});
    void syncVarnelNow();

    const TaskAPIState& apiState() const { return m_apiState; }
    const VarnelSyncStatus& varnelStatus() const { return m_varnelStatus; }
    bool isActive() const { return m_active; }

    // Called (asynchronously on the main thread) after every change of the task list.
    std::function<void()> onTasksChanged;

    TaskStore& store() { return *m_store; }
    VarnelTaskSync& varnelSync() { return *m_varnelSync; }
    TaskAPIServer* apiServer() const { return m_apiServer.get(); }

Q_SIGNALS:
    void apiStateChanged(const TaskAPIState& state);
    // apiToken() or apiTokenState() changed.
    void apiTokenChanged();
    void varnelStatusChanged(const VarnelSyncStatus& status);

private:
    static QString newAPIToken();
    void readAPIToken(bool makeWhenMissing);
    void tokenRead(const SecretRead& read, bool atActivation);
    void writeVarnelToken(const std::optional<QString>& token, QObject* context, std::function<void(SecretWrite)> done);
    void restartAPI();
    void configureSync();
    void showOverlay();
    void hideOverlay();
    void setAPIState(const TaskAPIState& state);
    bool createFromDictationNow(const QString& text);

    KeychainManager m_keychain;
    HaldenHUD* m_hud;
    TaskClock m_clock;
    TaskCalendar m_calendar;
    TaskAPILimits m_apiLimits;
    double m_keepaliveInterval;
    TaskOverlayFactory m_overlayFactory;
    quint16 m_defaultAPIPort;

    TaskIntegrationConfig m_config;
    std::unique_ptr<TaskStore> m_store;
    std::unique_ptr<VarnelTaskSync> m_varnelSync;
    std::unique_ptr<TaskAPIServer> m_apiServer;
    std::unique_ptr<TaskOverlayPresenter> m_overlay;
    TaskAPIState m_apiState;
    VarnelSyncStatus m_varnelStatus = VarnelSyncStatus::off();
    bool m_active = false;
    bool m_loadFailureShown = false;
    std::optional<QString> m_apiToken;
    KeyringRead::State m_apiTokenState = KeyringRead::State::reading;
};
