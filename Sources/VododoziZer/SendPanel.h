#pragma once

#include <QWidget>

class QLabel;
class QNMenuButton;
class QPlainTextEdit;
class QVBoxLayout;

namespace VododoziZer {

class FeedbackController;
class FeedbackTextButton;

// The send panel under the tool bar: the follow-up line, the note, the model choice, the marked screens, the send
// status, Cancel and Send (Ctrl+Enter anywhere in the toolbar window). Follows the session as it changes.
class SendPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qsizetype noteLimit = 10'000;

    explicit SendPanel(FeedbackController& controller, QWidget* parent = nullptr);

    // For tests and screenshots.
    QLabel* followUpLine() const { return m_followUp; }
    QPlainTextEdit* noteEditor() const { return m_note; }
    QLabel* notePlaceholder() const { return m_placeholder; }
    QWidget* modelRow() const { return m_modelRow; }
    QNMenuButton* modelPicker() const { return m_model; }
    QLabel* screensHeading() const { return m_screensHeading; }
    QStringList shownRoutes() const;
    QLabel* statusLine() const { return m_status; }
    FeedbackTextButton* cancelButton() const { return m_cancel; }
    FeedbackTextButton* sendButton() const { return m_send; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void sync();
    void noteEdited();
    void send();

    FeedbackController& m_controller;
    QLabel* m_followUp = nullptr;
    QWidget* m_noteArea = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_placeholder = nullptr;
    QWidget* m_modelRow = nullptr;
    QLabel* m_modelLabel = nullptr;
    QNMenuButton* m_model = nullptr;
    QLabel* m_screensHeading = nullptr;
    QVBoxLayout* m_screens = nullptr;
    QList<QLabel*> m_routeLabels;
    QLabel* m_status = nullptr;
    FeedbackTextButton* m_cancel = nullptr;
    FeedbackTextButton* m_send = nullptr;
    bool m_syncing = false;
};

} // namespace VododoziZer
