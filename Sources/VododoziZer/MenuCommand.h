#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace VododoziZer {

class FeedbackController;

// "Send Feedback…" for a host whose windows have a menu bar: an action to place after the Help menu's own items,
// with the window shortcut Alt+Shift+F, shown only while the feedback server lets the user submit; choosing it
// opens the overlay over the current window.
namespace FeedbackCommands {

// The action, owned by `window`, following `MenuAvailability` and the controller's language.
QAction* makeAction(QWidget* window, FeedbackController& controller);
QAction* makeAction(QWidget* window);

} // namespace FeedbackCommands

} // namespace VododoziZer
