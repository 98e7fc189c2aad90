#pragma once

#include <QList>
#include <QRect>

class QWidget;

// What feedback captures must not show: views marked private, secret fields, and whole private windows.

// Marks a view private (true) or not (false); a private view's area is masked in captures.
void feedbackPrivate(QWidget* view, bool isPrivate);
bool isViewFeedbackPrivate(const QWidget* view);

// Adds a window to (true) or removes it from (false) the process-wide registry of private windows.
// The registry holds its windows weakly.
void setFeedbackPrivate(QWidget* window, bool isPrivate);
bool isFeedbackPrivate(const QWidget* window);
QList<QWidget*> feedbackPrivateWindows();

// The areas of `window` (in its own coordinates) that a capture masks: the whole window when it is private,
// otherwise every visible private view and secret text field. Hidden and near-transparent views are skipped.
QList<QRect> feedbackPrivateAreas(const QWidget* window);
