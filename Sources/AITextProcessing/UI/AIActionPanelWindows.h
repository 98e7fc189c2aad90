#pragma once

#include "AITextProcessing/AIActionPanels.h"
#include "AITextProcessing/AIPanelLogic.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"

#include <QObject>
#include <QPointer>

class AIOutputView;
class AITextProcessingModule;
class Pasteboard;
class ProcessingHUD;

// The windows of the AI actions' panels: instruction input, large-content warning, preview, version picker and
// the clarifying questions. Of each kind at most one is on screen; a new one replaces the old. Main thread.
class AIActionPanelWindows : public QObject, public AIActionPanels {
    Q_OBJECT
public:
    // What the panels hand back to the run (set by whoever owns the module).
    struct Hooks {
        std::shared_ptr<Pasteboard> pasteboard;                               // the Copy buttons
        ProcessingHUD* hud = nullptr;                                         // hidden while questions are asked
        std::function<void(const QuestionFlowRequest&)> finishQuestions;      // prompt already holds the answers
        std::function<void(const QuestionFlowRequest&, const AIFailure&)> failQuestions;
        std::function<void(const QString&, bool, const std::optional<ClipboardSnapshot>&, bool)> versionChosen;
        std::function<void(bool, const std::optional<ClipboardSnapshot>&)> versionCancelled;
        std::function<void(const QuestionFlowRequest&)> cancelQuestions;     // left unanswered: nothing runs
        std::function<void()> previewClosed;
        std::function<QRect()> availableGeometry; // default: the primary screen's available geometry
    };

    explicit AIActionPanelWindows(QObject* parent = nullptr);
    ~AIActionPanelWindows() override;
    static AIActionPanelWindows& shared();

    Hooks hooks;
    // Sets the hooks to call back into `module` (held weakly).
    void attach(AITextProcessingModule* module, std::shared_ptr<Pasteboard> pasteboard, ProcessingHUD* hud);

    void showInputPanel(const QString& actionName, const QString& placeholder, bool allowsEmptyInput,
                        std::function<void(std::optional<QString>)> completion) override;
    void showLargeContentWarning(qsizetype characterCount, std::function<void()> onContinue,
                                 std::function<void()> onCancel) override;
    void showPreviewPanel(const QString& title, const QString& content, const std::optional<QString>& explanation,
                          bool monospacedResult, bool autoCopied) override;
    void showVersionPicker(const QStringList& versions, bool hadSelection,
                           const std::optional<ClipboardSnapshot>& savedClipboard, bool retainClipboardResult) override;
    void runQuestionFlow(QuestionFlowRequest request) override;
    // Closes every panel; a panel still waiting for the user ends its run without an answer (no paste, the user's
    // clipboard comes back).
    void prepareAnswer() override;
    void closeAll() override;

    // One question on screen in a new question bar (`questionIndex` zero-based).
    void showQuestionBar(const QString& question, int questionIndex, int totalQuestions,
                         std::function<void(const QString&)> onAnswer, std::function<void()> onSkip,
                         std::function<void()> onAbandon = {});

    // The panels on screen (none once dismissed), for the shell and tests.
    AIInputPanelWindow* inputPanel() const { return m_inputPanel; }
    AIInputPanelWindow* largeContentPanel() const { return m_largeContentPanel; }
    AIInputPanelWindow* previewPanel() const { return m_previewPanel; }
    AIInputPanelWindow* versionPanel() const { return m_versionPanel; }
    AIInputPanelWindow* questionPanel() const { return m_questionPanel; }

private:
    QRect available() const;
    void askQuestions(const QuestionFlowRequest& request, QStringList remaining, AIPanelLogic::Answers answers);
    // Lays the panel out at its content height, keeping the top edge of `frame`.
    void fitPanel(AIInputPanelWindow* panel, const QRect& frame);
    static void dismiss(QPointer<AIInputPanelWindow>& slot, AIInputPanelWindow* panel);
    // Places a panel whose height follows its answers at `first`, refitting it whenever one reports a new height.
    static void placeFitted(AIInputPanelWindow* panel, const QRect& first, const QList<AIOutputView*>& outputs,
                            const std::function<void()>& refit);
    // Takes the panel off screen at once, ending its run without an answer if it had none yet.
    static void abandon(QPointer<AIInputPanelWindow>& slot);

    QPointer<AIInputPanelWindow> m_inputPanel, m_largeContentPanel, m_previewPanel, m_versionPanel, m_questionPanel;
};
