#include "Halden/Settings/AI/AIProcessingPane.h"

#include "AITextProcessing/AIRequestLog.h"
#include "CommandPalette/FileActions/FileManager.h"
#include "Halden/Settings/AI/AISetupView.h"
#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/AI/AddCustomActionSheet.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/OpenFailure.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using AIProcessingPaneModel::Tab;

namespace {

// A row of the Actions tab: draws the highlight colour while the settings window's highlight names it.
class HighlightableRow : public QWidget {
public:
    HighlightableRow(const QString& id, QWidget* content) {
        setObjectName(id);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
    void setHighlighted(bool on) {
        if (m_on == on) return;
        m_on = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_on) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QNPaint::fill(p, QNPaint::roundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8), QNColors::highlightRow(this));
    }

private:
    bool m_on = false;
};

// The clickable text block of an action row: name over the details line.
class ActionText : public QWidget {
public:
    ActionText(const CustomAIAction& action, std::function<void()> onClick) : m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new QNLabel(action.displayName, QNFonts::system(13), QNColors::text));
        auto* details = new QNLabel(AIProcessingPaneModel::actionRowDetails(action).join(QLatin1Char(' ')), QNFonts::system(11), QNColors::textMuted);
        details->setObjectName(QStringLiteral("details"));
        column->addWidget(details);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()) && m_onClick) m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

AIProcessingPane::AIProcessingPane(QWidget* parent)
    : AIProcessingPane(Services{ConfigManager::shared(), KeychainManager::shared(), ChatGPTAccount::shared(), OpenRouterSignIn::shared()},
                       parent) {}

AIProcessingPane::AIProcessingPane(Services services, QWidget* parent) : QWidget(parent), m_services(services) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pane = new QNSettingsPane(QStringLiteral("AI Processing"), AIProcessingConfig::help());
    outer->addWidget(m_pane);

    QList<QNOption> tabs;
    for (Tab t : AIProcessingPaneModel::allTabs) tabs.append({int(t), AIProcessingPaneModel::title(t)});
    m_tabs = new QNSegmentedControl(tabs, int(m_tab), QStringLiteral("AI Processing settings section"));
    connect(m_tabs, &QNSegmentedControl::selectionEdited, this, [this](const QVariant& v) { setTab(Tab(v.toInt())); });
    m_pane->addContent(m_tabs);

    m_setup = new AISetupView(services.config, services.keychain, services.account, services.openRouter);
    m_pane->addContent(m_setup);
    m_behaviorPage = buildBehavior();
    m_pane->addContent(m_behaviorPage);
    m_actionsPage = buildActions();
    m_pane->addContent(m_actionsPage);
    m_pane->contentLayout()->addStretch(1);

    m_editor = qnSheet(this, 560, 640, [this] { m_editingAction.reset(); }, [this] {
        const AIProcessingConfig ai = m_services.config.config().aiProcessing;
        return new AddCustomActionSheet(m_services.config, m_editingAction, ai.providers, ai.userConstants,
                                        [this](const CustomAIAction& a) { upsertCustomAction(a); });
    });
    m_styleRulesPage = qnSheet(this, 520, 400, {}, [this] { return new GlobalStyleRulesSheet(m_services.config); });

    connect(&m_services.config, &ConfigManager::configChanged, this, &AIProcessingPane::refresh);
    // The highlight state lives in the settings window around the pane; it is found once the pane is placed.
    QTimer::singleShot(0, this, [this] {
        m_highlight = SettingsHighlightState::from(this);
        if (m_highlight) connect(m_highlight, &SettingsHighlightState::targetIdChanged, this, &AIProcessingPane::highlightChanged);
    });
    setTab(Tab::setup);
    refresh();
}

