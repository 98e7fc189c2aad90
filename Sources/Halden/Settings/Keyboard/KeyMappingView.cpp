/*
 * Builds the tab that shows a keyboard layer and edits the selected key, from small input widgets
 * up to whole cards. The pane model holds the state: edits go from a widget's signal into the
 * model's draft, and the model's changed signal brings sync() back to update the widgets. sync()
 * compares a signature string for each of four slots and rebuilds a card only when its signature
 * differs; otherwise the behavior controls just get new values, so a field keeps its widget while
 * someone types in it. Anything that changes the structure of a card therefore has to be part of
 * that card's signature.
 */
#include "Halden/Settings/Keyboard/KeyMappingView.h"

#include "Halden/Settings/Keyboard/KeyboardLayoutView.h"
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Halden/Settings/Keyboard/KeyboardWidgets.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

// MARK: modifier pill

ModifierPill::ModifierPill(const QString& name, bool isOn, QWidget* parent) : QNButton(parent) {
    setText(name);
    setCheckable(true);
    setChecked(isOn);
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
        update();
    });
    // setChecked() above ran before the handler was connected, so the starting state has to be
    // described here.
    setAccessibleDescription(isOn ? QStringLiteral("On") : QStringLiteral("Off"));
}

QSize ModifierPill::sizeHint() const {
    // Must be the font that paintEvent() draws with, or the text no longer fits the measured
    // width.
    const QFontMetrics metrics(QNFonts::system(12, QFont::Medium));
    // Leaves 8 pixels on either side of the text, with a floor of 28: text 20 wide gives 36, while
    // text 10 wide gives 28 instead of 26.
    return {std::max(28, metrics.horizontalAdvance(text()) + 16), 24};
}

void ModifierPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centers the 1-pixel outline inside the widget, so its outer half is not
    // clipped at the edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 6, 6);
    const bool on = isChecked();
    p.fillPath(shape, on ? QNColors::accentSoft(this) : QNColors::glass(this));
    QColor border = QNColors::accent(this);
    border.setAlphaF(0.5);
    p.setPen(QPen(on ? border : QNColors::glassBorder(this), 1));
    p.drawPath(shape);
    p.setFont(QNFonts::system(12, QFont::Medium));
    p.setPen(on ? QNColors::accent(this) : QNColors::textMuted(this));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// MARK: shortcut builder

KanataActionRows::KanataActionRows(const QString& action, const QString& sourceKey, const KanataLayout& layout, QWidget* parent)
    : QWidget(parent), m_action(action), m_sourceKey(sourceKey), m_layout(layout) {
    m_shortcut = KanataShortcut::load(action, sourceKey);
    // Remembers which text m_shortcut stands for, so that setAction() with the same text does not
    // parse it again. The original action is kept as it is until the user edits something, even
    // when the builder can't express it.
    m_lastGenerated = action;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_keyField = new QNSettingsTextField(QStringLiteral("keyboard"), std::nullopt, QStringLiteral("Send Key"),
                                         QStringLiteral("e.g. 2, a, ret"), true, m_shortcut.outputKey, 130);
    // Edits a copy and hands it to update(), which stores the shortcut and its generated text
    // together.
    connect(m_keyField, &QNSettingsTextField::textEdited, this, [this](const QString& key) {
        KanataShortcut next = m_shortcut;
        next.outputKey = key;
        update(next);
    });
    column->addWidget(m_keyField);
    column->addWidget(new QNSettingsRowDivider(48));
    auto* pills = new QWidget;
    auto* pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(6);
    // The order of this table is the order of m_pills, and refresh() relies on it when it sets the
    // pills by index.
    const std::pair<const char*, bool KanataShortcut::*> modifiers[] = {
        {"Ctrl", &KanataShortcut::useControl}, {"Alt", &KanataShortcut::useOption},
        {"Shift", &KanataShortcut::useShift},  {"Super", &KanataShortcut::useCommand}};
    for (const auto& [name, flag] : modifiers) {
        auto* pill = new ModifierPill(QString::fromLatin1(name), m_shortcut.*flag);
        // clicked comes from the user and not from setChecked(), so refresh() can set the pills
        // without starting another edit. The flag = flag capture gives the lambda its own copy of
        // the member pointer instead of capturing the structured binding.
        connect(pill, &QAbstractButton::clicked, this, [this, flag = flag](bool on) {
            KanataShortcut next = m_shortcut;
            next.*flag = on;
            update(next);
        });
        m_pills.append(pill);
        pillRow->addWidget(pill);
    }
    column->addWidget(new QNSettingsRow(QStringLiteral("command"), std::nullopt, QStringLiteral("Modifiers"), std::nullopt, pills));
    column->addWidget(new QNSettingsRowDivider(48));
    m_preview = new QNLabel(QString(), QNFonts::system(12), QNColors::textMuted);
    m_preview->setWordWrap(true);
    m_preview->setMaximumWidth(320);
    m_preview->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(new QNSettingsRow(QStringLiteral("arrow.right"), std::nullopt, QStringLiteral("Will Send"), std::nullopt, m_preview));
    refresh();
}

