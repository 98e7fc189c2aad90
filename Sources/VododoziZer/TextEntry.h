#pragma once

#include <QLineEdit>

namespace VododoziZer {

class FeedbackController;

// The one-line editor of a text mark, laid over the frozen picture at the mark's box (or at the press point for a
// new text), on a pill of the mark's colour. Return commits the text, Escape drops the edit.
class TextEntry : public QLineEdit {
    Q_OBJECT
public:
    explicit TextEntry(FeedbackController& controller, QWidget* parent = nullptr);

    // Takes the session's text edit: text, colour and place.
    void sync();
    QSize sizeHint() const override;
    QColor pillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FeedbackController& m_controller;
};

} // namespace VododoziZer
