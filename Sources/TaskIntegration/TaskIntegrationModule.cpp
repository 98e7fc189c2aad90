/*
 * Connects the task store with the command palette, dictation, the task API, the Varnel sync and
 * the task panel. The constructor builds the store and the sync; activate() starts the outward
 * parts, and apply() repeats the configuration steps for a new section while the module is active.
 * Keyring work runs on a worker and reports back through callbacks, so the API server can be
 * running before m_apiToken is filled. Palette items carry a task id or the typed text in their
 * action id, which handleShortcut() takes apart again.
 */
#include "TaskIntegration/TaskIntegrationModule.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "TaskIntegration/TaskLogging.h"
#include "TaskIntegration/TaskTextParser.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

namespace {

QString priorityName(TaskPriority priority) {
    switch (priority) {
    case TaskPriority::low: return QStringLiteral("Low");
    case TaskPriority::normal: return QStringLiteral("Normal");
    case TaskPriority::high: return QStringLiteral("High");
    }
    // Reached only by a value outside the three named ones.
    return {};
}

} // namespace

TaskIntegrationModule::TaskIntegrationModule() : TaskIntegrationModule(Environment()) {}

TaskIntegrationModule::TaskIntegrationModule(Environment environment)
    : m_keychain(environment.keychain ? *environment.keychain : KeychainManager::shared()),
      m_hud(environment.hud ? environment.hud : &HaldenHUD::shared()),
      m_clock(environment.clock),
      m_calendar(environment.calendar ? *environment.calendar : TaskCalendar::current()),
      m_apiLimits(environment.apiLimits),
      m_keepaliveInterval(environment.keepaliveInterval),
      m_overlayFactory(std::move(environment.overlayFactory)),
      m_defaultAPIPort(environment.defaultAPIPort) {
    // The store comes first because the sync is constructed with a reference to it. The members
    // are declared in the same order, so the panel, the API server and the sync are destroyed
    // before the store.
    m_store = std::make_unique<TaskStore>(environment.directory, m_clock, m_calendar);
    VarnelTransport transport = environment.transport ? environment.transport : VarnelClient::liveTransport();
    m_varnelSync = std::make_unique<VarnelTaskSync>(*m_store, environment.directory, std::move(transport),
                                                    environment.syncTiming, m_calendar, m_clock);

    // Copied before connecting, since a connection does not deliver a status that was reported
    // earlier.
    m_varnelStatus = m_varnelSync->status();
    connect(m_varnelSync.get(), &VarnelTaskSync::statusChanged, this, [this](const VarnelSyncStatus& status) {
        m_varnelStatus = status;
        Q_EMIT varnelStatusChanged(status);
    });
    // Saves run in the background; one that fails is reported when it ends.
    connect(m_store.get(), &TaskStore::saveFailed, this, [this] { m_hud->showError(TaskStore::saveFailureMessage); });
    // The handler is looked up when the timer fires, so one that was set or cleared in between is
    // respected. With the module as context, a pending call is dropped when the module is
    // destroyed.
    connect(m_store.get(), &TaskStore::tasksChanged, this, [this] {
        // After the store has finished the change.
        QTimer::singleShot(0, this, [this] {
            if (onTasksChanged) onTasksChanged();
        });
    });
}

TaskIntegrationModule::~TaskIntegrationModule() = default;

void TaskIntegrationModule::apply(const TaskIntegrationConfig& config) {
    m_config = config;
    // An inactive module only keeps the section; activate() works from m_config later.
    if (!m_active) return;
    restartAPI();
    configureSync();
    if (m_config.showOverlay) showOverlay();
    else hideOverlay();
}

void TaskIntegrationModule::activate() {
    m_active = true;
    // The flag outlives deactivate(), so the failure is shown once per module and not at every
    // activation.
    if (const auto& failure = m_store->loadFailure(); failure && !m_loadFailureShown) {
        m_loadFailureShown = true;
        m_hud->showError(*failure);
    }
    restartAPI(); // refuses every guarded request until the token is read
    readAPIToken(true);
    configureSync();
    m_varnelSync->start();
    if (m_config.showOverlay) showOverlay();
}