// Reads m_action and not the builder's fields, so an action that doesn't fit a key plus modifiers,
// such as a layer switch, is still previewed as what it is.
QString KanataActionRows::preview() const { return kanataActionPreview(m_action, m_layout); }

// Takes an edit made in the builder itself. The members are set before the signal goes out,
// because the receiver may call setAction() with the new text straight away and that call must
// find it in m_lastGenerated. This overload also hides QWidget::update() within the class.
void KanataActionRows::update(const KanataShortcut& shortcut) {
    m_shortcut = shortcut;
    m_lastGenerated = m_action = shortcut.action();
    refresh();
    Q_EMIT actionEdited(m_action);
}

// Takes an action from outside, without emitting actionEdited. Text the builder has just generated
// is not parsed back, which protects what was typed: "A" generates "a", yet the field keeps "A".
// Likewise a cleared field generates an empty action, and parsing that would put the source key
// back into the field while the user is about to type.
void KanataActionRows::setAction(const QString& action) {
    m_action = action;
    if (action != m_lastGenerated) {
        m_lastGenerated = action;
        m_shortcut = KanataShortcut::load(action, m_sourceKey);
        if (m_keyField->text() != m_shortcut.outputKey) m_keyField->setText(m_shortcut.outputKey);
    }
    refresh();
}

void KanataActionRows::refresh() {
    // Same order as the modifier table in the constructor: Ctrl, Alt, Shift, Super.
    const bool flags[] = {m_shortcut.useControl, m_shortcut.useOption, m_shortcut.useShift, m_shortcut.useCommand};
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker block(m_pills[i]);
        m_pills[i]->setChecked(flags[i]);
    }
    m_preview->setText(preview());
}

// MARK: other actions

namespace {
// "Choose Action" with an up-and-down chevron on a small rounded field; opens the menu.
class ChooseActionButton : public QNButton {
public:
    explicit ChooseActionButton(QWidget* parent = nullptr) : QNButton(parent) {
        setText(QStringLiteral("Choose Action"));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        // paintEvent() keeps 14 pixels to the left of the text and 24 to the right for the
        // chevron, 38 in all. The 44 added here leaves 6 to spare.
        return {QFontMetrics(QNFonts::system(12)).horizontalAdvance(text()) + 28 + 6 + 10, 30};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half the width of the 0.5 pen, so the outline stays inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
        p.fillPath(shape, QNColors::glass(this));
        p.setPen(QPen(QNColors::glassBorder(this), 0.5));
        p.drawPath(shape);
        p.setFont(QNFonts::system(12));
        p.setPen(QNColors::text(this));
        // This local hides the button's text() method, which is why the call below is written
        // this->text().
        const QRectF text(14, 0, width() - 14 - 24, height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, this->text());
        SymbolIcons::paint(p, QRectF(width() - 24, 0, 12, height()), QStringLiteral("chevron.up.chevron.down"), 9,
                           QNColors::textMuted(this));
    }
};
} // namespace

