#pragma once

#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class OndelEngineStore;
class QNLabel;
class QNLineEdit;
class QNPagePresented;
class QNSettingsAddButton;
class QNSettingsCard;
class QNSettingsEditButton;
class QNSettingsListItem;
class QNSettingsPicker;
template <class Item> class QNItemPresented;
class QVBoxLayout;
class VocabularyListView;

// The vocabulary entry that opens the edit page: the term and its spellings joined with ", ".
struct VocabularyEdit {
    QString term;
    QString soundsLike;
    QString id; // the page's identity: the term
};

// The texts and choices of the vocabulary tab, without a screen.
namespace OndelVocabularyModel {
// Comma-separated spellings: pieces trimmed of spaces and tabs, empty ones dropped, order and case kept.
QStringList parse(const QString& text);
// Spaces (Unicode space separators) and tabs trimmed at both ends.
QString trimmed(const QString& text);
// "Sounds like: a, b", or "Always spelled this way" without spellings.
QString detail(const OndelVocabularyTerm& term);
VocabularyEdit edit(const OndelVocabularyTerm& term);
// The boost picker's selection: the value when it is text, else "".
QString boostSelection(const OndelSetting& setting);
// The raw value first when it is not one of the choices, then the choices humanised.
QList<QNOption> boostOptions(const OndelSetting& setting);
// Whether the Recognition card shows: the setting exists with choices.
bool showsBoost(const std::optional<OndelSetting>& setting);
} // namespace OndelVocabularyModel

// "Add Word": a term and optional spellings; Save is disabled while the term is blank.
class AddWordEditor : public QNSheetView {
    Q_OBJECT
public:
    using OnSave = std::function<void(const QString& term, const QStringList& soundsLike)>;
    explicit AddWordEditor(OnSave onSave, QWidget* parent = nullptr);

    QNLineEdit* termField() const { return m_term; }
    QNLineEdit* soundsLikeField() const { return m_soundsLike; }
    bool canSave() const;
    void save();

private:
    OnSave m_onSave;
    QNLineEdit* m_term;
    QNLineEdit* m_soundsLike;
};

// "Edit <term>": the spellings of one term.
class SoundsLikeEditor : public QNSheetView {
    Q_OBJECT
public:
    using OnSave = std::function<void(const QStringList& soundsLike)>;
    SoundsLikeEditor(const QString& term, const QString& soundsLike, OnSave onSave, QWidget* parent = nullptr);

    QNLineEdit* soundsLikeField() const { return m_soundsLike; }
    void save();

private:
    OnSave m_onSave;
    QNLineEdit* m_soundsLike;
};

// The engine's vocabulary and its "vocabulary_boost" setting; every change goes through the store.
class OndelVocabularyTabView : public QWidget {
    Q_OBJECT
public:
    explicit OndelVocabularyTabView(OndelEngineStore& store, QWidget* parent = nullptr);

    VocabularyListView* list() const { return m_list; }
    QNSettingsAddButton* addButton() const { return m_add; }
    QNSettingsCard* recognitionCard() const { return m_recognition; }
    QNSettingsPicker* boostPicker() const { return m_boost; }
    bool isAdding() const;
    const std::optional<VocabularyEdit>& editing() const;
    // What the buttons do.
    void startAdding();
    void startEditing(const OndelVocabularyTerm& term);
    void sync();

private:
    void scheduleSync();
    void syncBoost();

    QPointer<OndelEngineStore> m_store;
    QNSettingsCard* m_terms;
    VocabularyListView* m_list;
    QNSettingsAddButton* m_add;
    QWidget* m_recognitionBlock;
    QNSettingsCard* m_recognition;
    QNSettingsPicker* m_boost;
    QNPagePresented* m_addPage;
    QNItemPresented<VocabularyEdit>* m_editPage;
    QTimer m_syncLater;
};
