/*
 * Builds the Search Palette settings as a column of cards and keeps their controls in step with
 * the configuration. The build functions create and connect the controls; a user's change goes
 * through edit() into updateConfig(), and configChanged runs showStoredValues(), which sets the
 * controls from the stored values. The pane keeps no settings itself, only its widgets, the
 * sources it currently lists and a flag that lets a change animate. The cards must all be built
 * before showStoredValues() first runs, because it uses the pointers they set.
 */
#include "Halden/Settings/Palette/SearchPane.h"
#include "HaldenCore/Config/SearchSources.h"

#include "Halden/Settings/DestructiveQuestion.h"
#include "Halden/Settings/Palette/AIChatSettingsSheet.h"
#include "Halden/Settings/Palette/SearchPaneModel.h"
#include "Halden/Settings/Palette/TriggerField.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNReveal.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QMessageBox>
#include <QVBoxLayout>

namespace {
// Shared by all row dividers here, so the lines match from card to card.
constexpr qreal dividerInset = 48;

// A bare vertical container without margins or gaps, so wrapping rows in one does not shift them.
// The widget has no parent until the caller adds it to a layout. The layout is handed out through
// the pointer when the caller wants to fill it.
QWidget* column(QVBoxLayout** layout = nullptr) {
    auto* widget = new QWidget;
    auto* l = new QVBoxLayout(widget);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (layout) *layout = l;
    return widget;
}

// A card with the footer right under it.
QWidget* withFooter(QWidget* card, const QString& footer) {
    QVBoxLayout* layout;
    QWidget* block = column(&layout);
    layout->addWidget(card);
    layout->addWidget(new QNSettingsFooterText(footer));
    return block;
}

// Shows or hides a block that moves in from the top and fades; only a change of state starts a transition.
void reveal(QWidget* block, bool show, bool animated) {
    const bool shown = block->property("revealShown").toBool();
    // The state is kept in two properties on the block itself. An unset "revealShown" reads as
    // false, so "revealSet" is needed to tell "already hidden" from "never set": the first call
    // with show = false must still go through and hide the block.
    if (shown == show && block->property("revealSet").toBool()) return;
    block->setProperty("revealShown", show);
    block->setProperty("revealSet", true);
    qnRevealAnimated(block, show, QNMotion::revealTransition(), animated ? QNMotion::reveal() : QNAnimation{});
}
} // namespace

SearchPane::SearchPane(ConfigManager& configManager, QWidget* parent) : QWidget(parent), m_config(configManager) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane = new QNSettingsPane(QStringLiteral("Search Palette"));
    layout->addWidget(m_pane);

    // The order of these calls is the order of the cards on the page.
    m_pane->addContent(buildSourcesCard());
    m_pane->addContent(buildAskAICard());
    m_pane->addContent(buildCalculatorCard());
    m_pane->addContent(buildAdvanced());
    m_pane->addContent(buildResetCard());
    m_pane->contentLayout()->addStretch(1);

    // The lambda returns a new page each time it is called. m_aiChat is set after buildAskAICard()
    // has connected its row, which works because that handler reads the pointer only on a click.
    m_aiChat = qnSheet(this, 520, 460, {}, [this]() -> QWidget* { return new AIChatSettingsSheet(m_config); });
    connect(&m_config, &ConfigManager::configChanged, this, &SearchPane::showStoredValues);
    // The first fill also creates the source rows: the list of shown sources is still empty and so
    // differs from the available ones.
    showStoredValues();
}