QWidget* AIProcessingPane::buildBehavior() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    ConfigManager& config = m_services.config;

    auto* output = new QNSettingsCard;
    m_pasteWhenNone = output->addRow(new QNSettingsToggle(QStringLiteral("doc.on.clipboard"), std::nullopt, QStringLiteral("Paste When Nothing Is Selected"),
                                                          QStringLiteral("Paste the result straight in when the action ran on clipboard text."), true));
    connect(m_pasteWhenNone, &QNSettingsToggle::isOnEdited, this, [&config](bool on) { config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.pasteWhenNoSelection = on; }); });
    output->addDivider(48);
    m_keepResult = output->addRow(new QNSettingsToggle(QStringLiteral("clipboard"), std::nullopt, QStringLiteral("Keep Result on Clipboard"),
                                                       QStringLiteral("Leave the result on the clipboard after it replaces a selection."), false));
    connect(m_keepResult, &QNSettingsToggle::isOnEdited, this, [&config](bool on) { config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.keepResultInClipboard = on; }); });
    output->addDivider(48);
    m_copyPreview = output->addRow(new QNSettingsToggle(QStringLiteral("doc.on.doc"), std::nullopt, QStringLiteral("Copy Preview Results"),
                                                        QStringLiteral("Copy results shown in a preview, like Terminal Commands, automatically."), true));
    connect(m_copyPreview, &QNSettingsToggle::isOnEdited, this, [&config](bool on) { config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.autoCopyPreviewOutput = on; }); });
    layout->addWidget(output);

    auto* style = new QNSettingsCard(QStringLiteral("Style"));
    m_styleRules = style->addRow(new QNSettingsNavigationRow(QStringLiteral("text.quote"), std::nullopt, QStringLiteral("Global Style Rules"),
                                                             QStringLiteral("Appended to every AI action's system prompt."), QString()));
    connect(m_styleRules, &QAbstractButton::clicked, this, &AIProcessingPane::showStyleRules);
    layout->addWidget(style);

    auto* advancedContent = new QWidget;
    auto* advanced = new QVBoxLayout(advancedContent);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(16);
    auto* trigger = new QNSettingsCard;
    m_trigger = trigger->addRow(new QNSettingsTriggerRow(config.config().search.aiTrigger, QStringLiteral("/"),
                                                         QStringLiteral("Type this prefix in the palette to enter AI mode.")));
    connect(m_trigger, &QNSettingsTriggerRow::textEdited, this, [&config](const QString& t) { config.updateConfig([&](HaldenConfig& c) { c.search.aiTrigger = t; }); });
    advanced->addWidget(trigger);

    auto* constants = new QNSettingsCard(QStringLiteral("User Constants"));
    for (BuiltInConstantKey key : Json::allCases<BuiltInConstantKey>()) {
        auto* toggle = constants->addRow(new QNSettingsToggle(icon(key), std::nullopt, label(key), subtitle(key), false));
        connect(toggle, &QNSettingsToggle::isOnEdited, this, [&config, key](bool on) { AIProcessingPaneModel::setBuiltInConstant(config, key, on); });
        m_builtInToggles.append(toggle);
        constants->addDivider(48);
    }
    auto* rows = new QWidget;
    m_constants = new QVBoxLayout(rows);
    m_constants->setContentsMargins(0, 0, 0, 0);
    m_constants->setSpacing(0);
    constants->addWidget(rows);
    auto* add = new QNSettingsAddButton(QStringLiteral("Add Constant"));
    connect(add, &QAbstractButton::clicked, this, [&config] { AIProcessingPaneModel::addConstant(config); });
    m_addConstant = add;
    constants->addWidget(add);
    auto* constantsFooter = new QNSettingsFooterText(QStringLiteral("Key-value pairs available to every AI action as context, like Name, Role or Language."));
    advanced->addWidget(stackedColumn({constants, constantsFooter}, 0));

    auto* log = new QNSettingsCard;
    m_logRequests = log->addRow(new QNSettingsToggle(QStringLiteral("doc.text.magnifyingglass"), std::nullopt, QStringLiteral("Log AI Requests"),
                                                     QStringLiteral("Save prompts and replies on this computer for debugging."), false));
    connect(m_logRequests, &QNSettingsToggle::isOnEdited, this, [&config](bool on) { config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.logRequests = on; }); });
    log->addDivider(48);
    auto* reveal = new QNSettingsAccentButton(QStringLiteral("Show in File Manager"));
    connect(reveal, &QAbstractButton::clicked, this, [] { revealRequestLog(); });
    m_revealLog = reveal;
    log->addRow(new QNSettingsRow(QStringLiteral("folder"), std::nullopt, QStringLiteral("Request Log"),
                                  QStringLiteral("ai-requests.jsonl in the Quorlin folder."), reveal));
    advanced->addWidget(log);
    layout->addWidget(new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("aiProcessing"), advancedContent));
    return page;
}

QWidget* AIProcessingPane::buildActions() {
    auto* card = new QNSettingsCard;
    auto* rows = new QWidget;
    m_actions = new QVBoxLayout(rows);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(0);
    card->addWidget(rows);
    auto* add = new QNSettingsAddButton(QStringLiteral("Add Custom Action"));
    connect(add, &QAbstractButton::clicked, this, [this] { editAction(std::nullopt); });
    m_addAction = add;
    card->addWidget(add);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Above the list, so it is read before the keys beside each action.
    m_shortcutsNote = new QNSettingsFooterText(QString());
    column->addWidget(m_shortcutsNote);
    column->addSpacing(8);
    column->addWidget(card);
    return page;
}

void AIProcessingPane::setTab(Tab tab) {
    m_tab = tab;
    m_tabs->setSelection(int(tab));
    m_setup->setVisible(tab == Tab::setup);
    m_behaviorPage->setVisible(tab == Tab::behavior);
    m_actionsPage->setVisible(tab == Tab::actions);
}