void TaskIntegrationModule::deactivate() {
    m_active = false;
    m_varnelSync->stop();
    m_store->waitForSaves(); // quitting keeps every change, and answers the writes that waited for the file
    // The server is stopped only after the wait above, so it is still there when the waiting
    // writes are answered. Its callback is cleared first because the stopped state is set
    // explicitly below.
    if (m_apiServer) {
        m_apiServer->onStateChange = nullptr;
        m_apiServer->stop();
        m_apiServer.reset();
    }
    hideOverlay();
    setAPIState(TaskAPIState::stopped());
}

void TaskIntegrationModule::restartAPI() {
    if (m_apiServer) {
        m_apiServer->onStateChange = nullptr; // the old server's last reports must not reach apiState
        m_apiServer->stop();
    }
    // The server takes the token read last when it starts and again whenever a read or a new token arrives.
    auto tokenProvider = [this] { return m_apiToken; };
    // The provider reads m_apiToken at each call and holds no copy, so a token that arrives later
    // needs only reloadToken() and no new server.
    m_apiServer = std::make_unique<TaskAPIServer>(m_store.get(), m_keepaliveInterval, std::move(tokenProvider), m_apiLimits);
    m_apiServer->onStateChange = [self = QPointer<TaskIntegrationModule>(this)](const TaskAPIState& state) {
        if (self) self->setAPIState(state);
    };
    quint16 port = m_config.apiPort;
    if (port == 0) { // a random port would be one the task MCP server cannot find
        qCWarning(lcTaskModule, "The task API port 0 cannot be used; listening on the default port %u", unsigned(m_defaultAPIPort));
        port = m_defaultAPIPort;
    }
    m_apiServer->start(port, m_config.allowLocalNetwork);
}

void TaskIntegrationModule::configureSync() {
    // The token is read off the main thread; the configuration of the moment it comes is the one used.
    m_keychain.readKeyLater(varnelTokenAccount, this, [this](const SecretRead& read) {
        // A locked keyring says nothing about whether a token is stored, so the sync is held with
        // a message and not configured as if there were none. Any other outcome goes on to
        // configure().
        if (KeyringRead::isLocked(read)) {
            qCWarning(lcTaskModule).noquote() << "The Varnel token could not be read:" << read.error().description();
            m_varnelSync->holdForKeyring(KeyringRead::unlockMessage(QStringLiteral("Varnel sync")));
            return;
        }
        m_varnelSync->configure(m_config.varnelServerURL, KeyringRead::secret(read));
    });
}

void TaskIntegrationModule::setAPIState(const TaskAPIState& state) {
    // Equal states are dropped, so the signal stands for a real change; a second deactivate() in a
    // row emits nothing.
    if (m_apiState == state) return;
    m_apiState = state;
    Q_EMIT apiStateChanged(state);
}

void TaskIntegrationModule::showOverlay() {
    // The panel is made on first need and then kept: hideOverlay() only hides it, and the next
    // show uses the same object. Without a factory there is no panel and the call does nothing.
    if (!m_overlay && m_overlayFactory) m_overlay = m_overlayFactory(*m_store);
    if (m_overlay) m_overlay->show();
}

void TaskIntegrationModule::hideOverlay() {
    if (m_overlay) m_overlay->hide();
}

// Looks at neither m_active nor the showOverlay setting, so it can create and expand a panel that
// the configuration keeps hidden.
void TaskIntegrationModule::showTodayTasks() {
    if (!m_overlay && m_overlayFactory) m_overlay = m_overlayFactory(*m_store);
    if (m_overlay) m_overlay->showExpanded();
}

QList<CommandItem> TaskIntegrationModule::commandPaletteItems() {
    QList<CommandItem> items;
    for (const QuorlinTask& task : m_store->openTasks()) {
        if (m_store->blockingTask(task)) continue; // waits on an open task
        const QString id = Json::uuidText(task.id);
        CommandItem item;
        item.id = QStringLiteral("task.") + id;
        item.title = task.title;
        item.subtitle = QStringLiteral("Task");
        item.iconSystemName = QStringLiteral("circle");
        item.category = CommandItem::Category::command;
        item.moduleId = moduleId;
        // The action id is what handleShortcut() reads back: it strips this prefix and parses the
        // rest as the task's UUID. item.id has a different prefix and is not used there.
        item.actionId = completeActionPrefix + id;
        items.append(item);
    }
    return items;
}