KanataOtherActionRows::KanataOtherActionRows(const QString& action, const QString& sourceKey, const KanataLayout& layout,
                                             bool showsKanataAction, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_menuButton = new ChooseActionButton;
    // The entries are computed once and copied into the click handler, so the menu shows the
    // layers and aliases of the layout passed in here. KeyMappingView has both lists in its
    // behavior signature and builds new rows when either changes.
    const QList<KanataOtherAction> items = kanataOtherActions(sourceKey, layout);
    connect(m_menuButton, &QAbstractButton::clicked, this, [this, items] {
        // The menu lives on the stack, which works because exec() does not return until it has
        // closed. The submenus belong to it and go with it.
        QMenu menu(this);
        QHash<QString, QMenu*> submenus;
        // Null marks a submenu that hasn't been needed yet. The first item naming it creates it,
        // so it takes its place after the top-level items; those still null after the loop are
        // added disabled.
        for (const QString& title : {QStringLiteral("Switch to a layer"), QStringLiteral("Use an existing behavior")})
            submenus.insert(title, nullptr);
        for (const KanataOtherAction& item : items) {
            QMenu* target = &menu;
            if (!item.submenu.isEmpty()) {
                if (!submenus.value(item.submenu)) submenus[item.submenu] = menu.addMenu(item.submenu);
                target = submenus[item.submenu];
            }
            const QString value = item.action;
            // The raw field, if there is one, is updated before the signal goes out, so it already
            // shows the chosen action when the receiver runs.
            target->addAction(item.title, this, [this, value] {
                setAction(value);
                Q_EMIT actionEdited(value);
            });
        }
        // An empty list still shows its (empty) submenu.
        for (auto it = submenus.begin(); it != submenus.end(); ++it)
            if (!*it) menu.addMenu(it.key())->setEnabled(false);
        menu.exec(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    });
    column->addWidget(new QNSettingsRow(QStringLiteral("ellipsis.circle"), std::nullopt, QStringLiteral("Other Action"),
                                        QStringLiteral("Copy, paste, a layer switch or an existing behavior"), m_menuButton));
    if (showsKanataAction) {
        column->addWidget(new QNSettingsRowDivider(48));
        m_raw = new QNSettingsTextField(QStringLiteral("chevron.left.forwardslash.chevron.right"), std::nullopt,
                                        QStringLiteral("Kanata Action"), QString(), true, action, 220);
        // Passes the text on exactly as typed. Unlike the shortcut builder, nothing is trimmed,
        // lower-cased or parsed here.
        connect(m_raw, &QNSettingsTextField::textEdited, this, &KanataOtherActionRows::actionEdited);
        column->addWidget(m_raw);
    }
}

// Only the raw field shows the current action; the menu button keeps its fixed caption, so without
// that field there is nothing to update. The comparison keeps text that comes back from the user's
// own typing from being written into the field again.
void KanataOtherActionRows::setAction(const QString& action) {
    if (m_raw && m_raw->text() != action) m_raw->setText(action);
}

// MARK: the tab

KeyMappingView::KeyMappingView(KeyboardPaneModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(20);
    connect(&m_model, &KeyboardPaneModel::changed, this, &KeyMappingView::sync);
    // Builds the first set of cards. If the model has no layout yet this does nothing, and a later
    // changed signal does the work.
    sync();
}

// Swaps the widget in one slot; a null next leaves the slot empty. The old widget is hidden at
// once but deleted later, because this can run inside a signal sent by one of its own children,
// such as the layer picker. The index is the slot's place when all the slots are filled, and it is
// clamped when they are not: with just the layer card present, the status card asks for 3 and gets
// 1. A behavior card inserted later at 1 then pushes it down, so the order holds.
void KeyMappingView::replace(QWidget*& slot, QWidget* next, int index) {
    if (slot) {
        m_layout->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    }
    slot = next;
    if (next) m_layout->insertWidget(std::min(index, m_layout->count()), next);
}

void KeyMappingView::sync() {
    // Without a layout the cards stay as they are, and the references below would have nothing to
    // point to.
    if (!m_model.layout()) return;
    const KanataLayout& layout = *m_model.layout();
    const auto key = m_model.currentKey();
    const KeyboardDraft& draft = m_model.draft();

    // The separator keeps neighbouring parts from running together, so "ab", "c" and "a", "bc"
    // stay different. The selected key itself is left out: choosing another key only moves the
    // highlight in the existing view. Whether a key is selected at all does count, because the
    // card shows a hint when there is none.
    const QString layerSig = QStringList{layout.source(), m_model.selectedLayer(), QString::number(m_model.isPreview()),
                                         m_model.viewActiveLayer().value_or(QString()), QString::number(key.has_value())}
                                 .join(QChar(0));
    if (layerSig != m_layerSignature) {
        m_layerSignature = layerSig;
        // Has to be read before the swap. buildLayerCard() points m_layoutView at the new view,
        // and hiding the old one takes its focus away.
        const bool keyboardFocused = m_layoutView && m_layoutView->hasFocus();
        replace(m_layerCard, buildLayerCard(), 0);
        if (keyboardFocused) { // the redrawn layer keeps the focus its click gave
            m_layerCard->show();
            m_layoutView->setFocus(Qt::MouseFocusReason);
        }
    } else if (m_layoutView) {
        m_layoutView->setSelectedKey(m_model.selectedKey());
    }

    // Covers what decides which controls exist and what their lists offer, not the values in them.
    // Typing in a key field or changing a time alone leaves it unchanged, so the control in use
    // survives and m_syncBehavior brings the values up to date. It stays empty when no key is
    // selected, which clears the slot.
    QString behaviorSig;
    if (key) {
        QStringList parts{QString::number(key->index), m_model.selectedLayer(), KeyBehaviorModes::rawValue(draft.behaviorMode),
                          layout.layerNames().join(QLatin1Char(',')), layout.aliases().join(QLatin1Char(','))};
        // The choices of the Hold For list are fixed when it is built, so a different set of
        // option values has to force a rebuild.
        for (const auto& option : draft.holdOptions(layout, m_model.selectedLayer())) parts.append(option.value);
        behaviorSig = parts.join(QChar(0));
    }
    if (behaviorSig != m_behaviorSignature) {
        m_behaviorSignature = behaviorSig;
        m_syncBehavior = {}; // its fields go with the cards it was built for
        replace(m_behavior, key ? buildBehavior() : nullptr, 1);
    } else if (m_syncBehavior) {
        m_syncBehavior();
    }

    QString actionsSig;
    if (key)
        for (KeyAction action : draft.keyActions(*key, layout)) actionsSig += QString::number(int(action));
    // Preview counts because it changes which of the buttons can be used. It also makes the
    // signature non-empty when no key is selected, hence the separate test for the key below.
    actionsSig += QString::number(m_model.isPreview());
    if (actionsSig != m_actionsSignature || !key) {
        m_actionsSignature = key ? actionsSig : QString();
        replace(m_keyActions, key ? buildKeyActions() : nullptr, 2);
    }

    const auto status = m_model.saveStatusText();
    // Lists what buildStatus() reads: the text, the undo stack, whether undo is possible and the
    // kind of save state. With a status present it is non-empty even if the text is empty, so an
    // empty signature can only mean that there is no card.
    const QString statusSig = status ? *status + QString::number(m_model.undoStack().size()) + QString::number(m_model.canUndo()) +
                                           QString::number(int(m_model.saveState().kind))
                                     : QString();
    if (statusSig != m_statusSignature) {
        m_statusSignature = statusSig;
        replace(m_status, status ? buildStatus() : nullptr, 3);
    }
}

QWidget* KeyMappingView::buildLayerCard() {
    const KanataLayout& layout = *m_model.layout();
    auto* card = new QNSettingsCard;
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (const auto active = m_model.viewActiveLayer()) {
        auto* view = new QNSettingsAccentButton(QStringLiteral("View Active"));
        // The layer name is copied into the handler, since the optional ends with this block.
        connect(view, &QAbstractButton::clicked, this, [this, name = *active] { m_model.setSelectedLayer(name); });
        row->addWidget(view);
    }
    QList<QNOption> options;
    // The raw layer name is the option's value and the title is for display only; the handler
    // below passes the raw name to the model.
    for (const QString& name : layout.layerNames()) options.append({name, keyboardLayerTitle(name)});
    auto* picker = new QNDropdown(options, m_model.selectedLayer());
    picker->setAccessibleName(QStringLiteral("Keyboard layer"));
    connect(picker, &QNMenuButton::selectionEdited, this, [this](const QVariant& v) { m_model.setSelectedLayer(v.toString()); });
    row->addWidget(picker);
    card->addRow(new QNSettingsRow(QStringLiteral("square.3.layers.3d"), std::nullopt, QStringLiteral("Layer"),
                                   m_model.isPreview() ? QStringLiteral("Preview") : QStringLiteral("Saves automatically"), trailing));
    card->addDivider(0);
    // Kept as a member so that sync() can move the selection without rebuilding the card. The
    // pointer changes with each new layer card.
    m_layoutView = new KeyboardLayoutView(layout, m_model.selectedLayer(), m_model.selectedKey(), 4);
    connect(m_layoutView, &KeyboardLayoutView::keySelected, this, [this](const KanataLayout::Key& key) { m_model.selectKey(key); });
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(m_layoutView);
    // With the vertical scroll bar off, the area has to be tall enough for the whole view. The
    // height is read now, before the card is shown, so the view must already have its size at this
    // point.
    scroll->setFixedHeight(m_layoutView->height() + 12);
    card->addWidget(scroll);
    if (!m_model.currentKey()) card->addWidget(keyboardHint());
    return card;
}

// Builds the cards for the selected key in the draft's current mode. It needs both a layout and a
// current key, which sync() checks before calling. The widgets start with the draft's values, and
// each editable control adds a closure to syncs that later reads its value from the model again.
QWidget* KeyMappingView::buildBehavior() {
    const KanataLayout layout = *m_model.layout();
    const KanataLayout::Key key = *m_model.currentKey();
    const KeyboardDraft& draft = m_model.draft();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    QList<std::function<void()>> syncs;

    // The member pointer picks the draft field to edit, so one helper serves the single action and
    // both actions of a double press. The helpers capture locals by reference and are for use
    // within this method only; the handlers they connect capture just this, the field and, for
    // syncing, the widget.
    auto builder = [&](QString KeyboardDraft::*field) {
        auto* rows = new KanataActionRows(draft.*field, key.source, layout);
        connect(rows, &KanataActionRows::actionEdited, this,
                [this, field](const QString& a) { m_model.editDraft([&](KeyboardDraft& d) { d.*field = a; }); });
        // Looks the draft up again on each run instead of holding on to the reference used while
        // building.
        syncs.append([this, rows, field] { rows->setAction(m_model.draft().*field); });
        return rows;
    };
    auto others = [&](QString KeyboardDraft::*field, bool raw) {
        auto* rows = new KanataOtherActionRows(draft.*field, key.source, layout, raw);
        connect(rows, &KanataOtherActionRows::actionEdited, this,
                [this, field](const QString& a) { m_model.editDraft([&](KeyboardDraft& d) { d.*field = a; }); });
        syncs.append([this, rows, field] { rows->setAction(m_model.draft().*field); });
        return rows;
    };
    auto stepper = [&](const QString& title, const std::optional<QString>& subtitle, qint64 KeyboardDraft::*field, qint64 lower) {
        auto* row = new QNSettingsStepper(QStringLiteral("timer"), std::nullopt, title, subtitle, draft.*field, lower, 1000, 10,
                                          QStringLiteral("ms"));
        connect(row, &QNSettingsStepper::valueEdited, this,
                [this, field](qint64 v) { m_model.editDraft([&](KeyboardDraft& d) { d.*field = v; }); });
        syncs.append([this, row, field] { row->setValue(m_model.draft().*field); });
        return row;
    };

    auto* behavior = new QNSettingsCard(QStringLiteral("Key Behavior"));
    QList<QNOption> modes;
    for (KeyBehaviorMode mode : KeyBehaviorModes::allCases) modes.append({int(mode), KeyBehaviorModes::rawValue(mode)});
    auto* segments = new QNSegmentedControl(modes, int(draft.behaviorMode), QStringLiteral("Behavior"));
    segments->setFixedWidth(300);
    // The mode goes through switchBehavior() and not editDraft(). Since it is part of the behavior
    // signature, the next sync() replaces all these cards with those of the new mode.
    connect(segments, &QNSegmentedControl::selectionEdited, this,
            [this](const QVariant& v) { m_model.switchBehavior(KeyBehaviorMode(v.toInt())); });
    behavior->addRow(new QNSettingsRow(QStringLiteral("keyboard"), std::nullopt, key.source.toUpper(), QStringLiteral("Selected key"), segments));
    behavior->addDivider(48);
    switch (draft.behaviorMode) {
    case KeyBehaviorMode::press: behavior->addWidget(builder(&KeyboardDraft::draftAction)); break;
    case KeyBehaviorMode::tapHold: {
        // Edits tapAction as plain text, without the builder's key and modifier split.
        auto* tap = new QNSettingsTextField(QStringLiteral("hand.tap"), std::nullopt, QStringLiteral("Tap Sends"),
                                            QStringLiteral("Key"), true, draft.tapAction, 130);
        connect(tap, &QNSettingsTextField::textEdited, this,
                [this](const QString& t) { m_model.editDraft([&](KeyboardDraft& d) { d.tapAction = t; }); });
        // Writes only a differing value, so the user's own typing coming back from the model
        // doesn't reset the field.
        syncs.append([this, tap] {
            if (tap->text() != m_model.draft().tapAction) tap->setText(m_model.draft().tapAction);
        });
        behavior->addWidget(tap);
        behavior->addDivider(48);
        QList<QNOption> holds;
        for (const auto& option : draft.holdOptions(layout, m_model.selectedLayer())) holds.append({option.value, option.label});
        auto* hold = new QNDropdown(holds, draft.holdAction);
        hold->setAccessibleName(QStringLiteral("Hold For"));
        connect(hold, &QNMenuButton::selectionEdited, this,
                [this](const QVariant& v) { m_model.editDraft([&](KeyboardDraft& d) { d.holdAction = v.toString(); }); });
        syncs.append([this, hold] { hold->setSelection(m_model.draft().holdAction); });
        behavior->addWidget(new QNSettingsRow(QStringLiteral("hand.raised"), std::nullopt, QStringLiteral("Hold For"), std::nullopt, hold));
        break;
    }
    case KeyBehaviorMode::doublePress:
        // Only the time goes in this card; the two actions get cards of their own below.
        behavior->addWidget(stepper(QStringLiteral("Time Between Presses"), std::nullopt, &KeyboardDraft::doublePressMilliseconds, 100));
        break;
    }
    column->addWidget(behavior);

    if (draft.behaviorMode == KeyBehaviorMode::doublePress) {
        auto* once = new QNSettingsCard(QStringLiteral("Press Once"));
        once->addWidget(builder(&KeyboardDraft::firstPressAction));
        column->addWidget(once);
        auto* twice = new QNSettingsCard(QStringLiteral("Press Twice"));
        twice->addWidget(builder(&KeyboardDraft::secondPressAction));
        column->addWidget(twice);
    }

    auto* advancedContent = new QWidget;
    auto* advanced = new QVBoxLayout(advancedContent);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(16);
    switch (draft.behaviorMode) {
    case KeyBehaviorMode::press: {
        auto* card = new QNSettingsCard;
        // Edits the same draftAction as the builder above, and the two meet in the model. Choosing
        // Copy stores "(multi lctl c)"; on the next sync the builder finds text it didn't
        // generate, parses it, and shows "c" with Ctrl on.
        card->addWidget(others(&KeyboardDraft::draftAction, true));
        advanced->addWidget(card);
        break;
    }
    case KeyBehaviorMode::tapHold: {
        auto* tapCard = new QNSettingsCard(QStringLiteral("Tap"));
        // No raw field here, because Tap Sends above already shows the same text.
        tapCard->addWidget(others(&KeyboardDraft::tapAction, false));
        advanced->addWidget(tapCard);
        auto* times = new QNSettingsCard;
        times->addWidget(stepper(QStringLiteral("Tap Time"), QStringLiteral("How long a press still counts as a tap."),
                                 &KeyboardDraft::tapHoldTapMilliseconds, 50));
        times->addDivider(48);
        times->addWidget(stepper(QStringLiteral("Hold Time"), QStringLiteral("How long to hold before the hold key applies."),
                                 &KeyboardDraft::tapHoldHoldMilliseconds, 50));
        advanced->addWidget(times);
        break;
    }
    case KeyBehaviorMode::doublePress: {
        auto* once = new QNSettingsCard(QStringLiteral("Press Once"));
        once->addWidget(others(&KeyboardDraft::firstPressAction, true));
        advanced->addWidget(once);
        auto* twice = new QNSettingsCard(QStringLiteral("Press Twice"));
        twice->addWidget(others(&KeyboardDraft::secondPressAction, true));
        advanced->addWidget(twice);
        break;
    }
    }
    column->addWidget(new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("keyboard.keyBehavior"), advancedContent));
    // Copies the list, so it outlives this call. The closures hold plain pointers to widgets
    // inside box, so they may run only while box is in its slot; sync() clears this member before
    // it swaps the box out.
    m_syncBehavior = [syncs] {
        for (const auto& sync : syncs) sync();
    };
    return box;
}

