/*
 * Shows the engine's settings as rows in cards and keeps them in step with the store. Store
 * signals lead through `scheduleSync` and a zero timer to `sync`, which either rebuilds all cards
 * or updates the rows in place, depending on whether the list of groups and keys changed. An edit
 * takes the other way: the row's control calls `send`, which passes key and value to the store,
 * and the row takes up a new engine value at a later `sync`. `m_rows` has to stay in the order of
 * the grouped settings, because `sync` pairs the two by index.
 */
#include "Halden/Settings/Voice/OndelSettingsTab.h"

#include "Halden/Settings/Voice/HeightCachingLayout.h"
#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "Halden/Settings/Voice/OndelSettingFormat.h"
#include "Halden/Settings/Voice/OndelSliderRow.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"

#include <QVBoxLayout>

namespace M = OndelSettingsTabModel;

namespace {

QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0) { return heightCachingColumn(widget, spacing); }

// Compares label and value pairwise, so a different order counts as a change. `refresh` uses this
// to leave an unchanged menu alone.
bool sameOptions(const QList<QNOption>& a, const QList<QNOption>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].label != b[i].label || a[i].value != b[i].value) return false;
    return true;
}

} // namespace

// --- text row --------------------------------------------------------------------------------------------------

OndelTextRow::OndelTextRow(const QString& title, bool isNumber, const QString& text, std::function<void(const QString&)> commit,
                           QWidget* parent)
    : QWidget(parent), m_commit(std::move(commit)) {
    m_field = new QNSettingsTextField(QString(), std::nullopt, title, isNumber ? QStringLiteral("Number") : QStringLiteral("Not Set"),
                                      false, text, 180);
    bareColumn(this)->addWidget(m_field);
    connect(m_field->field(), &QLineEdit::returnPressed, this, &OndelTextRow::submit);
}

void OndelTextRow::submit() {
    // The check matters because calling an empty std::function throws.
    if (m_commit) m_commit(M::stripBlanks(m_field->text()));
}

// --- setting row -----------------------------------------------------------------------------------------------

OndelSettingRow::OndelSettingRow(const OndelSetting& setting, OndelEngineStore& store, QWidget* parent)
    : QWidget(parent), m_setting(setting), m_store(&store), m_control(M::control(setting)) {
    // The control is chosen once and stays for the row's life; `sync` makes a new row when a
    // setting needs another. Only the pointers belonging to the chosen control are set. The others
    // stay null, and `refresh` and `reset` rely on that to know what to update.
    auto* layout = bareColumn(this);
    const QString title = OndelSettingFormat::title(setting.key);
    const std::optional<QString> subtitle = OndelSettingFormat::subtitle(setting.about);
    switch (m_control) {
    case M::Control::toggle:
        m_toggle = new QNSettingsToggle(QString(), std::nullopt, title, subtitle, setting.value.flag);
        // The switch shows the engine's value until the reload brings the new one.
        connect(m_toggle, &QNSettingsToggle::isOnEdited, this, [this](bool on) {
            m_toggle->setOn(m_setting.value.flag);
            send(OndelSettingValue::boolean(on));
        });
        layout->addWidget(m_toggle);
        break;
    case M::Control::slider:
        // The range is fixed at 0 to 1. The callback runs only after the slider has rested for its
        // delay, and unlike the switch the slider stays where the user left it in the meantime.
        m_slider = new OndelSliderRow(std::nullopt, title, subtitle, 0, 1, setting.value.number,
                                      [this](double v) { send(OndelSettingValue::fromNumber(v)); });
        layout->addWidget(m_slider);
        break;
    case M::Control::numberField:
        m_text = new OndelTextRow(title, true, M::numberText(setting.value.number), [this](const QString& text) {
            // When the text is not a number nothing is sent, and what was typed stays in the field
            // for correction.
            if (const auto value = M::numberCommit(text)) send(*value);
        });
        layout->addWidget(m_text);
        break;
    case M::Control::textField:
        m_text = new OndelTextRow(title, false, setting.value.text, [this](const QString& text) {
            if (const auto value = M::textCommit(text)) send(*value);
        });
        layout->addWidget(m_text);
        break;
    case M::Control::emptyField:
        m_text = new OndelTextRow(title, false, QString(), [this](const QString& text) {
            if (const auto value = M::emptyFieldCommit(text)) send(*value);
        });
        layout->addWidget(m_text);
        break;
    case M::Control::choice:
        m_picker = new QNSettingsPicker(QString(), std::nullopt, title, subtitle, M::choiceCurrent(setting), choiceOptions());
        connect(m_picker, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& tag) {
            const QString chosen = tag.toString(); // `tag` is the menu's own selection, changed below
            // The menu goes back to the engine's current value, as the switch does, and shows the
            // chosen entry only once a fresh descriptor carries it.
            m_picker->setSelection(M::choiceCurrent(m_setting));
            send(M::choiceValue(chosen));
        });
        layout->addWidget(m_picker);
        break;
    case M::Control::readOnly:
        m_value = new QNLabel(OndelSettingFormat::display(setting.value), QNFonts::system(12), QNColors::textMuted);
        m_value->setWordWrap(true);
        m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_value->setMaximumWidth(240);
        // Room for two lines of text and two spare pixels, so a long value can't stretch the row.
        m_value->setMaximumHeight(m_value->fontMetrics().lineSpacing() * 2 + 2);
        m_readOnly = new QNSettingsRow(QString(), std::nullopt, title, subtitle, m_value);
        layout->addWidget(m_readOnly);
        break;
    }
    // The tooltip carries the whole description, since the subtitle has its first sentence at most
    // and is absent when that sentence is too long.
    setToolTip(setting.about);
}