QWidget* SearchPane::buildSourcesCard() {
    const HaldenConfig config = m_config.config();
    auto* card = new QNSettingsCard;
    // Left empty here; rebuildSources() adds the rows, because the available sources depend on the
    // configuration and can change while the pane is open.
    m_sourceList = new QNSettingsRowList(dividerInset);
    card->addWidget(m_sourceList);

    QVBoxLayout* minLength;
    // The divider goes into the same block as its row, so hiding the block leaves no stray line in
    // the card. The prompt and calculator blocks below are built the same way.
    m_minLengthBlock = column(&minLength);
    minLength->addWidget(new QNSettingsRowDivider(dividerInset));
    m_minLength = new QNMenuButton(SearchPaneModel::minimumLengthOptions(), config.search.generalFileSearchMinLength,
                                   QNMenuButton::dropdownStyle());
    m_minLength->setAccessibleName(QStringLiteral("Search Files After"));
    minLength->addWidget(new QNSettingsRow(QStringLiteral("textformat.size"), std::nullopt, QStringLiteral("Search Files After"),
                                           QStringLiteral("Skip the file index until the query is at least this long."), m_minLength));
    card->addWidget(m_minLengthBlock);
    connect(m_minLength, &QNMenuButton::selectionEdited, this, [this](const QVariant& value) {
        // The value is clamped before it is stored. A value that is not a number converts to 0 and
        // passes through the same clamp.
        edit([&](HaldenConfig& c) { c.search.generalFileSearchMinLength = SearchConfig::clampedFileSearchMinLength(value.toLongLong()); });
    });

    card->addDivider(dividerInset);
    // Created with the stored value and connected afterwards, so building the card cannot write to
    // the configuration. The other switches follow the same order.
    m_deepSearch = card->addRow(new QNSettingsToggle(QStringLiteral("arrow.triangle.2.circlepath"), std::nullopt, QStringLiteral("Auto Deep File Search"),
                                                     QStringLiteral("Retry with a deep search after a short delay when nothing is found."),
                                                     config.general.autoDeepFileSearchOnNoResults));
    connect(m_deepSearch, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](HaldenConfig& c) { c.general.autoDeepFileSearchOnNoResults = on; }); });
    card->addDivider(dividerInset);
    m_filterHints = card->addRow(new QNSettingsToggle(QStringLiteral("rectangle.grid.2x2"), std::nullopt, QStringLiteral("Show Filter Hints"),
                                                      QStringLiteral("Display clickable filter cards when the palette is idle or in a mode."),
                                                      config.search.showFilterHints));
    connect(m_filterHints, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](HaldenConfig& c) { c.search.showFilterHints = on; }); });
    card->addDivider(dividerInset);
    m_rememberPosition = card->addRow(new QNSettingsToggle(QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), std::nullopt,
                                                           QStringLiteral("Remember Position"),
                                                           QStringLiteral("Reopen the palette where you last dragged it."),
                                                           config.general.rememberPalettePosition));
    connect(m_rememberPosition, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](HaldenConfig& c) { c.general.rememberPalettePosition = on; }); });
    return withFooter(card, QStringLiteral("Switching a source off only removes it from general search; its filter mode still "
                                           "searches it in full. Files are the heaviest source on large indexes."));
}

QWidget* SearchPane::buildAskAICard() {
    const HaldenConfig config = m_config.config();
    auto* card = new QNSettingsCard(QStringLiteral("Ask AI"));
    m_askAI = card->addRow(new QNSettingsToggle(QStringLiteral("sparkles"), std::nullopt, QStringLiteral("Ask AI in Search"),
                                                QStringLiteral("Offer an instant AI answer in search results."),
                                                config.aiProcessing.enableAIChatInPalette));
    // The final true lets the prompt row move in or out, since this switch is what shows and hides
    // it.
    connect(m_askAI, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](HaldenConfig& c) { c.aiProcessing.enableAIChatInPalette = on; }, true); });
    QVBoxLayout* prompt;
    m_promptBlock = column(&prompt);
    prompt->addWidget(new QNSettingsRowDivider(dividerInset));
    m_promptRow = new QNSettingsNavigationRow(QStringLiteral("slider.horizontal.3"), std::nullopt, QStringLiteral("Prompt and Provider"),
                                              std::nullopt, std::nullopt);
    prompt->addWidget(m_promptRow);
    card->addWidget(m_promptBlock);
    // Only presents the sheet; the settings in it are written by the sheet itself.
    connect(m_promptRow, &QAbstractButton::clicked, this, [this] { m_aiChat->setPresented(true); });
    return card;
}

