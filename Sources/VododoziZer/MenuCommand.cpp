/*
 * Builds the menu action that opens the feedback overlay and keeps its visibility and text up to
 * date through signals.
 */
#include "VododoziZer/MenuCommand.h"

#include "VododoziZer/Controller.h"
#include "VododoziZer/MenuAvailability.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace VododoziZer::FeedbackCommands {

QAction* makeAction(QWidget* window, FeedbackController& controller) {
    auto* action = new QAction(window);
    action->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_F));
    action->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to the window and may outlive the controller; the guarded pointer then
    // leaves the text as it was and makes a click do nothing.
    QPointer<FeedbackController> owner(&controller);
    auto follow = [action, owner] {
        action->setVisible(MenuAvailability::shared().canSubmit());
        if (owner) action->setText(owner->strings().menuItem);
    };
    // With the action as context, the connections end when it is deleted.
    QObject::connect(&MenuAvailability::shared(), &MenuAvailability::canSubmitChanged, action, follow);
    QObject::connect(&controller.session(), &FeedbackSession::changed, action, [follow](FeedbackSession::Property p) {
        if (p == FeedbackSession::Property::config) follow();
    });
    QObject::connect(action, &QAction::triggered, action, [owner] {
        if (owner) owner->present(std::nullopt);
    });
    window->addAction(action);
    // The signals report only changes, so the starting state has to be set here.
    follow();
    return action;
}

QAction* makeAction(QWidget* window) { return makeAction(window, FeedbackController::shared()); }

} // namespace VododoziZer::FeedbackCommands
