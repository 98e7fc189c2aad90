/*
 * Builds the widgets for the replacements section, the expansion options and the Espanso checks.
 * Widgets are filled from a model or the runtime, and a change signal makes them redraw; clicks
 * and edits go back as calls on the same objects, whose next signal brings the result. The list,
 * status line and two cards are rebuilt from scratch, while the search field and the open editor
 * are kept so that typing isn't interrupted. The section's layout relies on positions: list card,
 * then editor, then status line, with the advanced part last.
 */
#include "Halden/TextExpansion/EspansoViews.h"

#include "Halden/TextExpansion/EspansoChecksModel.h"
#include "Halden/TextExpansion/EspansoOptionsModel.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/TextExpansion/EspansoSectionModel.h"
#include "HaldenCore/UI/Modifiers/QNAccessibility.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The switch has no default, so a compiler can warn when a new check value lacks a colour. The
// return after it covers values outside the enumeration.
QNColorToken checkColor(KeyboardCheck check) {
    switch (check) {
    case KeyboardCheck::passed: return QNSystemColors::green;
    case KeyboardCheck::warning: return QNSystemColors::orange;
    case KeyboardCheck::failed: return QNSystemColors::red;
    case KeyboardCheck::unknown: return QNColors::textMuted;
    }
    return QNColors::textMuted;
}

// Empties a layout before a rebuild. The widgets go through deleteLater() because a rebuild can be
// started by a click on a button inside them, such as the details toggle, which must outlive its
// own signal. The layout items are not QObjects and are deleted directly. Nested layouts are not
// emptied, so callers add widgets alone to these layouts.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

// A rounded chip, capsule or field background painted behind its children.
class Rounded : public QWidget {
public:
    // A negative radius asks for a capsule, whose ends are half the height. With filled false just
    // the border is drawn.
    Rounded(qreal radius, QNColorToken fill, QNColorToken border, bool filled, QWidget* parent = nullptr)
        : QWidget(parent), m_radius(radius), m_fill(fill), m_border(border), m_filled(filled) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the outline in by half a pixel, so a 1-pixel pen lies inside the widget. For a
        // width of 100 the edge runs from 0.5 to 99.5, and the stroke covers whole pixels instead
        // of being cut off.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Worked out at paint time from the current height: a capsule 24 high has a 23-high
        // outline and a radius of 11.5.
        const qreal radius = m_radius < 0 ? r.height() / 2 : m_radius;
        if (m_filled) {
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            // The tokens are resolved against this widget at each paint, so no colour is stored
            // here.
            painter.fillPath(path, m_fill(this));
        }
        painter.setPen(QPen(m_border(this), 1));
        painter.drawRoundedRect(r, radius, radius);
    }

private:
    qreal m_radius;
    QNColorToken m_fill, m_border;
    bool m_filled;
};

// Returned without a parent; the layout it is added to gives it one, and with that an owner.
QWidget* chip(const QString& text) {
    auto* box = new Rounded(6, QNColors::glass, QNColors::glassBorder, true);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(new QNLabel(text, QNFonts::monospaced(12), QNColors::text));
    return box;
}

// The "Word" capsule; clickable when `onClick` is given.
QWidget* wordPill(bool on, std::function<void()> onClick, const QString& tooltip) {
    // The -1 selects the capsule shape. The fill is drawn when the setting is on; off shows the
    // outline and dimmer text.
    auto* pill = new Rounded(-1, QNColors::accentSoft, on ? QNColors::accent : QNColors::glassBorder, on);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(new QNLabel(QStringLiteral("Word"), QNFonts::system(11, QFont::Medium), on ? QNColors::accent : QNColors::textDim));
    pill->setToolTip(tooltip);
    if (onClick) {
        // An invisible button laid over the label, outside the layout, so it takes the clicks
        // without changing the pill's size.
        auto* button = new QPushButton(pill);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(QStringLiteral("Wait for a word boundary"));
        button->setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
        // The pill is the context object, so the connection ends with it.
        QObject::connect(button, &QPushButton::clicked, pill, onClick);
        // Larger than the pill on purpose: a child is clipped to its parent, so the clickable area
        // is the pill itself as long as that stays within 200 by 40. No resize handling is needed.
        button->setGeometry(0, 0, 200, 40);
    }
    return pill;
}