QWidget* SearchPane::buildCalculatorCard() {
    const HaldenConfig config = m_config.config();
    auto* card = new QNSettingsCard(QStringLiteral("Calculator"));
    m_calculator = card->addRow(new QNSettingsToggle(QStringLiteral("equal.circle"), std::nullopt, QStringLiteral("Inline Calculator"),
                                                     QStringLiteral("Type a sum like 2+2 to see the result inline."),
                                                     config.calculator.enabled));
    // Animated like the Ask AI switch, because it shows and hides the calculator options.
    connect(m_calculator, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](HaldenConfig& c) { c.calculator.enabled = on; }, true); });
    QVBoxLayout* options;
    // One block for both calculator options, so they appear and disappear as one.
    m_calculatorOptions = column(&options);
    options->addWidget(new QNSettingsRowDivider(dividerInset));
    m_decimalSeparator = new QNMenuButton(SearchPaneModel::decimalSeparatorOptions(), config.calculator.decimalSeparator,
                                          QNMenuButton::dropdownStyle());
    m_decimalSeparator->setAccessibleName(QStringLiteral("Decimal Separator"));
    options->addWidget(new QNSettingsRow(QStringLiteral("number"), std::nullopt, QStringLiteral("Decimal Separator"), std::nullopt,
                                         m_decimalSeparator));
    connect(m_decimalSeparator, &QNMenuButton::selectionEdited, this,
            [this](const QVariant& value) { edit([&](HaldenConfig& c) { c.calculator.decimalSeparator = value.toString(); }); });
    options->addWidget(new QNSettingsRowDivider(dividerInset));
    m_autoConvert = new QNSettingsToggle(QStringLiteral("arrow.left.arrow.right.circle"), std::nullopt,
                                         QStringLiteral("Auto-Detect Unit Conversion"),
                                         QStringLiteral("Typing \"14miles\" or \"187C\" converts automatically."),
                                         config.calculator.autoConvert);
    // Added to the options block and not to the card; as a row of the card it would stay visible
    // with the calculator off.
    options->addWidget(m_autoConvert);
    connect(m_autoConvert, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](HaldenConfig& c) { c.calculator.autoConvert = on; }); });
    card->addWidget(m_calculatorOptions);
    return withFooter(card, QStringLiteral("Press Return to copy the result."));
}

QWidget* SearchPane::buildAdvanced() {
    const HaldenConfig config = m_config.config();
    QVBoxLayout* content;
    QWidget* advanced = column(&content);
    // Replaces the zero spacing from column(), because this container holds whole cards and not
    // rows.
    content->setSpacing(20);

    auto* logo = new QNSettingsCard;
    m_showLogo = logo->addRow(new QNSettingsToggle(QStringLiteral("app.dashed"), std::nullopt, QStringLiteral("Show Logo"),
                                                   QStringLiteral("Display the app logo in the search bar."), config.search.showPaletteLogo));
    connect(m_showLogo, &QNSettingsToggle::isOnEdited, this,
            [this](bool on) { edit([on](HaldenConfig& c) { c.search.showPaletteLogo = on; }); });
    content->addWidget(logo);

    auto* triggers = new QNSettingsCard(QStringLiteral("Filter Triggers"));
    // Each entry carries a pointer to a member of the search configuration, so one loop can read
    // and write every trigger, and a new entry needs no further code here.
    for (const SearchPaneModel::TriggerFieldEntry& entry : SearchPaneModel::triggerFields()) {
        // m_triggers is still empty for the first field, so dividers come only between fields.
        if (!m_triggers.isEmpty()) triggers->addDivider(dividerInset);
        auto* field = triggers->addRow(new TriggerField(entry.label, entry.symbol, config.search.*entry.field));
        // The member pointer is copied into the handler, which runs long after the loop variable
        // is gone.
        connect(field, &TriggerField::textEdited, this, [this, member = entry.field](const QString& text) {
            edit([&](HaldenConfig& c) { c.search.*member = text; });
        });
        // Appended in the order of triggerFields(); showStoredValues() pairs fields and entries by
        // index and relies on this.
        m_triggers << field;
    }
    content->addWidget(withFooter(triggers, QStringLiteral("Type a trigger as the first character in the search field to switch to "
                                                           "that mode. Leave one empty to turn its mode off.")));
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("search"), advanced);
    return m_advanced;
}

QWidget* SearchPane::buildResetCard() {
    auto* card = new QNSettingsCard;
    m_resetButton = new QNSettingsAccentButton(QStringLiteral("Reset"), std::nullopt, true, false);
    card->addRow(new QNSettingsRow(QStringLiteral("arrow.counterclockwise"), QNSystemColors::red, QStringLiteral("Reset Search Settings"),
                                   QStringLiteral("Restore the default triggers and search options."), m_resetButton));
    // The click only opens the question; nothing is reset until it is answered.
    connect(m_resetButton, &QAbstractButton::clicked, this, &SearchPane::confirmReset);
    return card;
}

bool SearchPane::showAIChatEdit() const { return m_aiChat->isPresented(); }

QList<QNSettingsToggle*> SearchPane::sourceRows() const {
    QList<QNSettingsToggle*> rows;
    // Goes by the list of shown sources, so the rows come back in the order they have on screen
    // and not in that of the lookup table.
    for (GeneralSearchSource source : m_listedSources) rows << m_sourceRows.value(source);
    return rows;
}

