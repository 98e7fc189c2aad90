#pragma once

#include <QString>

class QWidget;

// What screen readers hear of the kit's controls. The painted controls have no text Qt could read: the kit gives
// each its name (the row title it sits in, or its placeholder), its description and its value.
namespace QNAccessibility {

// Installs the accessible interfaces of the kit's choice controls (the menu button reads as a combo box with the
// chosen option as its value and text and a list of its options, the segmented control as a tab list with one tab
// per segment, the slider as a slider with its value, range and step). Idempotent; the controls call it when they
// are made.
void install();

// The dynamic property that holds the name of the row (or sheet field) a control sits in: `nameControls` gives it to
// every focusable control of the row, also to those with a name of their own. A control whose own name is only a
// caption (a pencil's "Edit", a recorder's key combination) joins the two, so that it reads for what it sets.
inline constexpr char rowNameProperty[] = "qnRowName";
// The row name `control` was given; empty outside a row.
QString rowName(const QWidget* control);

// Names every focusable control in `area` (itself included) that has no name of its own with `name`, and
// describes it with `description` when that is not empty. A name given as a stand-in (`nameUnlessNamed`) is
// replaced. Every focusable control is given `name` as its row name.
void nameControls(QWidget* area, const QString& name, const QString& description = QString());

// Gives `control` the name `name` as a stand-in: kept only until something names the control properly.
void nameUnlessNamed(QWidget* control, const QString& name);

// Tells screen readers that the value `control` reads has become `value`.
void announceValue(QWidget* control, const QString& value);

} // namespace QNAccessibility
