#pragma once

#include <QString>

class QNSettingsEditButton;
class QNSettingsListItem;
class QWidget;
class ShortcutRecorderView;

// The entry of a list row that binds a shortcut: its content, then the recorder and an edit button, then delete.
struct RecorderListItem {
    QNSettingsListItem* item;
    QNSettingsEditButton* edit;
};

// Fills `row` edge to edge with that entry; the edit button's tool tip is `editTip`.
RecorderListItem addRecorderListItem(QWidget* row, QWidget* content, ShortcutRecorderView* recorder, const QString& editTip);