// Shared by the replacements section and the options card, so their status lines look alike.
QWidget* statusLine(const EspansoStatus& status) {
    auto* label = new QNLabel(status.text, QNFonts::system(11), status.isError ? QNSystemColors::orange : QNColors::textDim);
    label->setWordWrap(true);
    label->setContentsMargins(16, 4, 16, 0);
    return label;
}

// The action is tied to context, so it no longer runs once that object is destroyed. It is
// connected whether or not enabled is set; enabled is passed on, inverted, as the button's
// disabled flag.
QNSettingsAccentButton* accentButton(const QString& title, bool enabled, QObject* context, std::function<void()> action) {
    auto* button = new QNSettingsAccentButton(title, std::nullopt, false, !enabled);
    QObject::connect(button, &QAbstractButton::clicked, context, action);
    return button;
}

} // namespace

// MARK: Text Replacements section

EspansoSectionView::EspansoSectionView(EspansoSectionModel& model, EspansoRuntime& runtime, QWidget* parent)
    : QWidget(parent), m_model(model), m_runtime(runtime) {
    // The order in this layout matters later: the list card stays at index 0, and rebuildEditor()
    // and rebuildStatus() insert at fixed positions behind it.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);

    m_listCard = new QNSettingsCard(std::nullopt);
    auto* searchBox = new Rounded(8, QNColors::glass, QNColors::glassBorder, true);
    auto* searchLayout = new QHBoxLayout(searchBox);
    searchLayout->setContentsMargins(10, 6, 10, 6);
    searchLayout->setSpacing(6);
    searchLayout->addWidget(new QNRowIcon(QStringLiteral("magnifyingglass"), QNColors::textMuted));
    // Created once and kept outside m_rows. Each keystroke leads to refresh(), and a field rebuilt
    // there would lose its focus and cursor.
    m_search = new QLineEdit;
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search triggers or replacements\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search Replacements"));
    m_search->setFont(QNFonts::system(13));
    m_search->setStyleSheet(QStringLiteral("background: transparent;"));
    searchLayout->addWidget(m_search, 1);
    auto* clearButton = new QNSymbolButton(QStringLiteral("xmark.circle.fill"), 13, QNColors::textMuted);
    clearButton->setAccessibleName(QStringLiteral("Clear replacement search"));
    clearButton->setCursor(Qt::PointingHandCursor);
    m_clear = clearButton;
    searchLayout->addWidget(clearButton);
    auto* searchRow = new QWidget;
    auto* searchRowLayout = new QVBoxLayout(searchRow);
    searchRowLayout->setContentsMargins(16, 8, 16, 8);
    searchRowLayout->addWidget(searchBox);
    m_listCard->addWidget(searchRow);
    m_layout->addWidget(m_listCard);
    // textEdited reports the user's typing, not changes made by code.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setSearchText(text); });
    connect(clearButton, &QAbstractButton::clicked, this, [this] {
        // clear() doesn't emit textEdited, so the model has to be told separately on the next
        // line.
        m_search->clear();
        m_model.setSearchText(QString());
    });
    // The model's changed() covers the list, editor and status. The advanced part depends on the
    // runtime's setup instead and is handled by its own signal.
    connect(&m_model, &EspansoSectionModel::changed, this, &EspansoSectionView::refresh);
    connect(&m_runtime, &EspansoRuntime::setupChanged, this, &EspansoSectionView::rebuildAdvanced);
    // Draws the current state, since the signals report later changes.
    refresh();
    rebuildAdvanced();
}

// The editor comes before the status line, because rebuildStatus() looks at m_editor to find its
// position.
void EspansoSectionView::refresh() {
    m_clear->setVisible(!m_model.searchText().isEmpty());
    rebuildList();
    rebuildEditor();
    rebuildStatus();
}

