/*
 * Builds the Advanced settings page card by card and carries out what its buttons ask for. The
 * constructor first fills the gaps in the Environment, then creates the widgets, and only then
 * listens to the configuration. Switches write single fields through ConfigManager, and its
 * configChanged signal leads to reload(), which brings the widgets in line with the stored values.
 * Copying logs reads and filters on a worker and reports the outcome in the row's subtitle for two
 * seconds. Clearing, resetting and importing each ask first; an import keeps the chosen path in
 * m_importFile until the question is answered.
 */
#include "Halden/Settings/Advanced/AdvancedPane.h"

#include "Halden/Settings/Advanced/AdvancedPaneModel.h"
#include "Halden/Settings/Advanced/FeedbackCard.h"
#include "Halden/Settings/Advanced/FeedbackConnection.h"
#include "Halden/Settings/Advanced/LogSource.h"
#include "Halden/Settings/GeneralPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Services/UsageAnalytics.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Sheets/QNAlert.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Windows/QNOpenPanel.h"
#include "HaldenCore/UI/Windows/QNSavePanel.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "VododoziZer/Device.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace APM = AdvancedPaneModel;

AdvancedPane::AdvancedPane(ConfigManager& configManager, QWidget* parent) : AdvancedPane(configManager, Environment{}, parent) {}

