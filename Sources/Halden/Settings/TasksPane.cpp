/*
 * Shows the task settings and writes edits straight to the configuration, while the API token
 * comes from the task module and its keyring. build() creates the controls with placeholder
 * values; refresh() then fills the toggles and server status, and refreshToken() the token row.
 * Configuration and API state changes lead to refresh(), token changes to refreshToken(). The
 * token row depends on three shared members: the last known token, whether it is revealed, and
 * whether a new one is being saved. The pane also works without a task module, with fewer
 * controls.
 */
#include "Halden/Settings/TasksPane.h"

#include "Halden/Settings/TasksPaneModel.h"
#include "Halden/Settings/VarnelSyncSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "TaskIntegration/TaskIntegrationModule.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A card and the footnote directly under it.
QWidget* withFooter(QWidget* card, QWidget* footer) {
    // The layout makes the card and the footer children of the stack, so whoever takes the stack
    // owns all three.
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(card);
    column->addWidget(footer);
    return stack;
}

// Lines up the items from left to right, centred vertically, in a holder that becomes their
// parent.
QWidget* row(std::initializer_list<QWidget*> items, int spacing) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget* item : items) line->addWidget(item, 0, Qt::AlignVCenter);
    return holder;
}

} // namespace

TasksPane::TasksPane(ConfigManager& configManager, std::shared_ptr<TaskIntegrationModule> taskModule,
                     std::shared_ptr<Pasteboard> pasteboard, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_taskModule(std::move(taskModule)),
      m_pasteboard(pasteboard ? std::move(pasteboard) : PlatformRegistry::shared().get<Pasteboard>()) {
    // Must run first: everything after it writes to labels and fields that build() creates.
    build();
    // On appear: the stored token, read off the main thread (the keyring may be locked; the pane says so
    // meanwhile), and the port.
    if (m_taskModule) {
        // Connected before readAPIToken() is called, so an answer cannot arrive unheard. During a
        // regeneration the token is left to the callback in regenerateToken(), and only the row is
        // redrawn.
        connect(m_taskModule.get(), &TaskIntegrationModule::apiTokenChanged, this, [this] {
            if (!m_regenerating) m_token = m_taskModule->apiToken().value_or(QString());
            refreshToken();
        });
        // Shows what the module already knows while the read is under way; no token becomes an
        // empty string.
        m_token = m_taskModule->apiToken().value_or(QString());
        m_taskModule->readAPIToken();
    }
    // The port is filled in here and not in refresh(), so a configuration change elsewhere does
    // not overwrite a number the user is still typing.
    m_port->setText(QString::number(m_configManager.config().tasks.apiPort));
    m_apiFooter->setText(TasksPaneModel::apiFooter(m_port->text()));
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { refresh(); });
    if (m_taskModule)
        connect(m_taskModule.get(), &TaskIntegrationModule::apiStateChanged, this, [this] { refresh(); });
    refresh();
    refreshToken();
}