// Builds everything below the search field anew from the model: count, load error, visible rows,
// the button for more and the add button. The rows keep no state of their own between rebuilds.
void EspansoSectionView::rebuildList() {
    delete m_rows;
    m_rows = new QWidget;
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (const auto count = m_model.countLine()) {
        auto* label = new QNLabel(*count, QNFonts::system(11), QNColors::textMuted);
        label->setContentsMargins(16, 0, 16, 8);
        rows->addWidget(label);
    }
    // A load error is shown along with the add button, which is disabled then because a failed
    // load leaves no document.
    if (const auto error = m_model.loadError()) {
        auto* label = new QNLabel(*error, QNFonts::system(12), QNSystemColors::orange);
        label->setWordWrap(true);
        label->setContentsMargins(16, 8, 16, 8);
        rows->addWidget(label);
        rows->addWidget(new QNSettingsRowDivider(0));
    }
    for (const EspansoMatchItem& item : m_model.visibleItems()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->setSpacing(12);
        auto* triggers = new QWidget;
        // A fixed width lines up the previews whatever the length of the triggers.
        triggers->setFixedWidth(100);
        auto* chips = new QHBoxLayout(triggers);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(4);
        // An item without triggers still gets a chip, so the column isn't blank.
        if (item.triggers.isEmpty()) chips->addWidget(chip(QStringLiteral("regex")));
        for (const QString& trigger : item.triggers) chips->addWidget(chip(trigger));
        chips->addStretch();
        layout->addWidget(triggers);
        // One line per row: a replacement of "Hello" followed by a line break and "Bob" is shown
        // as "Hello". The search still looks at the full preview.
        auto* preview = new QNLabel(item.preview.section(QLatin1Char('\n'), 0, 0), QNFonts::system(13),
                                    item.match ? QNColors::text : QNColors::textMuted);
        layout->addWidget(preview, 1);
        // Items with a match can be edited, switched and removed here. The others get a pill
        // without a click handler and a button that opens the file.
        if (item.match) {
            // Copied, because the handlers below run long after this loop and its list are gone.
            const EspansoMatch match = *item.match;
            // Takes the open draft's value when this replacement is being edited. The click asks
            // for the opposite of what the pill shows, so row and editor agree.
            const bool shown = m_model.shownWholeWord(match);
            layout->addWidget(wordPill(shown, [this, shown, match] { m_model.setWholeWord(!shown, match); },
                                       QStringLiteral("Word: expand only after Space or punctuation follows the trigger")));
            auto* edit = new QNSettingsEditButton;
            edit->setToolTip(QStringLiteral("Edit ") + match.trigger);
            connect(edit, &QAbstractButton::clicked, this, [this, match] { m_model.beginEditing(match); });
            layout->addWidget(edit);
            auto* remove = new QNSettingsDeleteButton;
            remove->setToolTip(QStringLiteral("Remove ") + match.trigger);
            connect(remove, &QAbstractButton::clicked, this, [this, match] { m_model.remove(match); });
            layout->addWidget(remove);
            QNAccessibility::nameControls(row, match.trigger); // "Edit <trigger>", "Delete <trigger>"
        } else {
            layout->addWidget(wordPill(item.wholeWord, {},
                                       item.wholeWord ? QStringLiteral("Expands only after a word boundary")
                                                      : QStringLiteral("Expands right after the trigger")));
            // The path is read at the click, not when the row is built, and without a matches file
            // the click does nothing.
            auto* editInFile = accentButton(QStringLiteral("Edit in File"), true, this, [this] {
                if (const auto file = m_model.matchesFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(*file));
            });
            editInFile->setToolTip(QStringLiteral("This match uses options Quorlin doesn't edit (line %1)").arg(item.line));
            layout->addWidget(editInFile);
        }
        rows->addWidget(row);
        rows->addWidget(new QNSettingsRowDivider(0));
    }
    // Present when more items pass the search than the collapsed list shows, in both states of the
    // list.
    if (const auto more = m_model.showMoreTitle()) {
        auto* button = new QPushButton;
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("border: none;"));
        auto* label = new QHBoxLayout(button);
        label->setContentsMargins(16, 10, 16, 10);
        label->setSpacing(6);
        label->addWidget(new QNRowIcon(m_model.isListExpanded() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), QNColors::accent));
        label->addWidget(new QNLabel(*more, QNFonts::system(12, QFont::Medium), QNColors::accent));
        label->addStretch();
        // A QPushButton sizes itself by its own text and icon, not by a layout placed inside it.
        // Without a minimum height the icon and label could be squeezed.
        button->setMinimumHeight(36);
        connect(button, &QPushButton::clicked, this, [this] { m_model.toggleListExpanded(); });
        rows->addWidget(button);
        rows->addWidget(new QNSettingsRowDivider(0));
    }
    auto* add = new QNSettingsAddButton(QStringLiteral("Add Text Replacement"));
    // Follows canAdd(), since a new replacement can't be checked or saved without a document.
    add->setEnabled(m_model.canAdd());
    add->setCursor(Qt::PointingHandCursor);
    if (!m_model.canAdd()) { // drawn at 40 % while no file is loaded
        auto* faded = new QGraphicsOpacityEffect(add);
        faded->setOpacity(0.4);
        add->setGraphicsEffect(faded);
    }
    connect(add, &QAbstractButton::clicked, this, [this] { m_model.beginAdding(); });
    rows->addWidget(add);
    // Appended to the card, so the rows come after the search row, which was added first and is
    // never removed.
    m_listCard->addWidget(m_rows);
}