// Everything filled in here is used later without another look at the defaults, so these lines
// come before the first card is built. now, version, buildNumber and analytics may stay empty:
// they are resolved where they are used. The configuration manager is held by reference and has to
// outlive the pane.
AdvancedPane::AdvancedPane(ConfigManager& configManager, Environment environment, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_environment(std::move(environment)) {
    // The dashboard shares the pane's recorder and configuration unless its own environment
    // already names others.
    if (!m_environment.analyticsPage.analytics) m_environment.analyticsPage.analytics = m_environment.analytics;
    if (!m_environment.analyticsPage.config) m_environment.analyticsPage.config = &m_configManager;
    if (!m_environment.feedback) m_environment.feedback = FeedbackConnection::standard();
    if (!m_environment.logs) m_environment.logs = FileLogSource::quorlinLog();
    if (!m_environment.pasteboard) m_environment.pasteboard = PlatformRegistry::shared().get<Pasteboard>();
    if (!m_environment.chooseExportFile)
        m_environment.chooseExportFile = [](QWidget* parent) {
            return QNSavePanel::chooseFile(parent, QStringLiteral("Export Quorlin Configuration"), QStringLiteral("halden-config.json"),
                                           {QNSavePanel::jsonFilter()});
        };
    if (!m_environment.chooseImportFile)
        m_environment.chooseImportFile = [](QWidget* parent) {
            return QNOpenPanel::chooseFile(parent, QStringLiteral("Import Quorlin Configuration"), {QNSavePanel::jsonFilter()});
        };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new QNSettingsPane(QStringLiteral("Advanced"), std::nullopt, true);
    layout->addWidget(m_pane);
    m_pane->addContent(buildDiagnosticsCard());
    LogViewerView::Environment logEnvironment{m_environment.logs, m_environment.pasteboard, m_environment.now};
    m_logViewer = new LogViewerView(logEnvironment);
    m_logSection = new QNSettingsAdvanced(QStringLiteral("Log Viewer"), QStringLiteral("advanced.logViewer"), m_logViewer);
    m_pane->addContent(m_logSection);
    m_pane->addContent(buildAnalyticsCard());
    m_feedbackCard = new FeedbackCard(configManager, m_environment.feedback);
    m_pane->addContent(m_feedbackCard);
    m_pane->addContent(buildConfigurationCard());
    m_pane->addContent(buildMaintenanceCard());
    m_pane->contentLayout()->addStretch(1);

    // The sheet is given a factory, not a view, so each AnalyticsView it makes gets the dashboard
    // environment as it stands at that moment.
    m_analyticsPage = qnSheet(this, 720, 560, {}, [this] { return new AnalyticsView(m_environment.analyticsPage); });
    // One timer serves all copies. Starting it while it runs begins the 2000 ms again, so a second
    // copy after 1.5 s keeps its message for the full two seconds.
    m_copyOutcome.setSingleShot(true);
    m_copyOutcome.setInterval(copiedDurationMs);
    connect(&m_copyOutcome, &QTimer::timeout, this, [this] { m_copyLogsRow->label()->subtitleLabel()->setText(APM::copyLogsSubtitle); });
    // Connected and called last because reload() dereferences widgets from the diagnostics and
    // analytics cards without null checks. The first call also sets the data path and the
    // visibility of the analytics rows, which the builders leave open.
    connect(&m_configManager, &ConfigManager::configChanged, this, &AdvancedPane::reload);
    reload();
}

// The alert is a child of the window, not of the pane, so it would stay on screen after the pane
// has gone. deleteLater() lets a box that is just delivering its answer finish first, which
// matters when that answer is what tears the pane down. Both pointers are QPointers and read as
// null once their box is deleted.
AdvancedPane::~AdvancedPane() {
    if (m_alert) m_alert->deleteLater();
    if (m_importQuestion) m_importQuestion->deleteLater();
}

UsageAnalytics& AdvancedPane::analytics() const {
    return m_environment.analytics ? *m_environment.analytics : UsageAnalytics::shared();
}

QWidget* AdvancedPane::buildDiagnosticsCard() {
    auto* card = new QNSettingsCard;
    const GeneralConfig general = m_configManager.config().general;
    m_debugLogging = card->addRow(new QNSettingsToggle(QStringLiteral("ladybug"), std::nullopt, QStringLiteral("Debug Logging"),
                                                       QStringLiteral("Log verbose details for troubleshooting."), general.debugLogging));
    card->addDivider();
    m_copyLogs = new QNSettingsAccentButton(QStringLiteral("Copy"));
    m_copyLogsRow = card->addRow(new QNSettingsRow(QStringLiteral("doc.on.doc"), std::nullopt, QStringLiteral("Copy Recent Logs"),
                                                   APM::copyLogsSubtitle, m_copyLogs));
    card->addDivider();
    m_fuzzyExplorer = card->addRow(new QNSettingsToggle(QStringLiteral("magnifyingglass"), std::nullopt, QStringLiteral("Fuzzy Score Explorer"),
                                                        QStringLiteral("Typing { in the palette shows every item with its score."),
                                                        general.enableFuzzyExplorer));
    // Changes one field inside the manager's configuration. Storing back the copy taken above
    // would undo whatever else has changed since the card was built.
    connect(m_debugLogging, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { m_configManager.updateConfig([on](HaldenConfig& c) { c.general.debugLogging = on; }); });
    connect(m_fuzzyExplorer, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { m_configManager.updateConfig([on](HaldenConfig& c) { c.general.enableFuzzyExplorer = on; }); });
    connect(m_copyLogs, &QAbstractButton::clicked, this, &AdvancedPane::copyRecentLogs);
    return card;
}

QWidget* AdvancedPane::buildAnalyticsCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Local Usage Analytics"));
    m_analytics = card->addRow(new QNSettingsToggle(QStringLiteral("chart.bar.xaxis"), std::nullopt, QStringLiteral("Local Usage Analytics"),
                                                    QStringLiteral("Record feature usage to a local file. Nothing is sent anywhere."),
                                                    m_configManager.config().general.enableAnalytics));
    // The rows that depend on recording, dividers included, share one container, so reload() can
    // show or hide them as a unit.
    m_analyticsRows = new QWidget;
    auto* rows = new QVBoxLayout(m_analyticsRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new QNSettingsRowDivider(48));
    m_dataPath = new QNLabel(QString(), QNFonts::system(11), QNColors::textMuted);
    m_dataPath->setWordWrap(false);
    m_dataPath->setMinimumWidth(80);
    m_dataPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(new QNSettingsRow(QStringLiteral("doc"), std::nullopt, QStringLiteral("Data Stored At"), std::nullopt, m_dataPath));
    rows->addWidget(new QNSettingsRowDivider(48));
    m_viewAnalytics = new QNSettingsNavigationRow(QStringLiteral("chart.pie"), std::nullopt, QStringLiteral("View Analytics"),
                                                  std::nullopt, std::nullopt);
    rows->addWidget(m_viewAnalytics);
    card->addWidget(m_analyticsRows);

    // The flag is up only while updateConfig() runs, so reload() animates the rows only when it is
    // called from within that call. Changes from elsewhere, such as an import, switch the rows at
    // once. If configChanged were delivered later, through a queued connection, the animation
    // would be lost.
    connect(m_analytics, &QNSettingsToggle::isOnEdited, this, [this](bool on) {
        m_revealNext = true;
        m_configManager.updateConfig([on](HaldenConfig& c) { c.general.enableAnalytics = on; });
        m_revealNext = false;
    });
    // m_analyticsPage is still null when this is connected, since the constructor creates the
    // sheet after the cards. The lambda reads the member on the click, by which time it is set.
    connect(m_viewAnalytics, &QAbstractButton::clicked, this, [this] { m_analyticsPage->setPresented(true); });
    return card;
}

