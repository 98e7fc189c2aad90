/*
 * Builds the Obsidian settings pane and keeps it in step with the stored configuration, the vault
 * detector and the command line check. Edits leave through updateConfig, and the configChanged
 * notification brings stored values back into the rows. Showing the pane runs refreshState, which
 * paints the cached results first and then, if needed, starts a check that answers through a
 * callback. Those answers pass through setCLIDetected and setDetectedVaults, which move or rebuild
 * rows inside the cards the constructor made, so the cards must exist before either is called.
 */
#include "Halden/Settings/Integrations/ObsidianPane.h"

#include "CommandPalette/Tools/ObsidianCLI.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QShowEvent>
#include <QVBoxLayout>

using Mode = ObsidianConfig::QuickCaptureMode;

namespace {
constexpr qreal rowDividerInset = 48;
} // namespace

// False covers both "checked and absent" and "not checked yet": the constructor passes false
// before any check has run.
ConnectionLook ObsidianPaneModel::cliLook(bool cliDetected) {
    if (cliDetected)
        return {QStringLiteral("checkmark.circle.fill"), QNSystemColors::green,
                QStringLiteral("Verified. Content search and daily capture are available.")};
    return {QStringLiteral("terminal"), QNSystemColors::orange, QStringLiteral("Not detected. Filename search still works.")};
}

QList<QNOption> ObsidianPaneModel::vaultOptions(const QStringList& vaultNames) {
    // Names "Work" and "Home" give three options with the values "", "Work" and "Home". The empty
    // value is the one preferredVault turns back into no stored vault.
    QList<QNOption> options{{QString(), QStringLiteral("Active Vault")}};
    for (const QString& name : vaultNames) options.append({name, name});
    return options;
}

// An unset preference becomes the empty string, which is the value of the "Active Vault" option,
// so the picker still has an entry to select. preferredVault is the inverse.
QString ObsidianPaneModel::vaultSelection(const ObsidianConfig& config) { return config.preferredVault.value_or(QString()); }

std::optional<QString> ObsidianPaneModel::preferredVault(const QString& choice) {
    if (choice.isEmpty()) return std::nullopt;
    return choice;
}

QString ObsidianPaneModel::quickCaptureValue(Mode mode) {
    return mode == Mode::quickNote ? QStringLiteral("Quick Note") : QStringLiteral("Daily Note");
}

QuickCapturePage::QuickCapturePage(ConfigManager& configManager, QWidget* parent)
    // A footer with Done and no save action: the way back, also by Escape.
    : QNSheetView(QStringLiteral("Quick Capture"), QStringLiteral("Done"), QStringLiteral("Done"), false, false,
                  [this] { qnSheetDismiss(this)(); }, {}, parent) {
    // Each option carries the mode as an int, and the handler below casts it back to Mode, so the
    // values here must stay those of the enum.
    const QList<QNChoiceOption> options{
        {int(Mode::dailyNote), QStringLiteral("Daily Note"), QStringLiteral("Append the typed text to today's daily note."),
         std::nullopt, std::nullopt},
        {int(Mode::quickNote), QStringLiteral("Quick Note"), QStringLiteral("Create a new timestamped note with the typed text."),
         std::nullopt, std::nullopt},
    };
    m_choices = new QNChoiceList(int(configManager.config().obsidian.quickCaptureMode), options);
    // The lambda holds a reference to the configuration manager, not a copy, so the manager must
    // outlive this page.
    connect(m_choices, &QNChoiceList::selectionEdited, this, [&configManager](const QVariant& value) {
        configManager.updateConfig([&](HaldenConfig& c) { c.obsidian.quickCaptureMode = Mode(value.toInt()); });
    });
    addContent(m_choices);
}