// Creates, keeps or removes the editor, then brings its values up to date. The widgets are created
// once per draft, while the second half runs on each refresh.
void EspansoSectionView::rebuildEditor() {
    const auto& draft = m_model.draft();
    // Identifies the draft the widgets belong to: its id plus "n" for new or "e" for edit. The key
    // is empty without a draft or without a document, so a failed load hides the editor although
    // the model keeps the draft; the next successful load gives the same key and builds it again.
    const QString key = draft && m_model.document() ? draft->id.toString() + (draft->isNew ? QStringLiteral("n") : QStringLiteral("e")) : QString();
    // Typing changes the draft's text but not its key, so the fields stay alive under the cursor.
    // A first save changes neither id nor isNew, so it doesn't rebuild the editor either.
    if (key != m_editorFor) {
        m_editorFor = key;
        delete std::exchange(m_editor, nullptr);
        // The label is a child of the deleted editor, so the pointer to it must go too.
        m_editorError = nullptr;
        if (!key.isEmpty()) {
            m_editor = new QWidget;
            auto* column = new QVBoxLayout(m_editor);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            auto* card = new QNSettingsCard(draft->isNew ? QStringLiteral("New Text Replacement") : QStringLiteral("Edit Text Replacement"));
            // The field starts with the draft's text and sends edits to the model, which answers
            // with changed() and so brings control back to this function with an unchanged key.
            auto* trigger = new QNSettingsTextField(QStringLiteral("keyboard"), std::nullopt, QStringLiteral("When I Type"),
                                                    QStringLiteral("e.g. ;;"), true, draft->trigger);
            connect(trigger, &QNSettingsTextField::textEdited, this, [this](const QString& t) { m_model.setDraftTrigger(t); });
            card->addRow(trigger);
            card->addDivider(48);
            auto* replacement = new QNSettingsTextField(QStringLiteral("text.cursor"), std::nullopt, QStringLiteral("Replace It With"),
                                                        QStringLiteral("e.g. 1 Main Street"), false, draft->replacement);
            connect(replacement, &QNSettingsTextField::textEdited, this, [this](const QString& t) { m_model.setDraftReplacement(t); });
            card->addRow(replacement);
            card->addDivider(48);
            auto* word = new QNSettingsToggle(QStringLiteral("textformat.abc"), std::nullopt, QStringLiteral("Wait for a Word Boundary"),
                                              std::nullopt, draft->wholeWord);
            connect(word, &QNSettingsToggle::isOnEdited, this, [this](bool on) { m_model.setDraftWholeWord(on); });
            card->addRow(word);
            card->addDivider(48);
            // Closing goes through the model, which saves first. The editor disappears when the
            // draft does, so it stays open after a failed save.
            auto* done = accentButton(QStringLiteral("Done"), true, this, [this] { m_model.finishEditing(); });
            // The name by which the update below finds this button again.
            done->setObjectName(QStringLiteral("done"));
            done->setCursor(Qt::PointingHandCursor);
            card->addRow(new QNSettingsRow(QStringLiteral("checkmark.circle"), std::nullopt, QStringLiteral("Save Changes"), std::nullopt, done));
            column->addWidget(card);
            m_editorError = new QNLabel(QString(), QNFonts::system(11), QNSystemColors::orange);
            m_editorError->setWordWrap(true);
            m_editorError->setContentsMargins(16, 4, 16, 0);
            column->addWidget(m_editorError);
            // Index 1 is directly under the list card, ahead of the status line and the advanced
            // part.
            m_layout->insertWidget(1, m_editor);
        }
    }
    if (m_editor) {
        const auto error = m_model.draftError();
        // The error is recomputed from the draft on each refresh, so it follows the typing and the
        // label is hidden once the draft is valid.
        m_editorError->setText(error.value_or(QString()));
        m_editorError->setVisible(error.has_value());
        // A change of look; the rule itself is in the model, where saveDraft() refuses a draft
        // that has an error.
        if (auto* done = m_editor->findChild<QNSettingsAccentButton*>(QStringLiteral("done"))) done->setDisabledLook(error.has_value());
        // Values changed by the file work (reconciliation, a row's word control) show without rebuilding.
        for (auto* toggle : m_editor->findChildren<QNSettingsToggle*>()) toggle->setOn(m_model.draft()->wholeWord);
        // The fields come back in the order they were added, so index 1 is the replacement. A new
        // text field placed before it, or a third one, would need a change here.
        const QList<QNSettingsTextField*> fields = m_editor->findChildren<QNSettingsTextField*>();
        // Text is set when it differs from the draft, which is the case after the file's version
        // was taken over. While the user types both are equal, and the field is left alone. The
        // trigger needs no such step, because the model changes it through setDraftTrigger() or
        // together with a new draft.
        if (fields.size() == 2 && fields[1]->text() != m_model.draft()->replacement) fields[1]->setText(m_model.draft()->replacement);
    }
}

