/*
 * Stacks rows in a column and puts a divider before each row but the first, going by a row count
 * that `clear` resets so that a refilled list again starts without one.
 */
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"

#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QVBoxLayout>

QNSettingsRowList::QNSettingsRowList(qreal dividerInset, QWidget* parent) : QWidget(parent), m_inset(dividerInset) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void QNSettingsRowList::clear() {
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // Deleting the layout item leaves its widget alone; that one goes through the deferred
        // deletion above.
        delete item;
    }
    m_rowCount = 0;
}

QNSettingsRowDivider* QNSettingsRowList::append(QWidget* row) {
    QNSettingsRowDivider* divider = nullptr;
    if (m_rowCount > 0) {
        divider = new QNSettingsRowDivider(m_inset);
        m_layout->addWidget(divider);
    }
    m_layout->addWidget(row);
    ++m_rowCount;
    return divider;
}
