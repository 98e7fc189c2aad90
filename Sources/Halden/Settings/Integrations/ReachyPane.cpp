/*
 * Edits the Reachy agent's address and the music behaviour, and tests the connection through the
 * module. Each edit is written to the configuration at once; refresh then redraws the rows from
 * the configuration and from the pane's own test state. testConnection changes that state before
 * and after the module's answer and calls refresh each time. Since refresh uses the rows without
 * null checks, the constructor builds them all before its first call.
 */
#include "Halden/Settings/Integrations/ReachyPane.h"

#include "CommandPalette/Integrations/ReachyModule.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPointer>
#include <QVBoxLayout>

QString ReachyPaneModel::behaviorLabel(ReachyMusicBehavior behavior) {
    switch (behavior) {
    case ReachyMusicBehavior::none: return QStringLiteral("None");
    case ReachyMusicBehavior::lowerMacVolume: return QStringLiteral("Lower this computer's volume while talking");
    }
    // Reached only when the value matches neither case, which a cast from an int can produce; the
    // label is then empty.
    return {};
}

QList<QNOption> ReachyPaneModel::behaviorOptions() {
    QList<QNOption> options;
    // The list is written out by hand, so a new behaviour appears in the picker only once it is
    // added here. Its int value is what the selection handler casts back to the enum.
    for (ReachyMusicBehavior b : {ReachyMusicBehavior::none, ReachyMusicBehavior::lowerMacVolume})
        options.append({int(b), behaviorLabel(b)});
    return options;
}

// An empty address gives false even when idle, and a running test gives false whatever the address
// is.
bool ReachyPaneModel::canTest(const QString& storedBaseURL, bool isTesting) { return !isTesting && !storedBaseURL.isEmpty(); }

// The orange look stands for both an untested and a failed connection; only the message tells them
// apart.
ConnectionLook ReachyPaneModel::look(bool connectionOK, const QString& message) {
    if (connectionOK) return {QStringLiteral("checkmark.circle.fill"), QNSystemColors::green, message};
    return {QStringLiteral("network"), QNSystemColors::orange, message};
}

namespace {

// Adding the widgets to the layout makes the holder their parent, so several widgets can be passed
// on as one and are deleted with it.
QWidget* column(std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* w : widgets) layout->addWidget(w);
    return holder;
}

} // namespace

ReachyPane::ReachyPane(ConfigManager& configManager, std::shared_ptr<ReachyModule> module, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Reachy"), ReachyConfig::help());
    layout->addWidget(pane);

    const ReachyConfig reachy = configManager.config().reachy;
    auto* card = new QNSettingsCard;
    m_baseURL = card->addRow(new QNSettingsTextField(QStringLiteral("globe"), std::nullopt, QStringLiteral("Agent URL"),
                                                     QStringLiteral("http://reachy.local:8095"), true, reachy.baseURL, 280));
    card->addDivider();
    m_connection = card->addRow(new ConnectionRow(ReachyPaneModel::look(false, m_connectionMessage), QStringLiteral("Test")));
    pane->addContent(card);
    pane->addContent(new QNSettingsFooterText(
        QStringLiteral("This agent API has no authentication, so use a private network. The stock daemon on port 8000 isn't "
                       "supported. Search “Reachy” in the palette for its commands.")));

    auto* music = new QNSettingsCard(QStringLiteral("Music on this computer"));
    m_behavior = music->addRow(new QNSettingsPicker(QStringLiteral("speaker.wave.2"), std::nullopt, QStringLiteral("While Reachy Is Talking"),
                                                    QStringLiteral("Only affects this computer's output."), int(reachy.musicBehavior),
                                                    ReachyPaneModel::behaviorOptions()));
    m_ceilingDivider = music->addRow(new QNSettingsRowDivider);
    // The stepper runs from 0 to 100 in steps of 5. The stored number goes through clampedPercent
    // for display, while an edited value is stored as the stepper reports it.
    m_ceiling = music->addRow(new QNSettingsStepper(QStringLiteral("speaker.wave.1"), std::nullopt, QStringLiteral("Volume Ceiling"),
                                                    QStringLiteral("Lower only when output is above this level."),
                                                    ReachyConfig::clampedPercent(reachy.duckVolumePercent), 0, 100, 5,
                                                    QStringLiteral("%")));
    auto* footer = new QNSettingsFooterText(
        QStringLiteral("Quorlin never raises or unmutes audio, and restores its own change when the conversation ends. "
                       "Manual volume changes are respected."));
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("reachy"), column({music, footer}));
    pane->addContent(m_advanced);

    connect(m_baseURL, &QNSettingsTextField::textEdited, this, [this](const QString& text) {
        // The text is captured by reference, which is valid only while updateConfig runs the
        // lambda within this call.
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.reachy.baseURL = text; });
    });
    connect(m_behavior, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& value) {
        m_configManager.updateConfig([&value](HaldenConfig& c) { c.reachy.musicBehavior = ReachyMusicBehavior(value.toInt()); });
    });
    connect(m_ceiling, &QNSettingsStepper::valueEdited, this, [this](qint64 value) {
        m_configManager.updateConfig([value](HaldenConfig& c) { c.reachy.duckVolumePercent = value; });
    });
    connect(m_connection->button(), &QAbstractButton::clicked, this, [this] { testConnection(); });
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { refresh(); });
    // The first refresh sets what nothing above does: whether the ceiling rows are visible and
    // whether the button is enabled.
    refresh();
}