void SearchPane::confirmReset() {
    // A question is already open, so another click does not open a second one.
    if (m_resetAlert) return;
    m_resetAlert = openDestructiveQuestion(
        this, QStringLiteral("Reset Search Settings?"),
        QStringLiteral("This restores the default triggers and search options. This action cannot be undone."), QStringLiteral("Reset"),
        [this](bool reset) {
            // Cleared for either answer; otherwise the check above would block the button after
            // the first question.
            m_resetAlert = nullptr;
            // The controls are not touched here; they take on the restored values through
            // configChanged.
            if (reset) edit(&SearchPaneModel::reset);
        });
}

// The flag carries the wish to animate to showStoredValues(), which is run by a signal and takes
// no argument. It takes effect only for a configChanged that arrives before updateConfig()
// returns, and is lowered afterwards so that changes from elsewhere do not animate. Several
// callers pass lambdas that capture locals by reference, so the change must also have run by the
// time this returns.
void SearchPane::edit(const std::function<void(HaldenConfig&)>& change, bool animateReveal) {
    m_animateReveal = animateReveal;
    m_config.updateConfig(change);
    m_animateReveal = false;
}

void SearchPane::rebuildSources(const HaldenConfig& config) {
    // The row whose switch started this may still be in its click handler.
    m_sourceList->clear();
    // The stored pointers refer to the rows just removed from the list, so they must go at the
    // same time.
    m_sourceRows.clear();
    // Remembered for the comparison in showStoredValues(); without it every configuration change
    // would rebuild the rows.
    m_listedSources = SearchPaneModel::availableSources(config);
    for (GeneralSearchSource source : m_listedSources) {
        // Built with its off hint, which shows only while the source is off.
        auto* row = new QNSettingsToggle(iconName(source), std::nullopt, displayName(source), offHint(source),
                                         SearchPaneModel::isSourceEnabled(config, source));
        // The source is captured by value, since the loop variable changes with each row. The
        // change comes back through showStoredValues(), which then sets the switch and its hint.
        connect(row, &QNSettingsToggle::isOnEdited, this,
                [this, source](bool on) { edit([&](HaldenConfig& c) { SearchPaneModel::setSourceEnabled(c, source, on); }); });
        m_sourceList->append(row);
        m_sourceRows.insert(source, row);
    }
}

void SearchPane::showStoredValues() {
    const HaldenConfig config = m_config.config();
    // Must come first: the loop below looks up a row for each listed source and uses it without a
    // null check. While the available sources stay the same, the existing rows are kept and only
    // updated.
    if (SearchPaneModel::availableSources(config) != m_listedSources) rebuildSources(config);
    for (GeneralSearchSource source : m_listedSources) {
        QNSettingsToggle* row = m_sourceRows.value(source);
        row->setOn(SearchPaneModel::isSourceEnabled(config, source));
        // The hint text is already in the row, so only its visibility changes. It shows when the
        // model returns a subtitle for this source.
        row->label()->subtitleLabel()->setVisible(SearchPaneModel::sourceSubtitle(config, source).has_value());
    }
    // Switched directly, without a transition, unlike the two blocks that go through reveal().
    m_minLengthBlock->setVisible(SearchPaneModel::showsMinimumLength(config));
    m_minLength->setSelection(config.search.generalFileSearchMinLength);
    m_deepSearch->setOn(config.general.autoDeepFileSearchOnNoResults);
    m_filterHints->setOn(config.search.showFilterHints);
    m_rememberPosition->setOn(config.general.rememberPalettePosition);
    m_askAI->setOn(config.aiProcessing.enableAIChatInPalette);
    // Runs on every configuration change, also for unrelated settings. Typing a trigger, for
    // example, gets here with the same value as before, and reveal() then leaves the block alone.
    reveal(m_promptBlock, config.aiProcessing.enableAIChatInPalette, m_animateReveal);
    m_calculator->setOn(config.calculator.enabled);
    reveal(m_calculatorOptions, config.calculator.enabled, m_animateReveal);
    m_decimalSeparator->setSelection(config.calculator.decimalSeparator);
    m_autoConvert->setOn(config.calculator.autoConvert);
    m_showLogo->setOn(config.search.showPaletteLogo);
    const QList<SearchPaneModel::TriggerFieldEntry>& entries = SearchPaneModel::triggerFields();
    // Field i was created from entry i in buildAdvanced(), so the index finds the matching
    // setting. A reset reaches the trigger fields through this loop too.
    for (qsizetype i = 0; i < m_triggers.size(); ++i) m_triggers[i]->setText(config.search.*entries[i].field);
}