QWidget* AdvancedPane::buildConfigurationCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Configuration"));
    m_export = new QNSettingsAccentButton(QStringLiteral("Export…"));
    card->addRow(new QNSettingsRow(QStringLiteral("square.and.arrow.up"), std::nullopt, QStringLiteral("Export Configuration"),
                                   std::nullopt, m_export));
    card->addDivider();
    m_import = new QNSettingsAccentButton(QStringLiteral("Import…"));
    card->addRow(new QNSettingsRow(QStringLiteral("square.and.arrow.down"), std::nullopt, QStringLiteral("Import Configuration"),
                                   std::nullopt, m_import));
    card->addDivider();
    // A version that is set wins even when it is an empty string. Likewise a buildNumber function
    // that is set has the last word: if it returns nullopt, the device's build is not asked for.
    const QString version = m_environment.version.value_or(QCoreApplication::applicationVersion());
    const std::optional<QString> build = m_environment.buildNumber ? m_environment.buildNumber() : VododoziZer::Device::build();
    m_version = new QNLabel(GeneralPaneModel::appVersionString(version, build), QNFonts::system(13), QNColors::textMuted);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addRow(new QNSettingsRow(QStringLiteral("info.circle"), std::nullopt, QStringLiteral("Version"), std::nullopt, m_version));
    connect(m_export, &QAbstractButton::clicked, this, &AdvancedPane::exportConfig);
    connect(m_import, &QAbstractButton::clicked, this, &AdvancedPane::importConfig);
    return card;
}

QWidget* AdvancedPane::buildMaintenanceCard() {
    auto* card = new QNSettingsCard;
    m_clearAnalytics = new QNSettingsAccentButton(QStringLiteral("Clear"), std::nullopt, true);
    card->addRow(new QNSettingsRow(QStringLiteral("trash"), std::nullopt, QStringLiteral("Clear Analytics Data"),
                                   QStringLiteral("Delete all locally recorded usage events."), m_clearAnalytics));
    card->addDivider();
    m_reset = new QNSettingsAccentButton(QStringLiteral("Reset"), std::nullopt, true);
    card->addRow(new QNSettingsRow(QStringLiteral("arrow.counterclockwise"), std::nullopt, QStringLiteral("Reset to Basic Configuration"),
                                   QStringLiteral("Restore all settings and shortcuts to the basic defaults."), m_reset));
    connect(m_clearAnalytics, &QAbstractButton::clicked, this, &AdvancedPane::askToClearAnalytics);
    connect(m_reset, &QAbstractButton::clicked, this, &AdvancedPane::askToReset);
    return card;
}

