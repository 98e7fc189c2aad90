/*
 * Shows the engine's vocabulary as an editable list, with a picker for how strongly the terms are
 * favoured. Adding and editing happen in two sheets, whose save callbacks write to the store;
 * removals and the picker write to it directly. The tab does not change its list itself: the
 * store's signals start a zero-delay timer, and sync() then copies the new values into the rows.
 * The model functions at the top convert between stored terms and the text shown or typed.
 */
#include "Halden/Settings/Voice/OndelVocabularyTab.h"

#include "Halden/Settings/Voice/HeightCachingLayout.h"
#include "Halden/Settings/Voice/OndelEngineStore.h"
#include "Halden/Settings/Voice/OndelSettingFormat.h"
#include "Halden/Settings/Voice/VocabularyListView.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OndelVocabularyModel {

namespace {
// Tabs and Unicode space separators count, among them the no-break space; line breaks do not.
bool isTrimmed(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }
} // namespace

// Moves both ends inwards until they meet a character to keep. For text of spaces alone start
// reaches end, the second loop does not run and the result is empty.
QString trimmed(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start])) ++start;
    while (end > start && isTrimmed(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// Splits at commas and keeps order and duplicates. "graph cool, , graph q l," gives "graph cool"
// and "graph q l": the split drops the empty piece at the end, and the check after trimming drops
// the one that holds just a space.
QStringList parse(const QString& text) {
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = trimmed(piece);
        if (!t.isEmpty()) out.append(t);
    }
    return out;
}

QString detail(const OndelVocabularyTerm& term) {
    if (term.soundsLike.isEmpty()) return QStringLiteral("Always spelled this way");
    return QStringLiteral("Sounds like: ") + term.soundsLike.join(QStringLiteral(", "));
}

// Joins the spellings with the comma that parse() splits at, so saving an unchanged text gives the
// same list back, as long as no spelling contains a comma itself.
VocabularyEdit edit(const OndelVocabularyTerm& term) { return {term.term, term.soundsLike.join(QStringLiteral(", ")), term.term}; }

// A value of another kind gives an empty selection, which boostOptions() takes as no current
// value.
QString boostSelection(const OndelSetting& setting) {
    return setting.value.kind == OndelSettingValue::Kind::string ? setting.value.text : QString();
}

QList<QNOption> boostOptions(const OndelSetting& setting) {
    QList<QNOption> options;
    const QString current = boostSelection(setting);
    // A current value that is not among the choices is put first under its raw text, so the picker
    // can still show it. With choices a and b and the value c, the options are c, a, b.
    if (!current.isEmpty() && !setting.choices.contains(current)) options.append({current, current});
    for (const QString& c : setting.choices) options.append({c, OndelSettingFormat::humanize(c)});
    return options;
}

// Without choices there is nothing to pick, so the setting is treated like a missing one.
bool showsBoost(const std::optional<OndelSetting>& setting) { return setting && !setting->choices.isEmpty(); }

} // namespace OndelVocabularyModel

namespace VM = OndelVocabularyModel;

namespace {

const QString boostKey = QStringLiteral("vocabulary_boost");

QNLineEdit* field(const QString& placeholder, const QString& text = {}) {
    auto* edit = new QNLineEdit;
    edit->setPlaceholder(placeholder);
    edit->setText(text);
    return edit;
}

// The returned block takes over the card through its layout, but has no parent itself until the
// caller adds it to a layout.
QWidget* withFooter(QWidget* card, const QString& footer) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(card);
    column->addWidget(new QNSettingsFooterText(footer));
    return block;
}

} // namespace

// --- editors ---------------------------------------------------------------------------------------------------

