#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QAbstractButton>
#include <QList>
#include <QVariant>

class QMenu;

// One choice of a picker, dropdown or segmented control. Options are identified by position;
// an option is selected when its value equals the selection.
struct QNOption {
    QVariant value;
    QString label;
};

namespace QNOptions {
// Index of the first option whose value equals `selection`; -1 when none does.
int firstMatch(const QList<QNOption>& options, const QVariant& selection);
// Label of that option, or empty.
QString selectedLabel(const QList<QNOption>& options, const QVariant& selection);
bool isSelected(const QNOption& option, const QVariant& selection);
} // namespace QNOptions

// A button that shows the selected option's label with an up-and-down chevron and opens a menu of all options,
// the selected ones with a checkmark. Choosing an item sets the selection at once and emits `selectionEdited`.
class QNMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Style {
        qreal paddingH;
        qreal paddingV;
        qreal radius;
        QFont labelFont;
        QNColorToken labelColor;
        qreal chevronSize;
        QNColorToken chevronColor;
        qreal spacing;
    };
    static Style dropdownStyle();
    static Style pickerStyle();

    QNMenuButton(const QList<QNOption>& options, const QVariant& selection, const Style& style, QWidget* parent = nullptr);

    QList<QNOption> options() const { return m_options; }
    void setOptions(const QList<QNOption>& options);
    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& selection);
    QString selectedLabel() const { return QNOptions::selectedLabel(m_options, m_selection); }

    // The menu as it would open (the caller owns it); items carry their option index as data.
    QMenu* buildMenu(QWidget* parent = nullptr) const;
    // Acts as choosing the menu item at `index`.
    void choose(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void selectionEdited(const QVariant& selection);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    QList<QNOption> m_options;
    QVariant m_selection;
    Style m_style;
};
