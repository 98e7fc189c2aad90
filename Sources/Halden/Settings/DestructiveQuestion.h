#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Opens a warning over `owner`'s window with Cancel (the default) and a destructive `action` button; `answered`
// learns which one was clicked (true for `action`), unless `owner` is gone by then. The box deletes itself once
// closed.
// The same question asked in place: true when `action` was clicked.
bool askDestructiveQuestion(QWidget* parent, const QString& title, const QString& text, const QString& action);

QMessageBox* openDestructiveQuestion(QWidget* owner, const QString& title, const QString& text, const QString& action,
                                     std::function<void(bool confirmed)> answered);
