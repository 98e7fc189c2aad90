#pragma once

#include "Halden/Settings/Voice/OndelModelMeasure.h"
#include "HaldenCore/UI/Modifiers/QNButton.h"

#include <QAbstractButton>
#include <QWidget>

class OndelEngineStore;
class QHBoxLayout;
class QNLabel;

// A plain bordered button on the glass surface, its label in one line.
class OndelQuietButton : public QNButton {
    Q_OBJECT
public:
    explicit OndelQuietButton(const QString& label, QWidget* parent = nullptr);
    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovering = false;
};

// The engine's models for one language side by side: a row per measure with its best cell emphasised, and at
// the foot of each column its state or the button that downloads it or switches the engine to it. The message
// under the card prefers the engine's error for its model over the store's.
class OndelModelComparison : public QWidget {
    Q_OBJECT
public:
    OndelModelComparison(OndelEngineStore& store, OndelModelChoices choices, QWidget* parent = nullptr);

    const OndelModelChoices& choices() const { return m_choices; }
    // The action cell's widget of each column (a button or a label), in column order.
    QList<QWidget*> actions() const { return m_actions; }
    // The value labels of a row, in column order.
    QList<QNLabel*> valueLabels(const QString& rowLabel) const { return m_values.value(rowLabel); }
    QNLabel* message() const { return m_message; }
    // What pressing a column's button does.
    void press(qsizetype column);
    void sync();

private:
    QWidget* labelColumn(const QList<OndelModelMeasure>& rows);
    QWidget* modelColumn(qsizetype index, const QList<OndelModelMeasure>& rows, bool isPrimary);

    OndelEngineStore& m_store;
    OndelModelChoices m_choices;
    QHBoxLayout* m_table;
    QNLabel* m_message;
    QList<QWidget*> m_actions;
    QHash<QString, QList<QNLabel*>> m_values;
};