AddWordEditor::AddWordEditor(OnSave onSave, QWidget* parent)
    : QNSheetView(QStringLiteral("Add Word"), QStringLiteral("Cancel"), QStringLiteral("Save"), true, true,
                  [this] { qnSheetDismiss(this)(); }, [this] { save(); }, parent),
      m_onSave(std::move(onSave)) {
    auto* card = new QNSettingsCard;
    m_term = field(QStringLiteral("GraphQL"));
    m_term->setAccessibleName(QStringLiteral("Word or Phrase"));
    card->addWidget(new QNSheetField(QStringLiteral("Word or Phrase"), std::nullopt, m_term));
    card->addDivider(48);
    m_soundsLike = field(QStringLiteral("graph cool, graph q l"));
    m_soundsLike->setAccessibleName(QStringLiteral("Sounds Like"));
    card->addWidget(new QNSheetField(QStringLiteral("Sounds Like"),
                                     QStringLiteral("Optional. Spellings the engine mishears, separated by commas."), m_soundsLike));
    addContent(card);
    contentLayout()->addStretch(1);
    // Save follows the term field alone; the spellings are optional and do not affect it.
    connect(m_term, &QLineEdit::textChanged, this, [this] { setSaveDisabled(!canSave()); });
    // Focus given to the sheet goes to the term field, so typing can start there.
    setFocusProxy(m_term);
}

// Looks at the trimmed text, so a term of spaces alone cannot be saved.
bool AddWordEditor::canSave() const { return !VM::trimmed(m_term->text()).isEmpty(); }

void AddWordEditor::save() {
    // Checked again here, so that a blank term never reaches the callback, however save() was
    // started.
    if (!canSave()) return;
    // The callback gets the cleaned texts before the sheet is dismissed, while the fields are
    // certain to exist.
    if (m_onSave) m_onSave(VM::trimmed(m_term->text()), VM::parse(m_soundsLike->text()));
    qnSheetDismiss(this)();
}

SoundsLikeEditor::SoundsLikeEditor(const QString& term, const QString& soundsLike, OnSave onSave, QWidget* parent)
    : QNSheetView(QStringLiteral("Edit ") + term, QStringLiteral("Cancel"), QStringLiteral("Save"), false, true,
                  [this] { qnSheetDismiss(this)(); }, [this] { save(); }, parent),
      m_onSave(std::move(onSave)) {
    auto* card = new QNSettingsCard;
    m_soundsLike = field(QStringLiteral("graph cool, graph q l"), soundsLike);
    m_soundsLike->setAccessibleName(QStringLiteral("Sounds Like"));
    card->addWidget(new QNSheetField(QStringLiteral("Sounds Like"), QStringLiteral("Spellings the engine mishears, separated by commas."),
                                     m_soundsLike));
    addContent(card);
    contentLayout()->addStretch(1);
    setFocusProxy(m_soundsLike);
}

void SoundsLikeEditor::save() {
    // There is no check for empty text: clearing the field is a valid edit and passes on an empty
    // list, which detail() describes as "Always spelled this way".
    if (m_onSave) m_onSave(VM::parse(m_soundsLike->text()));
    qnSheetDismiss(this)();
}

// --- tab -------------------------------------------------------------------------------------------------------

