#pragma once

#include "HaldenCore/Sections/MouseDevice.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QWidget>

#include <optional>

class QNDropdown;
class QNLabel;
class QNLineEdit;

// One axis of a DPI stage: the axis caption and a number field (locale digits without group separators, at the
// trailing edge, 72 wide). A typed value snaps to the nearest supported one when the field is left or Enter is
// pressed; Up and Down step to the next supported value.
class DPIField : public QWidget {
    Q_OBJECT
public:
    // `stage` ("Stage 1") tells a screen reader which stage's field it is: "Stage 1 X DPI".
    DPIField(const QString& stage, const QString& axis, int value, const QList<int>& values, QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    QNLineEdit* field() const { return m_field; }
    // Stores the snapped value of the field's text (what leaving the field does).
    void commit();
    void stepUp();
    void stepDown();

Q_SIGNALS:
    void valueEdited(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void store(int value);
    QString display(int value) const;

    QList<int> m_values;
    int m_value;
    QNLineEdit* m_field;
};

// One mouse button: its numbered symbol and name, the action menu, and the key menu while the action is a key.
class MouseButtonRow : public QNSettingsRow {
    Q_OBJECT
public:
    MouseButtonRow(int slot, const QString& name, const MouseButtonAction& action, const std::optional<MouseButtonAction>& saved,
                   const QList<MouseButtonAction>& actions, QWidget* parent = nullptr);

    MouseButtonAction action() const { return m_action; }
    void setAction(const MouseButtonAction& action, const std::optional<MouseButtonAction>& saved);
    QNDropdown* actionMenu() const { return m_actionMenu; }
    QNDropdown* keyMenu() const { return m_keyMenu; }

Q_SIGNALS:
    void actionEdited(const MouseButtonAction& action);

private:
    void refreshMenus();
    void chooseAction(int index);
    void chooseKey(int usage);

    QString m_name;
    QList<MouseButtonAction> m_actions;
    MouseButtonAction m_action;
    std::optional<MouseButtonAction> m_saved;
    QNDropdown* m_actionMenu;
    QNDropdown* m_keyMenu;
};