// Removes the old line first, so a cleared status leaves nothing behind.
void EspansoSectionView::rebuildStatus() {
    delete std::exchange(m_status, nullptr);
    if (const auto& status = m_model.status()) {
        m_status = statusLine(*status);
        // Under the editor when one is open, else under the list card. Both positions are ahead of
        // the advanced part.
        m_layout->insertWidget(m_editor ? 2 : 1, m_status);
    }
}

void EspansoSectionView::rebuildAdvanced() {
    // Built once, as soon as a setup is known, and kept through later setup changes, so it isn't
    // replaced while the user has it open.
    if (m_advanced || !m_runtime.setup()) return;
    m_advanced = new QNSettingsAdvanced(QStringLiteral("Advanced"), QStringLiteral("keyboard.replacements"),
                                        new EspansoOptionsCard(m_runtime));
    // Added at the end; editor and status line are inserted by index, so they still land above it.
    m_layout->addWidget(m_advanced);
}

// MARK: Expansion Options

EspansoOptionsCard::EspansoOptionsCard(EspansoRuntime& runtime, QWidget* parent)
    : QWidget(parent), m_model(std::make_unique<EspansoOptionsModel>(runtime)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Connected before appear(), so changes reported from there on redraw the card.
    connect(m_model.get(), &EspansoOptionsModel::changed, this, &EspansoOptionsCard::rebuild);
    // Gives the card its first content without waiting for a signal.
    rebuild();
    m_model->appear();
}

// Defined here because destroying the std::unique_ptr needs the complete EspansoOptionsModel type,
// which this file includes.
EspansoOptionsCard::~EspansoOptionsCard() = default;

