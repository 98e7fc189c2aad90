/*
 * Connects the settings rows to the config, the keyring and the entity fetch. The pane draws from
 * its own copies of the module's results, and nearly every change ends in refresh(), which redraws
 * the rows from those members and the config. Keyring reads and fetches answer later through
 * callbacks, which update the members first and then redraw. A generation number keeps a slow
 * keyring read from overwriting the state set by a newer token save.
 */
#include "Halden/Settings/Integrations/HomeAssistantPane.h"

#include "Halden/Settings/Integrations/AwaitRefresh.h"
#include "Halden/Settings/Integrations/HomeAssistantEntityPicker.h"
#include "Halden/Settings/Integrations/HomeAssistantPaneModel.h"
#include "Halden/Settings/Integrations/TokenConnectionModel.h"
#include "Halden/Settings/Integrations/TokenConnectionRows.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace HAM = HomeAssistantPaneModel;

HomeAssistantPane::HomeAssistantPane(ConfigManager& configManager, std::shared_ptr<HomeAssistantModule> module, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Home Assistant"), HomeAssistantConfig::help());
    layout->addWidget(pane);

    pane->addContent(buildConnectionCard());
    pane->addContent(new QNSettingsFooterText(QStringLiteral(
        "Create the token in Home Assistant under Profile, Security, Long-Lived Access Tokens. It is stored in the keyring.")));
    pane->addContent(buildEntitiesCard());
    m_entitiesFooter = new QNSettingsFooterText(HAM::entitiesFooter(0));
    pane->addContent(m_entitiesFooter);
    pane->addContent(buildAdvanced());
    // The sheet receives a builder, not a finished page, so the picker takes the discovered
    // entities as they are when the builder runs.
    m_pickerPage = qnSheet(this, 560, 620, {}, [this] { return buildPicker(); });

    connect(&m_configManager, &ConfigManager::configChanged, this, &HomeAssistantPane::showStoredValues);
    // Must come after all the cards are built, because refresh() dereferences the rows and the
    // footer without null checks.
    refresh();
}

QWidget* HomeAssistantPane::buildConnectionCard() {
    auto* card = new QNSettingsCard;
    m_baseURL = card->addRow(new QNSettingsTextField(QStringLiteral("globe"), std::nullopt, QStringLiteral("Base URL"),
                                                     QStringLiteral("http://homeassistant.local:8123"), true,
                                                     m_configManager.config().homeAssistant.baseURL, 280));
    card->addDivider();
    m_tokenField = card->addRow(new QNSettingsSecureField(QStringLiteral("key.fill"), std::nullopt, QStringLiteral("Access Token"),
                                                          HAM::emptyPlaceholder, QString(), false));
    card->addDivider();
    m_connection = card->addRow(new ConnectionRow(TokenConnectionModel::look(0, HAM::notTested), TokenConnectionModel::buttonTitle({})));
    // The address is stored as typed; the module trims and checks it when it fetches.
    connect(m_baseURL, &QNSettingsTextField::textEdited, this, [this](const QString& text) {
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.homeAssistant.baseURL = text; });
    });
    // Typing just keeps the text in m_tokenInput and redraws. The token reaches the module through
    // the second callback, which runs saveAndRefresh().
    connectTokenRows(this, m_tokenField, m_connection, [this](const QString& text) {
        m_tokenInput = text;
        refresh();
    }, [this] { saveAndRefresh(); });
    return card;
}

QWidget* HomeAssistantPane::buildEntitiesCard() {
    auto* card = new QNSettingsCard(QStringLiteral("Entities"));
    m_entitiesRow = new QNSettingsNavigationRow(QStringLiteral("checklist"), std::nullopt, QStringLiteral("Palette Entities"),
                                                QString(), QString());
    m_noEntitiesRow = new QNSettingsRow(QStringLiteral("house.badge.magnifyingglass"), std::nullopt, QStringLiteral("No Entities Yet"),
                                        QStringLiteral("Test the connection to load your entities."));
    // Both rows are always added; refresh() shows one and hides the other, depending on whether
    // entities were discovered.
    card->addWidget(m_entitiesRow);
    card->addWidget(m_noEntitiesRow);
    connect(m_entitiesRow, &QAbstractButton::clicked, this, [this] { m_pickerPage->setPresented(true); });
    return card;
}