void ReachyPane::testConnection() {
    // The row keeps its last outcome while the test runs.
    m_isTesting = true;
    refresh();
    // A pane can be built with an empty module pointer. The test then fails at once, and the flag
    // is cleared before refresh, or the button would stay disabled.
    if (!m_module) {
        m_connectionOK = false;
        m_connectionMessage = QStringLiteral("Integration is unavailable");
        m_isTesting = false;
        refresh();
        return;
    }
    // The test finishes even when the pane goes; a gone pane is left alone.
    QPointer<ReachyPane> self = this;
    // Must come before the test: testConnection takes no address, so the module has to be given
    // the stored settings first.
    m_module->apply(m_configManager.config().reachy); // the address just saved
    m_module->testConnection([self](Result<ReachyConnectionReport, ReachyError> result) {
        if (!self) return;
        self->m_connectionOK = result.has_value();
        // error() may be read only when the result holds no value, so the check of the result
        // decides which text is taken.
        self->m_connectionMessage = result ? result->summary() : result.error().description();
        // Cleared before refresh, because canTest reads this flag to enable the button again.
        self->m_isTesting = false;
        self->refresh();
    });
}

void ReachyPane::refresh() {
    const ReachyConfig reachy = m_configManager.config().reachy;
    // Equal text is not written back, so the notification that follows the user's own typing
    // leaves the field alone.
    if (m_baseURL->text() != reachy.baseURL) m_baseURL->setText(reachy.baseURL);
    m_behavior->setSelection(int(reachy.musicBehavior));
    // Only while lowering; "None" hides the ceiling and keeps its stored value.
    const bool lowering = reachy.musicBehavior == ReachyMusicBehavior::lowerMacVolume;
    // The divider and the stepper are hidden together, otherwise a loose line would remain under
    // the picker.
    m_ceilingDivider->setVisible(lowering);
    m_ceiling->setVisible(lowering);
    m_ceiling->setValue(ReachyConfig::clampedPercent(reachy.duckVolumePercent));
    m_connection->setLook(ReachyPaneModel::look(m_connectionOK, m_connectionMessage));
    m_connection->setTesting(m_isTesting);
    // Judged by the stored address, not the field's text: once an emptied field has been saved and
    // the change announced, the button goes disabled.
    m_connection->button()->setEnabled(ReachyPaneModel::canTest(reachy.baseURL, m_isTesting));
}