void AIProcessingPane::editAction(const std::optional<CustomAIAction>& action) {
    m_editingAction = action;
    // Every request opens the page with that action, whatever page was shown before.
    m_editor->setPresented(false);
    m_editor->setPresented(true);
}

void AIProcessingPane::showStyleRules() { m_styleRulesPage->setPresented(true); }

void AIProcessingPane::upsertCustomAction(const CustomAIAction& action) {
    AIProcessingPaneModel::upsertCustomAction(m_services.config, action);
    m_editingAction.reset();
}

void AIProcessingPane::revealRequestLog() {
    const QString path = AIRequestLog::defaultFileURL();
    // Nothing is created: without a log yet its folder is shown. Nothing answering is told.
    const bool shown = QFileInfo::exists(path) ? FileManager::reveal(path)
                                               : QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    if (!shown) HaldenHUD::shared().showError(OpenFailure::message(QUrl::fromLocalFile(path)));
}

void AIProcessingPane::refresh() {
    const HaldenConfig c = m_services.config.config();
    const AIProcessingConfig& ai = c.aiProcessing;
    m_pasteWhenNone->setOn(ai.pasteWhenNoSelection);
    m_keepResult->setOn(ai.keepResultInClipboard);
    m_copyPreview->setOn(ai.autoCopyPreviewOutput);
    m_styleRules->setValue(AIProcessingPaneModel::styleRulesValue(ai.globalStyleRules));
    if (m_trigger->text() != c.search.aiTrigger && !m_trigger->field()->hasFocus()) m_trigger->setText(c.search.aiTrigger);
    m_logRequests->setOn(ai.logRequests);
    const auto keys = Json::allCases<BuiltInConstantKey>();
    for (size_t i = 0; i < keys.size(); ++i) m_builtInToggles[qsizetype(i)]->setOn(AIProcessingPaneModel::isBuiltInConstantOn(ai, keys[i]));
    refreshConstants();
    refreshActions();
    const QString note = AIProcessingPaneModel::shortcutsNote(ai);
    m_shortcutsNote->label()->setText(note);
    m_shortcutsNote->setVisible(!note.isEmpty());
}