QWidget* HomeAssistantPane::buildAdvanced() {
    auto* card = new QNSettingsCard;
    m_trigger = card->addRow(new QNSettingsTriggerRow(m_configManager.config().search.trigger(HomeAssistantConfig::paletteEntry()), QStringLiteral("ha"),
                                                      QStringLiteral("Type this in the palette to browse entities. They also match by name.")));
    connect(m_trigger, &QNSettingsTriggerRow::textEdited, this, [this](const QString& text) {
        m_configManager.updateConfig([&text](HaldenConfig& c) { c.search.setTrigger(HomeAssistantConfig::paletteEntry(), text); });
    });
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("homeAssistant"), card);
    return m_advanced;
}

// The picker works on its own copy of m_discoveredEntities, so a fetch that ends while it is open
// does not change its list.
QWidget* HomeAssistantPane::buildPicker() {
    return new HomeAssistantEntityPickerSheet(m_configManager, m_discoveredEntities, [this] { refreshAfterPickerSave(); });
}

void HomeAssistantPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them avoids another keyring read each time.
    if (!event->spontaneous()) appear();
}

// Runs in two stages: it first draws what the module already holds with the keyring marked as
// being read, then redraws when the answer arrives. Nothing is fetched here.
void HomeAssistantPane::appear() {
    copyFromModule();
    // Whether a token is stored is unknown until the keyring answers, so an earlier result is
    // dropped.
    m_hasToken = false;
    showOutcome(m_module ? m_module->lastFetchProblem() : std::nullopt, false);
    // Without a module there is no keyring to ask, so m_keyring must not be set to reading:
    // nothing would ever end that state.
    if (!m_module) return refresh();
    // The keyring may be locked: the pane asks it off the main thread and says so meanwhile.
    using KeyringState = TokenConnectionModel::KeyringState;
    m_keyring = KeyringState::reading;
    refresh();
    // The answer may arrive after the pane is destroyed; the QPointer is null by then and the
    // callback returns.
    QPointer<HomeAssistantPane> self = this;
    // The generation is captured when the read starts. If it starts at 0 and a token is saved
    // meanwhile, the pane is at 1 and the answer is dropped. Otherwise an old "no token" answer
    // could undo the m_hasToken set by the save.
    m_module->readToken(this, [self, generation = m_tokenGeneration](const SecretRead& read) {
        if (!self || generation != self->m_tokenGeneration) return;
        self->m_keyring = KeyringRead::isLocked(read) ? KeyringState::locked : KeyringState::answered;
        // A missing secret and an empty one both count as no token.
        self->m_hasToken = !KeyringRead::secret(read).value_or(QString()).isEmpty();
        // Replaces the message chosen by showOutcome above, so a locked keyring takes precedence
        // over the last fetch result.
        if (self->m_keyring == KeyringState::locked)
            self->m_statusMessage = KeyringRead::unlockMessage(QStringLiteral("Home Assistant"));
        self->refresh();
    });
}

// Takes all three values together, so the count, the domain totals and the list come from the same
// moment. Without a module they become zero and empty.
void HomeAssistantPane::copyFromModule() {
    m_entityCount = m_module ? m_module->entityCount() : 0;
    m_domainCounts = m_module ? m_module->discoveredDomainCounts() : QList<HADomainCount>();
    m_discoveredEntities = m_module ? m_module->discoveredEntities() : QList<HAEntityInfo>();
}