// Reads `m_setting`, not a descriptor handed in, so a caller with a fresher one must store it
// first.
QList<QNOption> OndelSettingRow::choiceOptions() const {
    QList<QNOption> options;
    for (const M::ChoiceEntry& e : M::choiceEntries(m_setting.key, M::choiceCurrent(m_setting), m_setting.choices))
        options.append({e.tag, e.label});
    return options;
}

void OndelSettingRow::refresh(const OndelSetting& setting) {
    // Unchanged values touch nothing, so a reload lays out again only the rows whose texts changed.
    if (setting == m_setting) return;
    // Must come before `choiceOptions` below, which would otherwise list the entries of the old
    // descriptor.
    m_setting = setting;
    setToolTip(setting.about);
    if (m_toggle) m_toggle->setOn(setting.value.flag);
    if (m_picker) {
        const QList<QNOption> options = choiceOptions();
        // The entries are replaced before the selection is set, so that the new current value is
        // already among them.
        if (!sameOptions(options, m_picker->menuButton()->options())) m_picker->menuButton()->setOptions(options);
        m_picker->setSelection(M::choiceCurrent(setting));
    }
    if (m_value) m_value->setText(OndelSettingFormat::display(setting.value));
}

void OndelSettingRow::reset(const OndelSetting& setting) {
    // `refresh` returns at once when the descriptor is unchanged, yet the steps below must still
    // run. With the engine at 0.4 and the slider dragged to 0.7, a reload that brings 0.4 again
    // changes no descriptor, and only the slider's own `reset` takes it back.
    refresh(setting);
    if (m_slider) m_slider->reset(setting.value.number);
    if (!m_text) return;
    // Stays empty for the field of a null setting, which has no value to show.
    QString initial;
    if (m_control == M::Control::numberField) initial = M::numberText(setting.value.number);
    else if (m_control == M::Control::textField) initial = setting.value.text;
    // Setting the text of a line edit moves the cursor and clears the undo history, so equal text
    // is left alone.
    if (m_text->field()->text() != initial) m_text->field()->setText(initial);
}

void OndelSettingRow::send(const OndelSettingValue& value) {
    // `m_store` is a QPointer and turns null when the store is destroyed; an edit arriving after
    // that is dropped.
    if (m_store) m_store->set(m_setting.key, value);
}

// --- tab -------------------------------------------------------------------------------------------------------

OndelSettingsTabView::OndelSettingsTabView(OndelEngineStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    auto* layout = bareColumn(this, 20);
    m_error = new QNLabel(QString(), QNFonts::system(11), QNSystemColors::red);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 0, 16, 0);
    m_error->hide();
    layout->addWidget(m_error);
    m_cardsArea = new QWidget;
    layout->addWidget(m_cardsArea);
    layout->addStretch(1);

    // Several values change in one reload; the cards follow once.
    m_syncLater.setSingleShot(true);
    m_syncLater.setInterval(0);
    connect(&m_syncLater, &QTimer::timeout, this, &OndelSettingsTabView::sync);
    connect(&store, &OndelEngineStore::settingsChanged, this, &OndelSettingsTabView::scheduleSync);
    connect(&store, &OndelEngineStore::revisionChanged, this, &OndelSettingsTabView::scheduleSync);
    connect(&store, &OndelEngineStore::errorChanged, this, &OndelSettingsTabView::scheduleSync);
    // `scheduleSync` ignores signals while the store is loading, so the change back to not loading
    // is what brings in everything a reload altered.
    connect(&store, &OndelEngineStore::isLoadingChanged, this, &OndelSettingsTabView::scheduleSync);
    // Fills the view before the constructor returns. With no listed settings the structure equals
    // the initial empty one, so nothing is built and the blank cards area stays.
    sync();
}

