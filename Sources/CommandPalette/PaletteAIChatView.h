#pragma once

#include "CommandPalette/PaletteServices.h"

#include <QLineEdit>
#include <QWidget>

#include <optional>

class AIOutputView;
class PaletteViewModel;
class QLabel;
class QAbstractButton;
class QToolButton;

// What the chat shows of the transcript: the newest question, then exactly one state line.
struct AIChatViewState {
    enum class Line { none, thinking, error, answer };
    std::optional<QString> question; // the last "user" message
    Line line = Line::none;
    QString text; // the error or the answer

    static AIChatViewState from(const QList<AIChatMessage>& history, bool isLoading, const std::optional<QString>& error);
};

// The palette's AI chat: the follow-up field, the newest question, "Thinking…", the error or the rendered answer,
// and the footer. Private for feedback captures. Return and Esc reach it through the content view.
class PaletteAIChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr int answerMaxHeight = 360;
    static inline const QString placeholder = QStringLiteral("Ask a follow-up…");
    static inline const QString footer = QStringLiteral("↵ follow-up  •  esc back");

    explicit PaletteAIChatView(PaletteViewModel& model, QWidget* parent = nullptr);

    void sync();
    QLineEdit* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    QString questionText() const;
    AIChatViewState::Line shownLine() const { return m_shown; }
    QString errorText() const;
    // Shown with the error when no AI provider is set up.
    QAbstractButton* openSettingsButton() const { return m_openSettings; }
    static inline const QString openSettingsTitle = QStringLiteral("Open AI Processing Settings");
    AIOutputView* answerView() const { return m_answer; }
    // Copy (Ctrl+C): the follow-up field copies its own selection; without one, the text selected in the answer
    // goes to the clipboard. False when the key is the field's.
    bool copyAnswerSelection();

Q_SIGNALS:
    // The answer changed its height (the palette follows).
    void answerHeightChanged();
    // The error's button: AI Processing in Settings.
    void openAISettingsRequested();

private:
    PaletteViewModel& m_model;
    QLineEdit* m_field;
    QToolButton* m_clear;
    QLabel* m_question;
    QWidget* m_thinking;
    QWidget* m_error;
    QLabel* m_errorText;
    QAbstractButton* m_openSettings;
    AIOutputView* m_answer = nullptr;
    QWidget* m_exchange;
    AIChatViewState::Line m_shown = AIChatViewState::Line::none;
    QString m_answerText;
};