// Runs on every configChanged, those raised by this pane's own switches included, so it must
// remain harmless when nothing differs.
void AdvancedPane::reload() {
    const GeneralConfig general = m_configManager.config().general;
    m_debugLogging->setOn(general.debugLogging);
    m_fuzzyExplorer->setOn(general.enableFuzzyExplorer);
    m_analytics->setOn(general.enableAnalytics);
    // True when the rows are in the wrong state: hidden while recording is on (true == true), or
    // shown while it is off (false == false). isHidden() is used because isVisible() is also false
    // for a child whose window has not been shown yet, as during construction, and would then say
    // nothing about the rows themselves.
    if (m_analyticsRows->isHidden() == general.enableAnalytics) {
        if (m_revealNext) qnRevealAnimated(m_analyticsRows, general.enableAnalytics, QNMotion::revealTransition(), QNMotion::reveal());
        else m_analyticsRows->setVisible(general.enableAnalytics);
    }
    // One line, shortened in the middle.
    const QString path = analytics().dataFileURL();
    // The label holds the shortened text, at most 420 pixels wide, so selecting it yields the
    // ellipsis too; the tooltip has the full path.
    m_dataPath->setToolTip(path);
    m_dataPath->setText(QFontMetrics(m_dataPath->font()).elidedText(path, Qt::ElideMiddle, 420));
}

// Logs

void AdvancedPane::copyRecentLogs() {
    // The worker gets its own shared pointer and start time and touches neither the pane nor its
    // widgets, so the log source stays alive for the read even if the pane goes away meanwhile.
    const std::shared_ptr<LogSource> source = m_environment.logs;
    // 300 seconds back from the injected clock or the real one: a click at 12:00:00 asks for lines
    // since 11:55:00.
    const QDateTime since = (m_environment.now ? m_environment.now() : QDateTime::currentDateTime()).addSecs(-5 * 60);
    // Each copy finishes on its own and copies what it read.
    runOnWorker<Result<QString, QString>>(
        this,
        [source, since]() -> Result<QString, QString> {
            const Result<QStringList, QString> lines = source->history(since);
            if (!lines) return failure(lines.error());
            QStringList ours;
            // The parser only selects here: the raw text of each matching entry is kept, not a
            // reformatted one. No match gives an empty string, which counts as success.
            for (const LogEntry& entry : LogFilters::parseMatching(*lines, LogFilter::all)) ours.append(entry.raw);
            return ours.join(u'\n');
        },
        [this](Result<QString, QString> text) {
            if (!text) {
                // Nothing is copied: the clipboard keeps what the user had.
                showCopyOutcome(APM::logReadFailure(text.error()));
                return;
            }
            if (m_environment.pasteboard) m_environment.pasteboard->setPlainText(*text);
            showCopyOutcome(APM::logsCopied);
        });
}

void AdvancedPane::showCopyOutcome(const QString& subtitle) {
    // Success and failure share this path, and the timer puts the usual subtitle back after
    // either.
    m_copyLogsRow->label()->subtitleLabel()->setText(subtitle);
    m_copyOutcome.start();
}

// Alerts

QMessageBox* AdvancedPane::showAlert(const QString& title, const QString& message) {
    // At most one alert exists at a time: a new one replaces the last, whose handlers may still be
    // running, hence the deferred deletion. The box is returned without buttons and not yet open;
    // callers add theirs and call open(). Closing deletes it and clears m_alert. The title is
    // passed twice, as the window title and as the main text.
    if (m_alert) m_alert->deleteLater();
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, window());
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_alert = box;
    return box;
}

void AdvancedPane::showError(const QString& title, const QString& message) {
    // Reuses the warning box and changes only the icon. open() returns at once, so callers go on
    // before the error is dismissed.
    QMessageBox* box = showAlert(title, message);
    box->setIcon(QMessageBox::Critical);
    box->addButton(QMessageBox::Ok);
    box->open();
}

