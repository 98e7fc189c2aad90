#pragma once

#include <QWidget>

class QLabel;

namespace VododoziZer {

class ColorDotButton;
class FeedbackController;
class FeedbackTextButton;
class SendToggleButton;
class ToolbarSymbolButton;

// The toolbar's content: the tool bar (tools, colour, undo, redo, delete, mark count, Send and Close), under it the
// session's notice, the question whether to keep a draft, and the send panel. Follows the session as it changes.
class ToolbarView : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarView(FeedbackController& controller, QWidget* parent = nullptr);

    // The send panel shown below the rest while the session's panel is open.
    void setSendPanel(QWidget* panel);
    QWidget* sendPanel() const { return m_sendPanel; }

    // The rounded shapes drawn (tool bar, notice, question, panel), in this widget's coordinates.
    QList<QRect> shapes() const;

    // For tests and screenshots.
    ToolbarSymbolButton* toolButton(int index) const { return m_tools.value(index); }
    ColorDotButton* colorButton() const { return m_color; }
    ToolbarSymbolButton* undoButton() const { return m_undo; }
    ToolbarSymbolButton* redoButton() const { return m_redo; }
    ToolbarSymbolButton* deleteButton() const { return m_delete; }
    ToolbarSymbolButton* closeButton() const { return m_close; }
    SendToggleButton* sendButton() const { return m_send; }
    QLabel* countLabel() const { return m_count; }
    QWidget* bar() const { return m_bar; }
    QLabel* notice() const { return m_notice; }
    QWidget* closeQuestion() const { return m_question; }
    FeedbackTextButton* discardButton() const { return m_discard; }
    FeedbackTextButton* keepButton() const { return m_keep; }

Q_SIGNALS:
    // The content changed its size or its parts.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void sync();
    void toggleSendPanel();

    FeedbackController& m_controller;
    QWidget* m_bar = nullptr;
    QList<ToolbarSymbolButton*> m_tools;
    ColorDotButton* m_color = nullptr;
    ToolbarSymbolButton* m_undo = nullptr;
    ToolbarSymbolButton* m_redo = nullptr;
    ToolbarSymbolButton* m_delete = nullptr;
    QLabel* m_count = nullptr;
    SendToggleButton* m_send = nullptr;
    ToolbarSymbolButton* m_close = nullptr;
    QLabel* m_notice = nullptr;
    QWidget* m_question = nullptr;
    QLabel* m_questionText = nullptr;
    FeedbackTextButton* m_discard = nullptr;
    FeedbackTextButton* m_keep = nullptr;
    QWidget* m_sendPanel = nullptr;
};

} // namespace VododoziZer