void TasksPane::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Tasks"), TaskIntegrationConfig::help());
    layout->addWidget(pane);

    auto* main = new QNSettingsCard;
    // The toggles are created as off; the constructor's call to refresh() gives them their stored
    // values.
    m_overlay = main->addRow(new QNSettingsToggle(QStringLiteral("rectangle.inset.filled.and.person.filled"), std::nullopt,
                                                  QStringLiteral("Task Overlay"),
                                                  QStringLiteral("Keep a movable task counter on every workspace."), false));
    connect(m_overlay, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { m_configManager.updateConfig([on](HaldenConfig& c) { c.tasks.showOverlay = on; }); });
    main->addDivider();
    m_dictation = main->addRow(new QNSettingsToggle(QStringLiteral("mic.badge.plus"), std::nullopt, QStringLiteral("Create from Dictation"),
                                                    QStringLiteral("Turn spoken task commands into tasks instead of typing them."), false));
    connect(m_dictation, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { m_configManager.updateConfig([on](HaldenConfig& c) { c.tasks.createTasksFromDictation = on; }); });
    pane->addContent(withFooter(main, new QNSettingsFooterText(QStringLiteral(
                                          "Type “task” and a sentence, for example “task call Alex next Friday at 3pm high "
                                          "priority”. Dates, priority, effort and reminders are optional."))));

    // The section needs the module to work with, so it is left out when there is none.
    if (m_taskModule) pane->addContent(new VarnelSyncSection(m_configManager, m_taskModule));

    auto* advanced = new QWidget;
    auto* advancedColumn = new QVBoxLayout(advanced);
    advancedColumn->setContentsMargins(0, 0, 0, 0);
    advancedColumn->setSpacing(int(QNLayout::cardSpacing));

    auto* api = new QNSettingsCard(QStringLiteral("Local API"));
    auto* portLabel = new QNLabel(QStringLiteral("Port"), QNFonts::system(11), QNColors::textMuted);
    m_port = new QNLineEdit;
    m_port->setPlaceholder(QStringLiteral("17384"));
    m_port->setMonospaced(true);
    m_port->setFont(QNFonts::monospaced(11));
    m_port->setFixedWidth(58);
    // The footnote follows each keystroke, but the port is stored only on Return, so half-typed
    // numbers never reach the configuration.
    connect(m_port, &QLineEdit::textEdited, this, [this](const QString& text) { m_apiFooter->setText(TasksPaneModel::apiFooter(text)); });
    connect(m_port, &QLineEdit::returnPressed, this, &TasksPane::savePort);
    // A null state gives the status text for no module; refresh() replaces it when there is one.
    m_server = api->addRow(new QNSettingsRow(QStringLiteral("network"), std::nullopt, QStringLiteral("Server"),
                                             TasksPaneModel::statusText(nullptr), row({portLabel, m_port}, 8)));
    api->addDivider();
    m_localNetwork = api->addRow(new QNSettingsToggle(QStringLiteral("externaldrive.connected.to.line.below"), std::nullopt,
                                                      QStringLiteral("Allow Local Network"),
                                                      QStringLiteral("Let Home Assistant, robots and other LAN clients connect."), false));
    connect(m_localNetwork, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { m_configManager.updateConfig([on](HaldenConfig& c) { c.tasks.allowLocalNetwork = on; }); });
    api->addDivider();
    m_tokenText = new QNLabel(QString(), QNFonts::monospaced(11), QNColors::textMuted);
    m_tokenText->setFixedWidth(190);
    m_tokenText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    feedbackPrivate(m_tokenText, true);
    m_reveal = new QNSymbolButton(QStringLiteral("eye"), 12, QNColors::textMuted);
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { setTokenRevealed(!m_revealToken); });
    auto* copyButton = new QNSymbolButton(QStringLiteral("doc.on.doc"), 12, QNColors::textMuted);
    copyButton->setToolTip(QStringLiteral("Copy token"));
    copyButton->setAccessibleName(copyButton->toolTip());
    connect(copyButton, &QAbstractButton::clicked, this, &TasksPane::copyToken);
    m_tokenRow = api->addRow(new QNSettingsRow(QStringLiteral("key.fill"), std::nullopt, QStringLiteral("Bearer Token"),
                                               QStringLiteral("Stored in the keyring."), row({m_tokenText, m_reveal, copyButton}, 8)));
    auto* apiFooter = new QNSettingsFooterText(QString());
    // Only the label inside the footnote is kept, because its text is rewritten whenever the port
    // field changes.
    m_apiFooter = apiFooter->label();
    advancedColumn->addWidget(withFooter(api, apiFooter));

    auto* agents = new QNSettingsCard(QStringLiteral("AI Agents"));
    auto* copyConfig = new QNSettingsAccentButton(QStringLiteral("Copy Config"), QStringLiteral("doc.on.doc"));
    connect(copyConfig, &QAbstractButton::clicked, this, &TasksPane::copyMCPConfig);
    agents->addRow(new QNSettingsRow(QStringLiteral("cpu"), std::nullopt, QStringLiteral("Tasks MCP Server"),
                                     QStringLiteral("Create and manage tasks from AI agents."), copyConfig));
    advancedColumn->addWidget(withFooter(
        agents, new QNSettingsFooterText(QStringLiteral("Add the copied entry to an MCP-capable agent. It reads the token "
                                                        "from the keyring, so the config holds no credential."))));
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("tasks"), advanced);
    pane->addContent(m_advanced);

    auto* regenerate = new QNSettingsCard;
    auto* regenerateButton = new QNSettingsAccentButton(QStringLiteral("Regenerate"), std::nullopt, true);
    connect(regenerateButton, &QAbstractButton::clicked, this, &TasksPane::confirmRegenerate);
    regenerate->addRow(new QNSettingsRow(QStringLiteral("arrow.clockwise"), std::nullopt, QStringLiteral("Regenerate Token"),
                                         QStringLiteral("Immediately revokes the current API token."), regenerateButton));
    m_regenerateCard = regenerate;
    pane->addContent(regenerate);
}

void TasksPane::refresh() {
    // One copy of the task settings serves all three toggles, so they show the same moment of the
    // configuration.
    const TaskIntegrationConfig tasks = m_configManager.config().tasks;
    m_overlay->setOn(tasks.showOverlay);
    m_dictation->setOn(tasks.createTasksFromDictation);
    m_localNetwork->setOn(tasks.allowLocalNetwork);
    // Points into the module instead of copying; it is used only within this call.
    const TaskAPIState* state = m_taskModule ? &m_taskModule->apiState() : nullptr;
    if (QNLabel* subtitle = m_server->label()->subtitleLabel()) subtitle->setText(TasksPaneModel::statusText(state));
}

TasksPane::TokenState TasksPane::tokenState() const {
    // Saving outranks whatever the keyring reports: if it is locked during a regeneration, the row
    // still says that the token is being saved.
    if (m_regenerating) return TokenState::saving;
    // Without a module there is no keyring read to wait for, so the state counts as answered.
    if (!m_taskModule) return TokenState::answered;
    switch (m_taskModule->apiTokenState()) {
    case KeyringRead::State::reading: return TokenState::reading;
    case KeyringRead::State::locked: return TokenState::locked;
    case KeyringRead::State::answered: break;
    }
    return TokenState::answered;
}

