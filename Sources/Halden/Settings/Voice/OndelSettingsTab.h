#pragma once

#include "Halden/Settings/Voice/OndelSettingsTabModel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class OndelEngineStore;
class OndelSliderRow;
class QNLabel;
class QNSettingsCard;
class QNSettingsFooterText;
class QNSettingsPicker;
class QNSettingsRow;
class QNSettingsTextField;
class QNSettingsToggle;
class QVBoxLayout;

// A text or number field that sends its text, blanks and tabs stripped, only when Return is pressed.
class OndelTextRow : public QWidget {
    Q_OBJECT
public:
    OndelTextRow(const QString& title, bool isNumber, const QString& text, std::function<void(const QString&)> commit,
                 QWidget* parent = nullptr);

    QNSettingsTextField* field() const { return m_field; }
    // What Return does.
    void submit();

private:
    QNSettingsTextField* m_field;
    std::function<void(const QString&)> m_commit;
};

// The row of one engine setting, its control chosen by `OndelSettingsTabModel::control`. Changes go to the store.
class OndelSettingRow : public QWidget {
    Q_OBJECT
public:
    OndelSettingRow(const OndelSetting& setting, OndelEngineStore& store, QWidget* parent = nullptr);

    const OndelSetting& setting() const { return m_setting; }
    OndelSettingsTabModel::Control control() const { return m_control; }
    // Shows a fresher descriptor with the same control; the slider and the fields keep what the user typed.
    void refresh(const OndelSetting& setting);
    // Starts again from the descriptor, as a new row would: typed text and a waiting slider commit are dropped.
    void reset(const OndelSetting& setting);

    QNSettingsToggle* toggle() const { return m_toggle; }
    OndelSliderRow* slider() const { return m_slider; }
    OndelTextRow* textRow() const { return m_text; }
    QNSettingsPicker* picker() const { return m_picker; }
    QNSettingsRow* readOnlyRow() const { return m_readOnly; }
    QNLabel* readOnlyValue() const { return m_value; }

private:
    void send(const OndelSettingValue& value);
    QList<QNOption> choiceOptions() const;

    OndelSetting m_setting;
    QPointer<OndelEngineStore> m_store;
    OndelSettingsTabModel::Control m_control;
    QNSettingsToggle* m_toggle = nullptr;
    OndelSliderRow* m_slider = nullptr;
    OndelTextRow* m_text = nullptr;
    QNSettingsPicker* m_picker = nullptr;
    QNSettingsRow* m_readOnly = nullptr;
    QNLabel* m_value = nullptr;
};

// The engine's own settings in titled cards, with the store's error above them. Every completed reload (a new
// revision) rebuilds the rows from the fresh values.
class OndelSettingsTabView : public QWidget {
    Q_OBJECT
public:
    explicit OndelSettingsTabView(OndelEngineStore& store, QWidget* parent = nullptr);

    QNLabel* errorLabel() const { return m_error; }
    QList<QNSettingsCard*> cards() const { return m_cards; }
    QList<OndelSettingRow*> rows() const { return m_rows; }
    OndelSettingRow* row(const QString& key) const;
    QNSettingsFooterText* footer() const { return m_footer; }
    // Applies the store's values now rather than at the next turn of the event loop.
    void sync();

private:
    void scheduleSync();
    void rebuild(const QList<OndelSettingsTabModel::Group>& groups);

    OndelEngineStore& m_store;
    QNLabel* m_error;
    QWidget* m_cardsArea; // the cards, each in a block with the footnote under the last one
    QList<QNSettingsCard*> m_cards;
    QList<OndelSettingRow*> m_rows;
    QNSettingsFooterText* m_footer = nullptr;
    QTimer m_syncLater;
    int m_builtRevision = -1;
    QStringList m_builtStructure; // group names, each followed by its keys
};

// "Engine Settings": the tab on a page that closes with "Done".
class OndelSettingsPage : public QNSheetView {
    Q_OBJECT
public:
    explicit OndelSettingsPage(OndelEngineStore& store, QWidget* parent = nullptr);
    OndelSettingsTabView* tab() const { return m_tab; }

private:
    OndelSettingsTabView* m_tab;
};