void AdvancedPane::askToClearAnalytics() {
    // open() does not wait for the answer, so the deletion happens in the handler. Only the Clear
    // button's own pointer triggers it; Cancel and Escape end without effect. Cancel is the
    // default button, so pressing Return does not delete anything. With the pane as context
    // object, the handler is dropped if the pane is destroyed first.
    QMessageBox* box = showAlert(QStringLiteral("Clear Analytics Data?"),
                                 QStringLiteral("This deletes every recorded usage event. This action cannot be undone."));
    box->addButton(QMessageBox::Cancel);
    QPushButton* clear = box->addButton(QStringLiteral("Clear"), QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    connect(box, &QMessageBox::buttonClicked, this, [this, clear](QAbstractButton* clicked) {
        if (clicked == clear) analytics().clearData();
    });
    box->open();
}

void AdvancedPane::askToReset() {
    // Works like askToClearAnalytics(): the configuration is reset only when the clicked button is
    // the Reset button created here.
    QMessageBox* box = showAlert(QStringLiteral("Reset to Basic Configuration?"),
                                 QStringLiteral("This will restore all settings and shortcuts to the basic defaults designed for "
                                                "general use. This action cannot be undone."));
    box->addButton(QMessageBox::Cancel);
    QPushButton* reset = box->addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    connect(box, &QMessageBox::buttonClicked, this, [this, reset](QAbstractButton* clicked) {
        if (clicked == reset) m_configManager.resetToDefaults();
    });
    box->open();
}

// Configuration files

void AdvancedPane::exportConfig() {
    // Nullopt means that no file was chosen and ends the export without a message. A successful
    // export is silent too; only a failure opens an alert.
    const std::optional<QString> file = m_environment.chooseExportFile(window());
    if (!file) return;
    if (auto exported = m_configManager.exportConfig(*file); !exported)
        showError(QStringLiteral("Couldn't export the configuration."), exported.error().description());
}

void AdvancedPane::importConfig() {
    // The chooser comes first, so backing out of it leaves an earlier question and its file as
    // they were.
    const std::optional<QString> file = m_environment.chooseImportFile(window());
    if (!file) return;
    // The earlier question goes before the new path is stored: its Cancel answer resets
    // m_importFile and must not wipe the new choice. Deleting through a null QPointer does
    // nothing.
    delete m_importQuestion.data(); // an earlier question goes unanswered
    m_importFile = file;              // nothing is read until the question is answered
    // The answer runs once the question has closed: the import may rebuild this pane and its window.
    auto* question = new QNAlert(QNAlert::Style::question, QStringLiteral("Import Configuration"),
                                 QStringLiteral("Merge will only update sections present in the imported file. Overwrite "
                                                "will replace the entire configuration."),
                                 this);
    QNButton* merge = question->addButton(QStringLiteral("Merge"), QNAlert::Role::action, [this] { performImport(true); });
    question->addButton(QStringLiteral("Overwrite"), QNAlert::Role::destructive, [this] { performImport(false); });
    // Cancel, Escape and the window's close drop the chosen file.
    question->addButton(QStringLiteral("Cancel"), QNAlert::Role::cancel, [this] { m_importFile.reset(); });
    // Merge is the default because Overwrite, the destructive answer, should take a deliberate
    // click.
    question->setDefaultButton(merge);
    m_importQuestion = question;
    question->present();
}

void AdvancedPane::performImport(bool merge) {
    // Without a pending file, as on a direct call before importConfig(), nothing happens.
    if (!m_importFile) return;
    // Takes the path out and clears the member before the import starts, so one choice is imported
    // at most once. The local copy also stays valid if the import destroys the pane.
    const QString file = *std::exchange(m_importFile, std::nullopt);
    // On success no member is touched after importConfig() returns, since the pane may be gone by
    // then. Keep code that uses the pane out of that path.
    if (auto imported = m_configManager.importConfig(file, merge); !imported)
        showError(QStringLiteral("Couldn't import the configuration."), imported.error().description());
}