// Redraws the whole token row from the current state, so callers change the members first and then
// call this.
void TasksPane::refreshToken() {
    const TokenState state = tokenState();
    const QString keyringText = state == TokenState::reading  ? QStringLiteral("Reading the keyring…")
                                : state == TokenState::saving ? QStringLiteral("Saving in the keyring…")
                                : state == TokenState::locked ? QStringLiteral("The keyring is locked")
                                                              : QString();
    // A token read before the keyring locked is still the one in use.
    const bool showsToken = state == TokenState::answered || (state == TokenState::locked && !m_token.isEmpty());
    // The keyring message takes the token's place when there is nothing to show. Locked with an
    // empty token gives "The keyring is locked"; locked with a token read earlier gives that
    // token, masked unless revealed.
    m_tokenText->setText(!showsToken ? keyringText : m_revealToken ? m_token : TasksPaneModel::maskedToken(m_token));
    // The subtitle follows the state alone, so the unlock message appears even while an earlier
    // token is still displayed above it.
    if (QNLabel* subtitle = m_tokenRow->label()->subtitleLabel())
        subtitle->setText(state == TokenState::locked ? KeyringRead::unlockMessage(QStringLiteral("the task API"))
                                                      : QStringLiteral("Stored in the keyring."));
    // The symbol and tooltip name what the next click does, not the present state: a revealed
    // token gets the struck-out eye and "Hide token".
    m_reveal->setSymbol(m_revealToken ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    m_reveal->setToolTip(m_revealToken ? QStringLiteral("Hide token") : QStringLiteral("Show token"));
    m_reveal->setAccessibleName(m_reveal->toolTip());
}

void TasksPane::setTokenRevealed(bool revealed) {
    m_revealToken = revealed;
    refreshToken();
}

void TasksPane::savePort() {
    // acceptedPort() gives no value for text it refuses. An accepted port is stored and the field
    // keeps what was typed.
    if (const auto port = TasksPaneModel::acceptedPort(m_port->text())) {
        m_configManager.updateConfig([port](HaldenConfig& c) { c.tasks.apiPort = *port; });
        return;
    }
    // Refused text is replaced by the stored port. The footnote has to be set by hand because
    // setText() does not emit textEdited.
    m_port->setText(QString::number(m_configManager.config().tasks.apiPort));
    m_apiFooter->setText(TasksPaneModel::apiFooter(m_port->text()));
}

void TasksPane::copy(const QString& text) {
    // The platform's pasteboard comes first; Qt's clipboard stands in when neither the caller nor
    // the registry supplied one.
    if (m_pasteboard)
        m_pasteboard->setPlainText(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

void TasksPane::copyToken() {
    // Nothing is known to copy while the keyring is asked or locked: the clipboard keeps what it holds.
    const TokenState state = tokenState();
    // Follows the same rule as the display: a locked keyring blocks copying only when no token was
    // read before, so a token the row can show can also be copied.
    if (state == TokenState::reading || state == TokenState::saving || (state == TokenState::locked && m_token.isEmpty())) return;
    copy(m_token);
}

void TasksPane::copyMCPConfig() {
    // Only a path derived from the application's directory goes into the entry; the token is not
    // passed along.
    copy(TasksPaneModel::mcpConfig(TasksPaneModel::tasksMCPPath(QCoreApplication::applicationDirPath())));
}

void TasksPane::regenerateToken() {
    if (!m_taskModule) {
        m_token.clear();
        setTokenRevealed(true);
        return;
    }
    // Set before the redraw and the request, so the row changes to the saving text at once and a
    // token change reported in the meantime does not replace m_token.
    m_regenerating = true;
    refreshToken();
    // The answer may come after the pane is closed. The QPointer turns null when the pane is
    // destroyed, and the callback then does nothing.
    QPointer<TasksPane> self = this;
    m_taskModule->generateAPIToken([self](const std::optional<QString>& token) {
        if (!self) return;
        // Cleared before setTokenRevealed(), whose redraw would otherwise still find the saving
        // state and hide the new token.
        self->m_regenerating = false;
        // A token the keyring refused is not shown: it would not open the API.
        self->m_token = token ? *token : QString();
        // The new token is revealed without a click, since the user now has to hand it to every
        // client.
        self->setTokenRevealed(true);
    });
}

void TasksPane::confirmRegenerate() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Regenerate the API Token?"),
                    QStringLiteral("Anything using the current token stops working until you give it the new one."),
                    QMessageBox::NoButton, window());
    box.addButton(QMessageBox::Cancel);
    QPushButton* confirm = box.addButton(QStringLiteral("Regenerate"), QMessageBox::DestructiveRole);
    // Cancel is the default, so pressing Return by habit does not replace the token.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // exec() blocks until the box closes. Only a click on Regenerate goes on; Cancel and Escape
    // leave the token unchanged.
    if (box.clickedButton() == confirm) regenerateToken();
}