// Null when the key is not listed. The pointer is good only until a later `sync` replaces the row
// or rebuilds the cards.
OndelSettingRow* OndelSettingsTabView::row(const QString& key) const {
    for (OndelSettingRow* r : m_rows)
        if (r->setting().key == key) return r;
    return nullptr;
}

void OndelSettingsTabView::scheduleSync() {
    // A reload changes several values one after the other; the rows follow once, at its end.
    if (m_store.isLoading()) return;
    m_syncLater.start();
}

void OndelSettingsTabView::sync() {
    // A direct call does the work of a waiting one, so the timer need not fire again.
    m_syncLater.stop();
    const std::optional<QString>& error = m_store.error();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());

    const QList<M::Group> groups = M::groups(m_store.settings());
    // A flat fingerprint such as "General", "ui_language", "Meetings", "meetings.retention". While
    // it is equal to the stored one, the rows on screen match the settings one to one and in the
    // same order, which the index below depends on.
    QStringList structure;
    for (const M::Group& g : groups) {
        structure << g.name;
        for (const OndelSetting& s : g.settings) structure << s.key;
    }
    // Has to be worked out before the next line overwrites the revision it compares with.
    const bool fresh = m_store.revision() != m_builtRevision;
    m_builtRevision = m_store.revision();
    if (structure != m_builtStructure) {
        m_builtStructure = structure;
        rebuild(groups);
        return;
    }
    // The same rows in the same cards. After a completed reload each starts again from the engine's value, as a
    // new row would; otherwise only what a control reads from its descriptor changes. A row whose control
    // changes with the value is made anew in its place.
    qsizetype index = 0;
    for (const M::Group& g : groups)
        for (const OndelSetting& s : g.settings) {
            OndelSettingRow* r = m_rows[index];
            // A setting without choices that goes from null to a text, for example, needs a text
            // field in place of the empty field.
            if (r->control() != M::control(s)) {
                auto* replacement = new OndelSettingRow(s, m_store);
                // `replaceWidget` hands back the old layout item, which the caller owns. Deleting
                // it frees the item only; the old row is still a child of its parent.
                delete r->parentWidget()->layout()->replaceWidget(r, replacement);
                r->hide();
                // Deferred, so that code of the old row that may still be running can finish.
                // Hiding it first takes it off the screen and, if a visible slider was in it,
                // drops that slider's waiting commit.
                r->deleteLater();
                m_rows[index] = replacement;
            } else if (fresh) {
                r->reset(s);
            } else {
                r->refresh(s);
            }
            ++index;
        }
}

void OndelSettingsTabView::rebuild(const QList<M::Group>& groups) {
    // The lists are emptied before the widgets go; the old cards and rows live on inside the old
    // area until it is deleted at the end.
    m_cards.clear();
    m_rows.clear();
    // Without any group no footer is made, and the old one goes away with the old area.
    m_footer = nullptr;
    // The cards are built off screen and put in at once: adding hundreds of rows to a shown column one by one
    // lays it out again for every row.
    auto* area = new QWidget;
    auto* areaLayout = bareColumn(area, 20);
    for (const M::Group& group : groups) {
        auto* block = new QWidget;
        auto* column = bareColumn(block);
        auto* card = new QNSettingsCard(group.name);
        for (const OndelSetting& s : group.settings) {
            // A divider goes in front of every row but the first, so none trails at the bottom of
            // the card.
            if (card->body()->rows()->count() > 0) card->addDivider(48);
            auto* r = new OndelSettingRow(s, m_store);
            card->addWidget(r);
            m_rows.append(r);
        }
        column->addWidget(card);
        // Comparing addresses works because the loop variable is a reference into `groups`; a copy
        // would never match.
        if (&group == &groups.last()) {
            m_footer = new QNSettingsFooterText(QStringLiteral("The dictation engine's own settings. Shortcuts are set per profile."));
            column->addWidget(m_footer);
        }
        areaLayout->addWidget(block);
        m_cards.append(card);
    }
    QWidget* old = m_cardsArea;
    delete layout()->replaceWidget(old, area);
    old->hide();
    old->deleteLater();
    // The next rebuild looks for this widget in the layout, so it must name the area now shown.
    m_cardsArea = area;
}

// --- page ------------------------------------------------------------------------------------------------------

OndelSettingsPage::OndelSettingsPage(OndelEngineStore& store, QWidget* parent)
    : QNSheetView(QStringLiteral("Engine Settings"), QStringLiteral("Done"), std::nullopt, false, false,
                  [this] { qnSheetDismiss(this)(); }, {}, parent) {
    // The tab syncs in its own constructor, so its rows exist before it is added to the page.
    m_tab = new OndelSettingsTabView(store);
    addContent(m_tab);
}
