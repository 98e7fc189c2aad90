#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

// What feedback captures must not show: views marked private, secret fields, private marker views, and whole
// private windows. Rectangles are in the window's own coordinates (origin at the top-left of its content).

// Marks a view private (true) or not (false); a private view's area is masked in captures.
void feedbackPrivate(QWidget* view, bool isPrivate);
// Whether the view itself is marked (or is a marker view).
bool isViewFeedbackPrivate(const QWidget* view);

// Adds a window to (true) or removes it from (false) the process-wide registry of private windows.
// The registry holds its windows weakly.
void setFeedbackPrivate(QWidget* window, bool isPrivate);
bool isFeedbackPrivate(const QWidget* window);
QList<QWidget*> feedbackPrivateWindows();

// The areas of `window` that a capture masks: the whole window when it is private, else `Privacy::rects`.
QList<QRect> feedbackPrivateAreas(const QWidget* window);

// Marks a painted part of its parent private: set its geometry over that part. Paints nothing, lets every mouse
// event through, and is reported to assistive technology as an invisible element without a role.
class PrivateMarkerView : public QWidget {
    Q_OBJECT
public:
    explicit PrivateMarkerView(QWidget* parent);
};

namespace Privacy {

// A line edit that hides what is typed (password, password-while-editing, no echo).
bool isSecureField(const QWidget* view);

// The private rectangles under `root`, depth first: a hidden or nearly transparent (alpha ≤ 0.01) view hides its
// subtree; a marked view, marker view or secure field adds its subtree rectangle and is not entered further.
QList<QRect> rects(const QWidget* root);
// The view's rectangle joined with the subtree rectangles of its visible children.
QRect subtreeRect(const QWidget* view, const QWidget* root);
// The view's bounds in the coordinates of `root`.
QRect windowRect(const QWidget* view, const QWidget* root);
// Private by its own mark, a marked ancestor, a marker view or secure field on the way up, or its window.
bool isPrivate(const QWidget* view);

} // namespace Privacy