void AIProcessingPane::refreshConstants() {
    const QList<UserConstant> constants = m_services.config.config().aiProcessing.userConstants;
    QStringList ids;
    for (const UserConstant& u : constants) ids.append(u.id);
    if (ids == m_constantIds) {
        // Same rows: only texts that changed elsewhere, never under the cursor.
        for (qsizetype i = 0; i < constants.size(); ++i) {
            QLayoutItem* item = m_constants->itemAt(int(i * 2));
            if (!item || !item->widget()) continue;
            const auto fields = item->widget()->findChildren<QNLineEdit*>();
            if (fields.size() != 2) continue;
            if (!fields[0]->hasFocus() && fields[0]->text() != constants[i].key) fields[0]->setText(constants[i].key);
            if (!fields[1]->hasFocus() && fields[1]->text() != constants[i].value) fields[1]->setText(constants[i].value);
        }
        return;
    }
    m_constantIds = ids;
    while (QLayoutItem* item = m_constants->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    ConfigManager& config = m_services.config;
    for (const UserConstant& u : constants) {
        auto* fields = new QWidget;
        auto* row = new QHBoxLayout(fields);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* key = new QNLineEdit;
        key->setPlaceholder(QStringLiteral("Key"));
        key->setAccessibleName(QStringLiteral("Key"));
        key->setFixedWidth(120);
        key->setText(u.key);
        auto* value = new QNLineEdit;
        value->setPlaceholder(QStringLiteral("Value"));
        value->setAccessibleName(QStringLiteral("Value"));
        value->setText(u.value);
        connect(key, &QLineEdit::textEdited, this, [&config, id = u.id](const QString& t) { AIProcessingPaneModel::setConstantKey(config, id, t); });
        connect(value, &QLineEdit::textEdited, this, [&config, id = u.id](const QString& t) { AIProcessingPaneModel::setConstantValue(config, id, t); });
        row->addWidget(key);
        row->addWidget(value, 1);
        auto* item = new QNSettingsListItem(fields);
        item->setName(u.key);
        connect(item, &QNSettingsListItem::deleteRequested, this, [&config, id = u.id] { AIProcessingPaneModel::removeConstant(config, id); });
        m_constants->addWidget(item);
        m_constants->addWidget(new QNSettingsRowDivider(48));
    }
}

void AIProcessingPane::refreshActions() {
    const QList<CustomAIAction> actions = m_services.config.config().aiProcessing.customActions;
    QString signature;
    for (const CustomAIAction& a : actions)
        signature += a.id + QLatin1Char('|') + a.displayName + QLatin1Char('|') + AIProcessingPaneModel::actionRowDetails(a).join(QLatin1Char(' ')) + QLatin1Char('\n');
    if (signature == m_actionsSignature) {
        for (ShortcutRecorderView* recorder : findChildren<ShortcutRecorderView*>()) recorder->refresh();
        return;
    }
    m_actionsSignature = signature;
    while (QLayoutItem* item = m_actions->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_noActions = nullptr;
    if (actions.isEmpty()) {
        m_noActions = new QNSettingsRow(QStringLiteral("sparkles"), std::nullopt, QStringLiteral("No Custom Actions"),
                                        QStringLiteral("Add one to run your own prompt from the palette or a shortcut."));
        m_actions->addWidget(m_noActions);
        m_actions->addWidget(new QNSettingsRowDivider(48));
    }
    ConfigManager& config = m_services.config;
    for (const CustomAIAction& action : actions) {
        const QString id = action.id;
        const auto entry = [&config, id]() -> std::optional<CustomAIAction> {
            for (const CustomAIAction& a : config.config().aiProcessing.customActions)
                if (a.id == id) return a;
            return std::nullopt;
        };
        const auto open = [this, entry] {
            if (const auto a = entry()) editAction(a);
        };
        auto* text = new ActionText(action, open);
        auto* trailing = new QWidget;
        auto* controls = new QHBoxLayout(trailing);
        controls->setContentsMargins(0, 0, 0, 0);
        controls->setSpacing(8);
        auto* recorder = new ShortcutRecorderView(
            [entry] { const auto a = entry(); return a ? a->keyCode : std::nullopt; },
            [entry] { const auto a = entry(); return a ? a->modifiers.value_or(ModifierSet()) : ModifierSet(); },
            [&config, id](std::optional<quint16> key, ModifierSet mods) { AIProcessingPaneModel::setActionShortcut(config, id, key, mods); },
            [&config, id](quint16 key, ModifierSet mods) {
                return ShortcutConflictChecker::conflictName(key, mods, id, config.config(), config.shortcutOverrides());
            });
        auto* edit = new QNSettingsEditButton;
        connect(edit, &QAbstractButton::clicked, this, open);
        controls->addWidget(recorder);
        controls->addWidget(edit);
        auto* item = new QNSettingsListItem(text, trailing);
        item->setName(action.displayName);
        connect(item, &QNSettingsListItem::deleteRequested, this, [&config, id] { AIProcessingPaneModel::deleteCustomAction(config, id); });
        auto* row = new HighlightableRow(QStringLiteral("ai.") + id, item);
        row->setHighlighted(m_highlight && m_highlight->targetId() == row->objectName());
        m_actions->addWidget(row);
        m_actions->addWidget(new QNSettingsRowDivider(48));
    }
    // One width for every row's recorder, so the edit and delete buttons line up.
    int widest = 0;
    const QList<ShortcutRecorderView*> recorders = m_actionsPage->findChildren<ShortcutRecorderView*>();
    for (ShortcutRecorderView* r : recorders) widest = std::max(widest, r->sizeHint().width());
    for (ShortcutRecorderView* r : recorders) r->setMinimumWidth(widest);
}

QWidget* AIProcessingPane::actionRow(const QString& actionId) const {
    return findChild<QWidget*>(QStringLiteral("ai.") + actionId);
}

QList<QWidget*> AIProcessingPane::actionRows() const {
    QList<QWidget*> rows;
    for (int i = 0; i < m_actions->count(); ++i)
        if (QWidget* w = m_actions->itemAt(i)->widget(); w && w->objectName().startsWith(QLatin1String("ai."))) rows.append(w);
    return rows;
}

QList<QWidget*> AIProcessingPane::constantRows() const {
    QList<QWidget*> rows;
    for (int i = 0; i < m_constants->count(); ++i)
        if (auto* item = qobject_cast<QNSettingsListItem*>(m_constants->itemAt(i)->widget())) rows.append(item);
    return rows;
}

void AIProcessingPane::highlightChanged(const std::optional<QString>& target) {
    for (QWidget* row : actionRows())
        static_cast<HighlightableRow*>(row)->setHighlighted(target && *target == row->objectName());
    if (!target) return;
    setTab(AIProcessingPaneModel::tabForHighlight(*target, m_tab));
    QPointer<AIProcessingPane> self(this);
    const QString id = *target;
    QTimer::singleShot(0, this, [self, id] {
        if (!self) return;
        QWidget* row = self->findChild<QWidget*>(id);
        if (!row || !row->isVisible()) return;
        self->m_pane->centreOn(row);
    });
}