QWidget* KeyMappingView::buildKeyActions() {
    const KanataLayout& layout = *m_model.layout();
    const KanataLayout::Key key = *m_model.currentKey();
    const QList<KeyAction> actions = m_model.draft().keyActions(key, layout);
    // A null result leaves the slot empty, so no blank card appears.
    if (actions.isEmpty()) return nullptr;
    auto* card = new QNSettingsCard;
    bool first = true;
    for (KeyAction action : actions) {
        if (!first) card->addDivider(48);
        first = false;
        struct Look { const char* icon; QString title; std::optional<QString> subtitle; const char* button; bool destructive; };
        Look look;
        switch (action) {
        case KeyAction::discard:
            look = {"arrow.uturn.backward.circle", QStringLiteral("Discard Changes"), QStringLiteral("Go back to what is saved for this key."), "Discard", false};
            break;
        case KeyAction::removeDoublePress: look = {"minus.circle", QStringLiteral("Remove Double Press"), std::nullopt, "Remove", true}; break;
        case KeyAction::removeHold: look = {"minus.circle", QStringLiteral("Remove Hold Behavior"), std::nullopt, "Remove", true}; break;
        case KeyAction::restore:
            look = {"arrow.uturn.backward", QStringLiteral("Restore Original ") + key.source.toUpper(), std::nullopt, "Restore", true};
            break;
        }
        // The last argument is true in preview for every action but Discard, which only goes back
        // to the saved state.
        auto* button = new QNSettingsAccentButton(QString::fromLatin1(look.button), std::nullopt, look.destructive,
                                                  action != KeyAction::discard && m_model.isPreview());
        connect(button, &QAbstractButton::clicked, this, [this, action] { m_model.performKeyAction(action); });
        card->addRow(new QNSettingsRow(QString::fromLatin1(look.icon), std::nullopt, look.title, look.subtitle, button));
    }
    return card;
}

// Call it only when the model has a status text, as sync() does; the text is dereferenced below
// without a test.
QWidget* KeyMappingView::buildStatus() {
    const auto text = m_model.saveStatusText();
    auto* card = new QNSettingsCard;
    // Stays null when there is nothing on the undo stack, and the row then has no button. With
    // entries on the stack the button is shown, but it depends on canUndo() whether it can be
    // pressed.
    QWidget* undo = nullptr;
    if (!m_model.undoStack().isEmpty()) {
        undo = new QNSettingsAccentButton(QStringLiteral("Undo"), std::nullopt, false, !m_model.canUndo());
        connect(static_cast<QAbstractButton*>(undo), &QAbstractButton::clicked, this, [this] { m_model.undoLastSave(); });
    }
    // Only a failed save gets the orange warning; any other kind of state shows the check mark.
    const bool failed = m_model.saveState().kind == KeyboardPaneModel::SaveState::Kind::failed;
    card->addRow(new QNSettingsRow(failed ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle"),
                                   failed ? std::optional(QNSystemColors::orange) : std::nullopt, *text, std::nullopt, undo));
    return card;
}
