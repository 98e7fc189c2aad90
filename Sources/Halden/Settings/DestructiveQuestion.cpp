/*
 * Asks the user to confirm a destructive action in a warning box, either without blocking, through
 * a callback, or blocking, through a return value. Both forms build the same two buttons and
 * decide by comparing the clicked button with the confirm button.
 */
#include "Halden/Settings/DestructiveQuestion.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox* openDestructiveQuestion(QWidget* owner, const QString& title, const QString& text, const QString& action,
                                     std::function<void(bool confirmed)> answered) {
    // The box is parented to the whole window, so `owner` must not be null.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner->window());
    // The returned pointer dangles once the box has closed, so a caller that keeps it needs a
    // QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(QMessageBox::Cancel);
    QPushButton* confirm = box->addButton(action, QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    // `owner` is the context object of the connection, which is what drops the answer when it has
    // been destroyed.
    QObject::connect(box, &QMessageBox::buttonClicked, owner,
                     [confirm, answered = std::move(answered)](QAbstractButton* clicked) { answered(clicked == confirm); });
    box->open();
    return box;
}

bool askDestructiveQuestion(QWidget* parent, const QString& title, const QString& text, const QString& action) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    box.addButton(QMessageBox::Cancel);
    QPushButton* confirm = box.addButton(action, QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    // exec() runs a nested event loop, so other events are handled before this returns. Escape
    // counts as Cancel and gives false.
    box.exec();
    return box.clickedButton() == confirm;
}