// Only previews the task: nothing is stored until handleShortcut() receives the item's action id.
std::optional<CommandItem> TaskIntegrationModule::creationItem(const QString& text) const {
    const auto input = TaskTextParser::parse(text, m_clock(), m_calendar);
    if (!input || input->title.isEmpty()) return std::nullopt;

    QStringList parts;
    if (input->dueAt) {
        // Converted to the calendar's time zone before the date is taken, because the day can
        // differ: 23:30 UTC is 01:30 on the next day at UTC+2.
        const QDateTime local = input->dueAt->toTimeZone(m_calendar.timeZone());
        QString due = m_calendar.locale().toString(local.date(), QLocale::ShortFormat);
        // An unset dueHasTime counts as a date without a time.
        if (input->dueHasTime.value_or(false)) due += QLatin1Char(' ') + m_calendar.timeText(local.time());
        parts.append(due);
    }
    if (input->priority) parts.append(priorityName(*input->priority) + QStringLiteral(" priority"));
    if (input->estimatedMinutes) parts.append(QString::number(*input->estimatedMinutes) + QStringLiteral(" min"));
    if (input->remindDaysBefore) parts.append(QStringLiteral("remind %1d early").arg(*input->remindDaysBefore));

    CommandItem item;
    item.id = createActionPrefix + input->title;
    item.title = QStringLiteral("Create task: ") + input->title;
    item.subtitle = parts.isEmpty() ? QStringLiteral("Add to Tasks") : parts.join(QStringLiteral(" \u00B7 "));
    item.iconSystemName = QStringLiteral("plus.circle.fill");
    item.category = CommandItem::Category::command;
    item.moduleId = moduleId;
    // Carries the whole typed text, not just the title, because handleShortcut() parses it again.
    // The clock is read anew then, so the result follows the moment of choosing, not the moment
    // the item was shown.
    item.actionId = createActionPrefix + text;
    return item;
}

// Neither prefix is the start of the other, so the order of the branches does not matter. Other
// action ids, unparsable text and malformed UUIDs are ignored without a message.
void TaskIntegrationModule::handleShortcut(const QString& actionId) {
    if (actionId.startsWith(createActionPrefix)) {
        const auto input = TaskTextParser::parse(actionId.mid(createActionPrefix.size()), m_clock(), m_calendar);
        if (!input) return;
        if (const auto created = m_store->create(*input)) m_hud->showSuccess(QStringLiteral("Task added: ") + created->title);
    } else if (actionId.startsWith(completeActionPrefix)) {
        const auto id = Json::parseUuid(actionId.mid(completeActionPrefix.size()));
        if (!id) return;
        TaskPatch patch;
        patch.completed = true;
        if (m_store->update(*id, patch)) m_hud->showSuccess(QStringLiteral("Task completed"));
    }
}

void TaskIntegrationModule::createFromDictation(const QString& text, std::function<void(bool)> done) {
    // On the module's own thread this runs at once, so `done` is called before the method returns.
    // From another thread it is queued, and if the module is destroyed first, the call is dropped
    // and `done` never runs.
    QMetaObject::invokeMethod(this, [this, text, done = std::move(done)] {
        const bool created = createFromDictationNow(text);
        if (done) done(created);
    }, Qt::AutoConnection);
}

// False covers three cases alike: dictated tasks are switched off, the text is no obvious task, or
// the store refused it.
bool TaskIntegrationModule::createFromDictationNow(const QString& text) {
    // Only while the task integration is switched on.
    if (!isEnabled() || !m_config.createTasksFromDictation) return false;
    auto input = TaskTextParser::obviousDictationTask(text, m_clock(), m_calendar);
    if (!input) return false;
    input->source = QStringLiteral("dictation");
    const auto created = m_store->create(*input);
    if (!created) return false; // refusals of the store stay silent
    m_hud->showSuccess(QStringLiteral("Task added: ") + created->title);
    return true;
}

void TaskIntegrationModule::readAPIToken() { readAPIToken(false); }