OndelVocabularyTabView::OndelVocabularyTabView(OndelEngineStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    auto* layout = heightCachingColumn(this, 20);

    m_terms = new QNSettingsCard;
    m_list = new VocabularyListView;
    m_terms->addWidget(m_list);
    m_add = m_terms->addRow(new QNSettingsAddButton(QStringLiteral("Add Word")));
    layout->addWidget(withFooter(m_terms, QStringLiteral("\"Sounds like\" spellings are replaced with the term wherever the engine hears them.")));

    m_recognition = new QNSettingsCard(QStringLiteral("Recognition"));
    m_boost = m_recognition->addRow(new QNSettingsPicker(QStringLiteral("text.magnifyingglass"), std::nullopt, QStringLiteral("Vocabulary Boost"),
                                                         QStringLiteral("How strongly the model favors your terms"), QString(), {}));
    m_recognitionBlock = withFooter(m_recognition, QStringLiteral("Stronger catches rare names more often but can pull ordinary words toward your terms."));
    layout->addWidget(m_recognitionBlock);
    layout->addStretch(1);

    // The sheets' callbacks hold a guarded pointer, which turns null when the store is destroyed;
    // a save after that does nothing.
    QPointer<OndelEngineStore> storeRef(&store);
    m_addPage = qnSheet(this, 460, 320, {}, [storeRef] {
        return new AddWordEditor([storeRef](const QString& term, const QStringList& soundsLike) {
            if (storeRef) storeRef->addVocabulary(term, soundsLike);
        });
    });
    m_editPage = qnSheet<VocabularyEdit>(this, 460, 280, {}, [storeRef](const VocabularyEdit& edit) -> QWidget* {
        // Copied, because the save callback runs long after the reference passed to this function
        // has ended. The term itself is not editable here and names the entry whose spellings are
        // replaced.
        const QString term = edit.term;
        return new SoundsLikeEditor(term, edit.soundsLike, [storeRef, term](const QStringList& soundsLike) {
            if (storeRef) storeRef->replaceVocabulary(term, soundsLike);
        });
    });

    connect(m_add, &QAbstractButton::clicked, this, &OndelVocabularyTabView::startAdding);
    // The index counts the rows on screen, so it is looked up in the list's own terms. The store's
    // vocabulary may already differ until the next sync().
    connect(m_list, &VocabularyListView::editRequested, this, [this](int index) { startEditing(m_list->terms().at(index)); });
    // No confirmation: the removal is sent at once.
    connect(m_list, &VocabularyListView::deleteRequested, this, [this](int index) {
        // The entry is named by its term, not by its index, so a store that has changed order in
        // the meantime does not matter.
        if (m_store) m_store->removeVocabulary(m_list->terms().at(index).term);
    });
    connect(m_boost, &QNSettingsPicker::selectionEdited, this, [this](const QVariant& choice) {
        if (m_store) m_store->set(boostKey, OndelSettingValue::string(choice.toString()));
        syncBoost(); // shows the engine's value until the reload brings the new one
    });
    m_syncLater.setSingleShot(true);
    // With an interval of 0 the timer fires once control is back in the event loop, after the
    // signals sent in one go.
    m_syncLater.setInterval(0);
    connect(&m_syncLater, &QTimer::timeout, this, &OndelVocabularyTabView::sync);
    connect(&store, &OndelEngineStore::vocabularyChanged, this, &OndelVocabularyTabView::scheduleSync);
    connect(&store, &OndelEngineStore::settingsChanged, this, &OndelVocabularyTabView::scheduleSync);
    // The end of loading must start a sync too, since the signals that arrive during loading are
    // ignored.
    connect(&store, &OndelEngineStore::isLoadingChanged, this, &OndelVocabularyTabView::scheduleSync);
    // Fills the rows directly, as no signal has to come for values the store already holds.
    sync();
}

bool OndelVocabularyTabView::isAdding() const { return m_addPage->isPresented(); }

const std::optional<VocabularyEdit>& OndelVocabularyTabView::editing() const { return m_editPage->item(); }

void OndelVocabularyTabView::startAdding() { m_addPage->setPresented(true); }

// The term is turned into its editable form first, with the spellings as one text; the sheet's
// factory in the constructor receives that.
void OndelVocabularyTabView::startEditing(const OndelVocabularyTerm& term) { m_editPage->setItem(VM::edit(term)); }

void OndelVocabularyTabView::scheduleSync() {
    // A reload changes several values one after the other; the rows follow once, at its end.
    if (m_store->isLoading()) return;
    // Starting a running timer restarts it, so several changes in a row end in one sync().
    m_syncLater.start();
}

void OndelVocabularyTabView::sync() {
    // This run covers a waiting one as well, which would otherwise repeat the work.
    m_syncLater.stop();
    if (!m_store) return;
    // Compared first, so that a change of settings alone does not set the list's terms again.
    if (m_store->vocabulary() != m_list->terms()) m_list->setTerms(m_store->vocabulary());
    syncBoost();
}

void OndelVocabularyTabView::syncBoost() {
    const std::optional<OndelSetting> boost = m_store ? m_store->setting(boostKey) : std::nullopt;
    // The whole block is hidden, card and footer together, when the engine offers no choice of
    // boost.
    m_recognitionBlock->setVisible(VM::showsBoost(boost));
    if (!VM::showsBoost(boost)) return;
    // Options go in before the selection, so that the selected value is already among them when it
    // is set.
    m_boost->menuButton()->setOptions(VM::boostOptions(*boost));
    m_boost->setSelection(VM::boostSelection(*boost));
}