ObsidianPane::ObsidianPane(ConfigManager& configManager, ObsidianVaultDetector& detector, ObsidianCLI& cli, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_detector(detector), m_cli(cli) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Obsidian"), ObsidianConfig::help());
    layout->addWidget(pane);
    const HaldenConfig config = configManager.config();

    // The command line's status stands first while it is not verified, then moves into Advanced.
    m_cliBlock = new QWidget;
    auto* cliColumn = new QVBoxLayout(m_cliBlock);
    cliColumn->setContentsMargins(0, 0, 0, 0);
    m_cliCard = new QNSettingsCard;
    // Starts with the "Not detected" look; refreshState replaces it with the cached answer when
    // the pane is first shown.
    m_cliRow = m_cliCard->addRow(new ConnectionRow(QStringLiteral("Obsidian CLI"), ObsidianPaneModel::cliLook(false), QStringLiteral("Check")));
    cliColumn->addWidget(m_cliCard);
    cliColumn->addWidget(new QNSettingsFooterText(QStringLiteral(
        "Turn on the CLI in Obsidian under Settings, General. Filename search and note creation work without it.")));
    pane->addContent(m_cliBlock);

    m_vaultCard = new QNSettingsCard;
    m_quickCaptureRow = m_vaultCard->addRow(new QNSettingsNavigationRow(
        QStringLiteral("bolt.fill"), std::nullopt, QStringLiteral("Quick Capture"), QStringLiteral("What Ctrl+Enter does in Obsidian mode."),
        ObsidianPaneModel::quickCaptureValue(config.obsidian.quickCaptureMode)));
    pane->addContent(m_vaultCard);
    pane->addContent(new QNSettingsFooterText(QStringLiteral(
        "In Obsidian mode, Enter opens the selected note and Shift+Enter creates a note with the typed name. Content search needs the CLI.")));

    m_advancedCard = new QNSettingsCard;
    m_trigger = m_advancedCard->addRow(new QNSettingsTriggerRow(config.search.trigger(ObsidianConfig::paletteEntry()), QStringLiteral("ob"),
                                                                QStringLiteral("Type this in the palette to enter Obsidian mode.")));
    // Separates the trigger from the command line row, which is not in this card yet. The divider
    // stays hidden until setCLIDetected moves the row in below it.
    m_advancedDivider = m_advancedCard->addRow(new QNSettingsRowDivider(rowDividerInset));
    m_advancedDivider->setVisible(false);
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("obsidian"), m_advancedCard);
    pane->addContent(m_advanced);

    // Each call builds a new page, so its list starts from the mode stored at that moment and not
    // from an earlier visit.
    m_quickCapture = new QNPagePresented(this, {}, [this]() -> QWidget* {
        auto* page = new QuickCapturePage(m_configManager);
        page->cancelButton()->setFocus(Qt::OtherFocusReason); // Escape reaches the page
        return page;
    });
    connect(m_quickCaptureRow, &QAbstractButton::clicked, this, [this] { m_quickCapture->setPresented(true); });
    connect(m_trigger, &QNSettingsTriggerRow::textEdited, this, [this](const QString& text) {
        // The text is captured by reference, so this relies on updateConfig running the lambda
        // before it returns.
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.search.setTrigger(ObsidianConfig::paletteEntry(), text); });
    });
    connect(m_cliRow->button(), &QAbstractButton::clicked, this, [this] { recheckCLI(); });
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { showStoredValues(); });
}

void ObsidianPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Only a show requested by the program refreshes the state.
    if (!event->spontaneous()) refreshState();
}

// On each showing: the vaults found so far and the cached check; a check only when none is cached, then the
// command line's vault list when it is verified. Results reach only a living pane.
void ObsidianPane::refreshState() {
    m_detector.scanIfNeeded();
    setDetectedVaults(m_detector.vaultNames());
    setCLIDetected(m_cli.isAvailable());
    QPointer<ObsidianPane> self(this);
    // m_cliDetected is read when the lambda runs, not when it is made, so the same lambda serves
    // the cached path and the end of a check.
    auto listVaultsIfVerified = [self] {
        if (self && self->m_cliDetected) self->refreshVaults({});
    };
    // A cached positive answer skips the check, so the row never enters its testing state here and
    // only the vault list is renewed.
    if (m_cliDetected) return listVaultsIfVerified();
    // Set before the call, so that a callback running at once would still be the last to change
    // the checking state.
    setChecking(true);
    m_cli.checkAvailability([self, listVaultsIfVerified] {
        if (!self) return;
        self->setCLIDetected(self->m_cli.isAvailable());
        self->setChecking(false);
        listVaultsIfVerified();
    });
}