// At activation a token is made when none is stored; a keyring that is locked or silent keeps the token it holds,
// and the user is told why the API refuses every request meanwhile.
void TaskIntegrationModule::readAPIToken(bool makeWhenMissing) {
    // The first function runs on the keyring worker and therefore captures a copy of the keychain
    // instead of the module; the second touches the members and runs back on the module's thread.
    KeychainManager::onKeyringWorker<SecretRead>(
        this,
        [keychain = m_keychain, makeWhenMissing]() -> SecretRead {
            const SecretRead stored = keychain.readKey(apiTokenAccount);
            // Returns what was read unless activation asked for a token, none came back and the
            // keyring is not locked. A locked keyring may still hold a token, which a new one
            // would replace.
            if (!makeWhenMissing || (stored && *stored) || KeyringRead::isLocked(stored)) return stored;
            const QString token = newAPIToken();
            // The new token is handed on only once it is written, so the API does not serve one
            // that would be gone after a restart.
            if (const SecretWrite written = keychain.writeKey(token, apiTokenAccount); !written) {
                qCWarning(lcTaskModule, "The task API token could not be stored in the secret store");
                return std::unexpected(written.error());
            }
            return std::optional<QString>(token);
        },
        [this, makeWhenMissing](SecretRead read) { tokenRead(read, makeWhenMissing); });
}

// `atActivation` only decides whether a locked keyring is also shown to the user; a later read
// just logs it.
void TaskIntegrationModule::tokenRead(const SecretRead& read, bool atActivation) {
    if (KeyringRead::isLocked(read)) {
        qCWarning(lcTaskModule).noquote() << "The task API token could not be read:" << read.error().description();
        if (atActivation) m_hud->showError(KeyringRead::unlockMessage(QStringLiteral("the task API")));
        m_apiTokenState = KeyringRead::State::locked; // the token read before stays in use
    } else {
        m_apiTokenState = KeyringRead::State::answered;
        // Unlike the locked case, an answer without a token clears the one in use.
        m_apiToken = KeyringRead::secret(read);
    }
    // Runs in both branches, so listeners also hear of a read that changed nothing.
    if (m_apiServer) m_apiServer->reloadToken();
    Q_EMIT apiTokenChanged();
}

QString TaskIntegrationModule::newAPIToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    // Fills the 32 bytes as eight 32-bit words from the system's generator; in hexadecimal they
    // make 64 characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

void TaskIntegrationModule::generateAPIToken(std::function<void(std::optional<QString>)> done) {
    const QString token = newAPIToken();
    KeychainManager::onKeyringWorker<SecretWrite>(
        this, [keychain = m_keychain, token] { return keychain.writeKey(token, apiTokenAccount); },
        [this, token, done = std::move(done)](SecretWrite written) {
            if (!written) {
                qCWarning(lcTaskModule, "The task API token could not be stored in the secret store");
                // Only a lock changes the reported state; after any other failure it stays as it
                // was, though the signal is sent either way.
                if (KeyringRead::isLocked(written)) m_apiTokenState = KeyringRead::State::locked;
                Q_EMIT apiTokenChanged();
                if (done) done(std::nullopt); // never shown: it would not open the API
                return;
            }
            // The old token is refused from the next request on.
            tokenRead(std::optional<QString>(token), false);
            // Called after tokenRead(), so apiToken() already returns the new token when the
            // caller hears of it.
            if (done) done(token);
        });
}

void TaskIntegrationModule::readVarnelToken(QObject* context, std::function<void(SecretRead)> done) const {
    m_keychain.readKeyLater(varnelTokenAccount, context, std::move(done));
}

void TaskIntegrationModule::saveVarnelToken(const QString& token, QObject* context, std::function<void(SecretWrite)> done) {
    writeVarnelToken(token, context, std::move(done));
}

void TaskIntegrationModule::removeVarnelToken(QObject* context, std::function<void(SecretWrite)> done) {
    writeVarnelToken(std::nullopt, context, std::move(done));
}

void TaskIntegrationModule::writeVarnelToken(const std::optional<QString>& token, QObject* context,
                                             std::function<void(SecretWrite)> done) {
    // A null QPointer could mean that no context was given or that it has been destroyed.
    // hasCaller tells the two apart: without a context `done` still runs, with a dead one it is
    // skipped. The write itself is tied to the module, so it does not depend on the caller's
    // lifetime.
    QPointer<QObject> caller = context;
    m_keychain.writeKeyLater(token, varnelTokenAccount, this, [caller, hasCaller = context != nullptr, done = std::move(done)](SecretWrite written) {
        if (done && (!hasCaller || caller)) done(written);
    });
    configureSync(); // read after the write, so a failed one keeps the old token in use
}

void TaskIntegrationModule::syncVarnelNow() { m_varnelSync->syncNow(); }
