#pragma once

#include <QString>

class QWidget;

// What screen readers hear of the kit's controls. The painted controls have no text Qt could read: the kit gives
// each its name (the row title it sits in, or its placeholder), its description and its value.
namespace QNAccessibility {

// Installs the accessible interfaces of the kit's choice controls (the menu button reads as a combo box with the
// chosen option as its value and text and a list of its options, the segmented control as a tab list with one tab
// per segment). Idempotent; the controls call it when they are made.
void install();

// Names every focusable control in `area` (itself included) that has no name of its own with `name`, and
// describes it with `description` when that is not empty. A name given as a stand-in (`nameUnlessNamed`) is
// replaced.
void nameControls(QWidget* area, const QString& name, const QString& description = QString());

// Gives `control` the name `name` as a stand-in: kept only until something names the control properly.
void nameUnlessNamed(QWidget* control, const QString& name);

// Tells screen readers that the value `control` reads has become `value`.
void announceValue(QWidget* control, const QString& value);

} // namespace QNAccessibility
