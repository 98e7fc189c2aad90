/*
 * Builds the Text Cleanup pane from a single table of rules, which ties a switch to the
 * configuration field it shows and writes. An edited switch goes through
 * ConfigManager::updateConfig, and a configChanged notification makes refresh() read the section
 * again and set the switches from it. Both directions find the field through the same table, so
 * the switches must be stored in table order. Cleaning the clipboard takes another path, straight
 * to the module.
 */
#include "Halden/Settings/Features/TextCleanupPane.h"

#include "Halden/Settings/PaneShortcutsSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "WritingTools/TextCleanupModule.h"

#include <QVBoxLayout>

namespace {

using Field = bool TextCleanupConfig::*;

// One switch of the pane. The texts are read with QString::fromLatin1, so a UTF-8 literal with
// characters beyond ASCII would come out garbled.
struct RuleRow {
    const char* icon;
    const char* title;
    const char* subtitle;
    // A pointer to member names the field without a config object; `stored.*field` reads it and
    // `c.textCleanup.*field` writes it, so a new rule needs no code of its own.
    Field field;
};

// The rules in the order of the pane: the first four in the upper card, the others under "More Rules".
const RuleRow rules[] = {
    {"textformat.abc", "Straighten Quotes", "Curly quotes and apostrophes become straight ones.", &TextCleanupConfig::straightenQuotes},
    {"minus", "Normalize Dashes", "En dashes, em dashes and the minus sign become a hyphen.", &TextCleanupConfig::normalizeDashes},
    {"ellipsis", "Expand Ellipsis", "The ellipsis character becomes three periods.", &TextCleanupConfig::expandEllipsis},
    {"eye.slash", "Remove Invisible Characters", "Zero-width joiners and bidirectional control marks.", &TextCleanupConfig::removeZeroWidth},
    {"arrow.left.and.right", "Normalize Spacing", "Non-breaking and exotic spaces become single spaces.", &TextCleanupConfig::normalizeSpaces},
    {"text.alignleft", "Trim Lines", "Remove trailing whitespace from every line.", &TextCleanupConfig::trimLines},
    {"return", "Normalize Line Endings", "Convert CRLF and CR line endings to LF.", &TextCleanupConfig::normalizeLineEndings},
    {"escape", "Strip Control Characters", "Remove stray control codes, keeping tabs and newlines.", &TextCleanupConfig::removeControlCharacters},
};

} // namespace

// The module is moved into m_module before the body runs, so the body must use the member: the
// parameter is empty by then. It may be null.
TextCleanupPane::TextCleanupPane(ConfigManager& configManager, std::shared_ptr<TextCleanupModule> module, QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_module(std::move(module)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QNSettingsPane(QStringLiteral("Text Cleanup"), TextCleanupConfig::help());
    layout->addWidget(pane);

    auto* basic = new QNSettingsCard;
    // Filled in the loop below together with the upper card, but placed last, inside the
    // "Advanced" part.
    auto* more = new QNSettingsCard(QStringLiteral("More Rules"));
    const TextCleanupConfig stored = configManager.config().textCleanup;
    for (qsizetype i = 0; i < qsizetype(std::size(rules)); ++i) {
        const RuleRow& rule = rules[i];
        // Rules 0 to 3 go to the upper card; rule 4, "Normalize Spacing", is the first of "More
        // Rules". Moving a line of the table across that border moves its switch to the other
        // card.
        QNSettingsCard* card = i < 4 ? basic : more;
        // A divider goes above a row unless the row opens its card: i = 0 and i = 4 give 0 and get
        // none, i = 1 to 3 and 5 to 7 get one. This holds while the upper card has exactly four
        // rules.
        if (i % 4) card->addDivider(48);
        auto* toggle = card->addRow(new QNSettingsToggle(QString::fromLatin1(rule.icon), std::nullopt, QString::fromLatin1(rule.title),
                                                         QString::fromLatin1(rule.subtitle), stored.*rule.field));
        connect(toggle, &QNSettingsToggle::isOnEdited, this, [this, field = rule.field](bool on) {
            // Changes one field inside the configuration handed to the callback instead of writing
            // back the section read at construction, which would undo edits made since then.
            m_configManager.updateConfig([field, on](HaldenConfig& c) { c.textCleanup.*field = on; });
        });
        // The position in m_toggles is the rule's index in the table; refresh() relies on it.
        m_toggles.append(toggle);
    }
    pane->addContent(basic);

    // "Clean Now" and its footnote stay together.
    auto* cleanNow = new QWidget;
    auto* cleanNowColumn = new QVBoxLayout(cleanNow);
    cleanNowColumn->setContentsMargins(0, 0, 0, 0);
    cleanNowColumn->setSpacing(0);
    auto* cleanCard = new QNSettingsCard(QStringLiteral("Clean Now"));
    m_cleanClipboard = new QNSettingsAccentButton(QStringLiteral("Clean Clipboard"), QStringLiteral("wand.and.sparkles"));
    cleanCard->addRow(new QNSettingsRow(QStringLiteral("doc.on.clipboard"), std::nullopt, QStringLiteral("Clipboard"),
                                        QStringLiteral("Clean the text currently on the clipboard."), m_cleanClipboard));
    cleanNowColumn->addWidget(cleanCard);
    cleanNowColumn->addWidget(new QNSettingsFooterText(
        QStringLiteral("To clean text in place, select it in any app and use the Clean Up Selected Text shortcut.")));
    pane->addContent(cleanNow);
    // With the pane as the context object, Qt drops the connection when the pane is destroyed, so
    // the handler can't run on a dead `this`.
    connect(m_cleanClipboard, &QAbstractButton::clicked, this, [this] {
        if (m_module) m_module->cleanClipboard();
    });

    // The same text as the module name that entry() gives the two shortcuts; keep them alike.
    m_shortcuts = new PaneShortcutsSection(configManager, ShortcutCategory::integrations, QStringLiteral("Text Cleanup"));
    pane->addContent(m_shortcuts);
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("textCleanup"), more);
    pane->addContent(m_advanced);

    // A change made elsewhere (an import, a reset) shows at once.
    NotificationCenter::shared().observe(Notifications::configChanged, this, [this](const QVariantMap&) { refresh(); });
}

void TextCleanupPane::refresh() {
    const TextCleanupConfig stored = m_configManager.config().textCleanup;
    // Switch i is set from rules[i], for example switch 4 from normalizeSpaces. A switch appended
    // out of order would show another rule's value while still writing its own.
    for (qsizetype i = 0; i < m_toggles.size(); ++i) m_toggles[i]->setOn(stored.*rules[i].field);
}