void HomeAssistantPane::saveAndRefresh() {
    if (!m_module) return;
    // The block runs when a typed token was stored. With nothing to store, the method goes on and
    // tests with the token already kept.
    if (saveTypedToken(m_tokenInput, m_tokenField, [this](const QString& token) { m_module->saveToken(token); })) {
        // Makes any keyring read still under way stale; the lines below set the state it would
        // have reported.
        ++m_tokenGeneration;
        m_hasToken = true;
        m_keyring = TokenConnectionModel::KeyringState::answered;
    }
    m_isFetching = true;
    m_statusMessage = HAM::refreshing;
    // Draws the fetching state before the fetch starts; the callback below clears it.
    refresh();
    m_module->apply(m_configManager.config().homeAssistant); // the address and entities just saved
    awaitRefresh(*m_module, &HomeAssistantModule::refreshEntities, this, [this] {
        // Must precede showOutcome, which builds its text from m_entityCount.
        copyFromModule();
        m_isFetching = false;
        // A locked keyring is reported instead of the fetch outcome. m_fetchFailed then keeps its
        // earlier value, since showOutcome is not called.
        if (m_module->isKeyringLocked()) {
            m_keyring = TokenConnectionModel::KeyringState::locked;
            m_statusMessage = KeyringRead::unlockMessage(QStringLiteral("Home Assistant"));
        } else {
            // Passing true makes a fetch that found nothing say so.
            showOutcome(m_module->lastFetchProblem(), true);
        }
        refresh();
    });
}

// The last fetch's failure whatever is still listed; else the count, or after a check that found none the pane's
// own words.
void HomeAssistantPane::showOutcome(const std::optional<FetchProblem>& problem, bool checked) {
    m_fetchFailed = problem.has_value();
    // When the pane is merely shown, with no failure and no entities, the message is left alone.
    // On a first showing it is still unset, so the status reads as not tested.
    if (checked || m_fetchFailed || m_entityCount > 0)
        m_statusMessage = TokenConnectionModel::refreshedText(m_entityCount, HAM::countText(m_entityCount), HAM::noneFound, problem);
}

// After a picker save the counts follow the module; the status line keeps its message.
void HomeAssistantPane::refreshAfterPickerSave() {
    if (!m_module) {
        copyFromModule();
        refresh();
        return;
    }
    m_module->apply(m_configManager.config().homeAssistant); // the address and entities just saved
    // Neither m_isFetching nor m_fetchFailed changes on this path, so the connection row does not
    // show a test that the user did not start.
    awaitRefresh(*m_module, &HomeAssistantModule::refreshEntities, this, [this] {
        copyFromModule();
        refresh();
    });
}

// Runs on every config change, including those made by typing in this pane. Comparing first avoids
// setting the text again in the field being edited, while changes from elsewhere still reach it.
void HomeAssistantPane::showStoredValues() {
    const HaldenConfig config = m_configManager.config();
    if (m_baseURL->text() != config.homeAssistant.baseURL) m_baseURL->setText(config.homeAssistant.baseURL);
    if (m_trigger->text() != config.search.trigger(HomeAssistantConfig::paletteEntry())) m_trigger->setText(config.search.trigger(HomeAssistantConfig::paletteEntry()));
    refresh();
}

void HomeAssistantPane::refresh() {
    // The values are matched by position, so their order must follow the parameter type of
    // showTokenConnection.
    showTokenConnection(m_tokenField, m_connection,
                        {m_module != nullptr, m_hasToken, m_keyring, m_isFetching, m_tokenInput, HAM::emptyPlaceholder, m_entityCount,
                         HAM::statusText(m_statusMessage, m_entityCount), m_fetchFailed});

    const bool hasEntities = !m_discoveredEntities.isEmpty();
    m_entitiesRow->setVisible(hasEntities);
    m_noEntitiesRow->setVisible(!hasEntities);
    m_entitiesRow->row()->label()->subtitleLabel()->setText(QStringLiteral("%1 palette actions").arg(m_entityCount));
    // The chosen ids come from the config and the total from the pane's copy of the entities. A
    // picker save therefore shows here as soon as the config changes, before the new fetch ends.
    m_entitiesRow->setValue(HAM::selectionSummary(m_configManager.config().homeAssistant.enabledEntityIds, m_discoveredEntities));
    m_entitiesFooter->label()->setText(HAM::entitiesFooter(HAM::hiddenEntityCount(m_domainCounts)));
}