// Until the new answer arrives the row keeps its old look and place, because setCLIDetected runs
// only in the callback.
void ObsidianPane::recheckCLI() {
    setChecking(true);
    m_cli.resetAvailability();
    QPointer<ObsidianPane> self(this);
    m_cli.checkAvailability([self] {
        if (!self) return;
        self->setCLIDetected(self->m_cli.isAvailable());
        // A negative answer ends the check here. A positive one leaves the button disabled until
        // the vault list is back, as only the callback passed to refreshVaults clears the state.
        if (!self->m_cliDetected) return self->setChecking(false);
        self->refreshVaults([self] {
            if (self) self->setChecking(false);
        });
    });
}

void ObsidianPane::refreshVaults(std::function<void()> done) {
    QPointer<ObsidianPane> self(this);
    m_detector.refreshViaCLI([self, done] {
        if (!self) return;
        self->setDetectedVaults(self->m_detector.vaultNames());
        // refreshState passes an empty function, and calling an empty std::function would throw.
        // If the pane is gone, the early return above drops this callback too.
        if (done) done();
    });
}

// One row serves both states and moves between two cards: the card at the top while the command
// line is not detected, the Advanced card once it is.
void ObsidianPane::setCLIDetected(bool detected) {
    m_cliDetected = detected;
    m_cliRow->setLook(ObsidianPaneModel::cliLook(detected));
    if (detected) {
        m_advancedCard->addWidget(m_cliRow);
    } else {
        m_cliCard->addWidget(m_cliRow);
    }
    // Qt hides a widget when its parent changes, so the row has to be shown again after the move.
    m_cliRow->show();
    // Hiding the whole block also removes the hint about turning on the CLI, which would make no
    // sense once it is detected.
    m_cliBlock->setVisible(!detected);
    m_advancedDivider->setVisible(detected);
}

void ObsidianPane::setChecking(bool checking) {
    m_isChecking = checking;
    m_cliRow->setTesting(checking);
    // The button stays disabled for the length of a check, so a click cannot start a second one
    // meanwhile.
    m_cliRow->button()->setEnabled(!checking);
}

void ObsidianPane::setDetectedVaults(const QStringList& names) {
    // Unchanged names keep the existing picker. On the first call with no vaults both lists are
    // empty and there is no picker, so the test is false == false and nothing is built; a first
    // list of "Work" differs from the empty one and goes on.
    if (names == m_detectedVaults && (m_vaultPicker != nullptr) == !names.isEmpty()) return;
    m_detectedVaults = names;
    // On the first build both pointers are null, which delete accepts. They are cleared afterwards
    // because showStoredValues tests m_vaultPicker before using it.
    delete m_vaultPicker;
    delete m_vaultDivider;
    m_vaultPicker = nullptr;
    m_vaultDivider = nullptr;
    if (names.isEmpty()) return;
    m_vaultPicker = new QNSettingsPicker(QStringLiteral("books.vertical"), std::nullopt, QStringLiteral("Preferred Vault"),
                                         QStringLiteral("Active Vault uses whichever vault is open."),
                                         ObsidianPaneModel::vaultSelection(m_configManager.config().obsidian),
                                         ObsidianPaneModel::vaultOptions(names));
    m_vaultDivider = new QNSettingsRowDivider(rowDividerInset);
    auto* rows = m_vaultCard->body()->rows();
    // Both go in at index 0, the divider first, so the final order is picker, divider, Quick
    // Capture.
    rows->insertWidget(0, m_vaultDivider);
    rows->insertWidget(0, m_vaultPicker);
    connect(m_vaultPicker, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& choice) {
        m_configManager.updateConfig(
            [&](HaldenConfig& c) { c.obsidian.preferredVault = ObsidianPaneModel::preferredVault(choice.toString()); });
    });
}

// Shows values changed elsewhere (and the quick-capture page's choice); a field's own edits are already shown.
void ObsidianPane::showStoredValues() {
    const HaldenConfig config = m_configManager.config();
    m_quickCaptureRow->setValue(ObsidianPaneModel::quickCaptureValue(config.obsidian.quickCaptureMode));
    // There is no picker while no vault is known. The stored preference is then left as it is and
    // selected when a picker is built.
    if (m_vaultPicker) m_vaultPicker->setSelection(ObsidianPaneModel::vaultSelection(config.obsidian));
    if (m_trigger->text() != config.search.trigger(ObsidianConfig::paletteEntry())) m_trigger->setText(config.search.trigger(ObsidianConfig::paletteEntry()));
}