// Shows the four options when the settings document is loaded, the problem when it could not be
// read, and a card with just its title when there is neither. Controls pass the chosen value to
// the model and don't touch the document.
void EspansoOptionsCard::rebuild() {
    using Key = EspansoSettingsDocument::Key;
    clear(m_layout);
    auto* card = new QNSettingsCard(QStringLiteral("Expansion Options"));
    if (const auto& document = m_model->document()) {
        QList<QNOption> toggleKeys;
        // Each option carries the raw value and a readable title. The value is what comes back
        // through selectionEdited and is passed to the model.
        for (const QString& value : m_model->toggleKeyChoices()) toggleKeys.append({value, EspansoOptionsModel::toggleKeyTitle(value)});
        auto* toggle = new QNSettingsPicker(QStringLiteral("power"), std::nullopt, QStringLiteral("Toggle Key"),
                                            QStringLiteral("Double-press to turn Espanso off and on"), document->toggleKey(), toggleKeys);
        connect(toggle, &QNSettingsPicker::selectionEdited, this,
                [this](const QVariant& value) { m_model->choose(Key::toggleKey, value.toString()); });
        card->addRow(toggle);
        card->addDivider(48);
        QList<QNOption> backends;
        // Backends have no separate titles, so the value serves as both.
        for (const QString& value : m_model->backendChoices()) backends.append({value, value});
        auto* backend = new QNSettingsPicker(QStringLiteral("keyboard"), std::nullopt, QStringLiteral("Backend"),
                                             QStringLiteral("How Espanso types replacements"), document->backend(), backends);
        connect(backend, &QNSettingsPicker::selectionEdited, this,
                [this](const QVariant& value) { m_model->choose(Key::backend, value.toString()); });
        card->addRow(backend);
        card->addDivider(48);
        auto* undo = new QNSettingsToggle(QStringLiteral("delete.left"), std::nullopt, QStringLiteral("Undo with Backspace"),
                                          QStringLiteral("Backspace right after an expansion brings the trigger back"),
                                          document->undoBackspace());
        connect(undo, &QNSettingsToggle::isOnEdited, this, [this](bool on) { m_model->chooseBool(Key::undoBackspace, on); });
        card->addRow(undo);
        card->addDivider(48);
        auto* clipboard = new QNSettingsToggle(QStringLiteral("doc.on.clipboard"), std::nullopt, QStringLiteral("Preserve Clipboard"),
                                               QStringLiteral("Restore the clipboard after pasting a replacement"),
                                               document->preserveClipboard());
        connect(clipboard, &QNSettingsToggle::isOnEdited, this, [this](bool on) { m_model->chooseBool(Key::preserveClipboard, on); });
        card->addRow(clipboard);
    } else if (const auto problem = m_model->readProblem()) {
        card->addRow(new QNSettingsRow(QStringLiteral("exclamationmark.triangle"), QNSystemColors::orange, *problem, std::nullopt));
    }
    m_layout->addWidget(card);
    // Placed below the card and rebuilt with it, so an old status doesn't linger.
    if (const auto& status = m_model->status()) m_layout->addWidget(statusLine(*status));
}

// MARK: Espanso Checks

EspansoChecksCard::EspansoChecksCard(EspansoRuntime& runtime, QWidget* parent) : QWidget(parent), m_runtime(runtime) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // All of these signals go to one slot, so the checks are worked out afresh whichever part of
    // the runtime changed. The braced list needs a single pointer type, so a signal with different
    // parameters has to be connected separately.
    for (auto signal : {&EspansoRuntime::setupChanged, &EspansoRuntime::isRunningChanged, &EspansoRuntime::secureInputChanged,
                        &EspansoRuntime::loadedTriggersChanged, &EspansoRuntime::lastApplyChanged, &EspansoRuntime::isBusyChanged,
                        &EspansoRuntime::startErrorChanged})
        connect(&m_runtime, signal, this, &EspansoChecksCard::rebuild);
    rebuild();
}

