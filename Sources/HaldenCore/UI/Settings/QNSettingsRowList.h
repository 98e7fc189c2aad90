#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QWidget>

class QNSettingsRowDivider;
class QVBoxLayout;

// The rows of an editable list inside a card, stacked without gaps, an inset divider between neighbours. The
// list is laid out again as a whole: `clear` hides the old rows at once and deletes them later, because the row
// whose button started the change may still be in its click handler.
class QNSettingsRowList : public QWidget {
    Q_OBJECT
public:
    explicit QNSettingsRowList(qreal dividerInset = QNLayout::dividerInset, QWidget* parent = nullptr);

    // Takes every row and divider out of the list.
    void clear();
    // Appends `row`, below a divider unless it is the first; returns that divider (none for the first row).
    QNSettingsRowDivider* append(QWidget* row);
    qsizetype rowCount() const { return m_rowCount; }

private:
    QVBoxLayout* m_layout;
    qreal m_inset;
    qsizetype m_rowCount = 0;
};
