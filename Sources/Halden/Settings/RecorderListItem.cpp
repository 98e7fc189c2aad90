/*
 * Lays out one list row: the recorder and a new edit button go in a trailing widget beside the
 * caller's content, and the item and button are returned for further wiring.
 */
#include "Halden/Settings/RecorderListItem.h"

#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RecorderListItem addRecorderListItem(QWidget* row, QWidget* content, ShortcutRecorderView* recorder, const QString& editTip) {
    auto* trailing = new QWidget;
    auto* controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    auto* edit = new QNSettingsEditButton;
    edit->setToolTip(editTip);
    controls->addWidget(recorder);
    controls->addWidget(edit);
    auto* item = new QNSettingsListItem(content, trailing);
    // `row` must come without a layout, as a widget takes only one.
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(item);
    return {item, edit};
}