// Recomputes the checks from the runtime and builds the card anew. m_showDetails is a member, so
// an expanded list stays expanded when a runtime signal causes the rebuild.
void EspansoChecksCard::rebuild() {
    clear(m_layout);
    const auto checks = EspansoChecks::of(m_runtime);
    // The layout has already been cleared, so without checks the card is blank.
    if (!checks) return;
    // A copy for the open buttons, which may be clicked after the runtime has replaced its setup.
    // Reading it here relies on checks existing only together with a setup.
    const EspansoSetup setup = *m_runtime.setup();
    auto* card = new QNSettingsCard(QStringLiteral("Espanso Checks"));
    // Turns one check into a row and picks the control at its end by the row's id; other rows get
    // none. It is used for the rows above the toggle and for the details.
    auto rowFor = [&](const EspansoCheckRow& row) {
        QWidget* trailing = nullptr;
        if (row.id == EspansoCheckRow::Id::espanso && checks->actionTitle) {
            trailing = new QWidget;
            auto* buttons = new QHBoxLayout(trailing);
            buttons->setContentsMargins(0, 0, 0, 0);
            buttons->setSpacing(8);
            if (checks->canOpenLog)
                buttons->addWidget(accentButton(QStringLiteral("Open Log"), true, this, [setup] {
                    // logFile() is dereferenced without a test, so the button must stay behind
                    // canOpenLog.
                    QDesktopServices::openUrl(QUrl::fromLocalFile(*setup.logFile()));
                }));
            buttons->addWidget(accentButton(*checks->actionTitle, checks->actionEnabled, this, [this] {
                // Decided at the click: a running Espanso gets a new apply, a stopped one is
                // started.
                if (m_runtime.isRunning()) m_runtime.scheduleApply();
                else m_runtime.start();
            }));
        } else if (row.id == EspansoCheckRow::Id::configFolder) {
            trailing = accentButton(QStringLiteral("Open"), checks->canOpenFolder, this, [setup] {
                QDesktopServices::openUrl(QUrl::fromLocalFile(setup.configDirectory));
            });
        } else if (row.id == EspansoCheckRow::Id::matchesFile) {
            // Just passed counts as found, so warning, failed and unknown share the orange look.
            const bool found = row.check == KeyboardCheck::passed;
            const QNColorToken color = found ? QNSystemColors::green : QNSystemColors::orange;
            trailing = new QWidget;
            auto* status = new QHBoxLayout(trailing);
            status->setContentsMargins(0, 0, 0, 0);
            status->setSpacing(4);
            status->addWidget(new QNRowIcon(keyboardLocationStatus(found).symbol, color));
            status->addWidget(new QNLabel(keyboardLocationStatusTitle(found), QNFonts::system(11, QFont::Medium), color));
        }
        const KeyboardCheckLook look = keyboardCheckLook(row.check);
        // An empty detail becomes no detail at all, so the row isn't given a blank second line.
        return new QNSettingsRow(look.symbol, checkColor(row.check), row.title,
                                 row.detail.isEmpty() ? std::nullopt : std::optional<QString>(row.detail), trailing);
    };
    // Dividers go between rows, so the first row has none above it.
    bool first = true;
    for (const EspansoCheckRow& row : checks->above) {
        if (!first) card->addDivider(48);
        first = false;
        card->addRow(rowFor(row));
    }
    card->addDivider(0);
    auto* toggle = new QPushButton;
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setStyleSheet(QStringLiteral("border: none;"));
    // Set by hand because the button doesn't take its height from the layout inside it.
    toggle->setMinimumHeight(32);
    auto* toggleLabel = new QHBoxLayout(toggle);
    toggleLabel->setContentsMargins(16, 8, 16, 8);
    toggleLabel->setSpacing(6);
    toggleLabel->addWidget(new QNLabel(keyboardDetailsToggleTitle(m_showDetails), QNFonts::system(12, QFont::Medium), QNColors::textMuted));
    toggleLabel->addWidget(new QNRowIcon(m_showDetails ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), QNColors::textMuted));
    toggleLabel->addStretch();
    toggle->setAccessibleDescription(m_showDetails ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
    connect(toggle, &QPushButton::clicked, this, [this] {
        // Rebuilds the card that holds this very button; clear() defers its deletion until the
        // click has been handled.
        m_showDetails = !m_showDetails;
        rebuild();
    });
    card->addWidget(toggle);
    // Each detail row has a divider above it, the first one too, because the toggle comes before
    // it.
    if (m_showDetails)
        for (const EspansoCheckRow& row : checks->details) {
            card->addDivider(48);
            card->addRow(rowFor(row));
        }
    m_layout->addWidget(card);
    // Sits outside the card, as the last item of the layout, and is removed with it by clear().
    if (checks->footer) m_layout->addWidget(new QNSettingsFooterText(*checks->footer));
}
