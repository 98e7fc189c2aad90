/*
 * Edits the dashboard address and the palette trigger, and shows which user the dashboard reports.
 * Edits go straight to the configuration, and configChanged brings outside changes back through
 * showStoredValues. The connection state has its own path: checkConnection asks the module, and
 * each step ends in setConnection, which stores the state and redraws the row from it. A check
 * starts when the program shows the pane or when the button is pressed, not when the address is
 * edited.
 */
#include "Halden/Settings/Integrations/TimeTrackingPane.h"

#include "CommandPalette/Integrations/TimeTrackingModule.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/Sections/TimeTrackingConfig.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

using TimeTrackingPaneModel::Connection;

// The state's text depends on its kind: a user name when connected, a whole message when failed,
// unused otherwise. A connected state with "user1" reads "Connected as user1".
QString TimeTrackingPaneModel::statusText(const Connection& connection) {
    switch (connection.kind) {
    case Connection::Kind::unchecked: return QStringLiteral("Checks who the dashboard thinks you are.");
    case Connection::Kind::checking: return QStringLiteral("Checking…");
    case Connection::Kind::connected: return QStringLiteral("Connected as ") + connection.text;
    case Connection::Kind::failed: return connection.text;
    }
    return {};
}

QString TimeTrackingPaneModel::failureText(const TimeTrackingError& error) {
    // A missing address is something the user can mend in this pane, so it gets an instruction
    // that points to the field. Other errors keep their own description.
    if (error.kind == TimeTrackingError::Kind::notConfigured)
        return QStringLiteral("Enter the Dashboard URL above, starting with http:// or https://");
    return error.description();
}

ConnectionLook TimeTrackingPaneModel::look(const Connection& connection) {
    switch (connection.kind) {
    case Connection::Kind::connected: return {QStringLiteral("checkmark.circle.fill"), QNSystemColors::green, statusText(connection)};
    case Connection::Kind::failed:
        return {QStringLiteral("exclamationmark.triangle.fill"), QNSystemColors::orange, statusText(connection)};
    case Connection::Kind::unchecked:
    // Neither state is a result yet, so both fall through to the plain look below, which carries
    // no colour.
    case Connection::Kind::checking: break;
    }
    return {QStringLiteral("network"), std::nullopt, statusText(connection)};
}

TimeTrackingPane::TimeTrackingPane(ConfigManager& configManager, std::shared_ptr<TimeTrackingModule> module, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Time Tracking"), TimeTrackingConfig::help());
    layout->addWidget(pane);

    const HaldenConfig config = configManager.config();
    auto* card = new QNSettingsCard;
    // The default address is passed separately from the stored one, so an empty setting stays
    // empty and is not filled in with the default.
    m_baseURL = card->addRow(new QNSettingsTextField(QStringLiteral("globe"), std::nullopt, QStringLiteral("Dashboard URL"),
                                                     TimeTrackingConfig::defaultBaseURL(), true, config.timeTracking.baseURL, 280));
    card->addDivider();
    m_row = card->addRow(new ConnectionRow(TimeTrackingPaneModel::look(m_connection), QStringLiteral("Check")));
    pane->addContent(card);
    pane->addContent(new QNSettingsFooterText(QStringLiteral(
        "Type tt in the palette, then a duration and a project: tt web 30m fixed checkout, tt 1h at 12 planning, tt 45 review.")));

    auto* triggerCard = new QNSettingsCard;
    m_trigger = triggerCard->addRow(new QNSettingsTriggerRow(config.search.trigger(TimeTrackingConfig::paletteEntry()), QStringLiteral("tt"),
                                                             QStringLiteral("Type this in the palette to log time.")));
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("timeTracking"), triggerCard);
    pane->addContent(m_advanced);

    connect(m_baseURL, &QNSettingsTextField::textEdited, this, [this](const QString& text) {
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.timeTracking.baseURL = text; });
    });
    connect(m_trigger, &QNSettingsTriggerRow::textEdited, this, [this](const QString& text) {
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.search.setTrigger(TimeTrackingConfig::paletteEntry(), text); });
    });
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { showStoredValues(); });
    connect(m_row->button(), &QAbstractButton::clicked, this, [this] { checkConnection(); });
    // Runs the initial state through the same method as later ones, so look, testing mark and
    // button agree from the start.
    setConnection(m_connection);
}

void TimeTrackingPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Nothing is cached: each show made by the program asks again. Spontaneous events, such as
    // restoring a minimized window, do not.
    if (!event->spontaneous()) checkConnection();
}

void TimeTrackingPane::checkConnection() {
    // The URL as stored: an empty field is checked as empty, never as the default dashboard.
    const QString baseURL = m_configManager.config().timeTracking.baseURL;
    // Set before anything can answer, so a result delivered at once replaces the checking state
    // and is not overwritten by it.
    setConnection({Connection::Kind::checking, {}});
    if (!m_module) {
        setConnection({Connection::Kind::failed, QStringLiteral("Integration is unavailable")});
        return;
    }
    // Checks are never cancelled: overlapping ones each apply their result, so the last to end decides.
    QPointer<TimeTrackingPane> self = this;
    // The address is passed with the call, so each check keeps the one it began with even if the
    // setting changes meanwhile.
    m_module->connectedUser(baseURL, [self](Result<QString, TimeTrackingError> result) {
        if (!self) return;
        self->setConnection(result ? Connection{Connection::Kind::connected, *result}
                                   : Connection{Connection::Kind::failed, TimeTrackingPaneModel::failureText(result.error())});
    });
}

// The state is replaced only here, which keeps the row in line with it. Assigning m_connection
// directly would leave the old look on screen.
void TimeTrackingPane::setConnection(Connection connection) {
    m_connection = std::move(connection);
    const bool checking = m_connection.kind == Connection::Kind::checking;
    m_row->setLook(TimeTrackingPaneModel::look(m_connection));
    m_row->setTesting(checking);
    // This blocks only clicks. Showing the pane again during a check still starts another, because
    // showEvent does not consult the button.
    m_row->button()->setEnabled(!checking);
}

// Shows values changed elsewhere; a field's own edits are already what it shows.
void TimeTrackingPane::showStoredValues() {
    // One copy serves both comparisons, so the two fields are matched against the same state.
    const HaldenConfig config = m_configManager.config();
    if (m_baseURL->text() != config.timeTracking.baseURL) m_baseURL->setText(config.timeTracking.baseURL);
    if (m_trigger->text() != config.search.trigger(TimeTrackingConfig::paletteEntry())) m_trigger->setText(config.search.trigger(TimeTrackingConfig::paletteEntry()));
}
