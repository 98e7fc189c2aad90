#pragma once

#include "AITextProcessing/AIActionPanels.h"
#include "AITextProcessing/AIProviderSlots.h"
#include "AITextProcessing/BuiltInActions.h"
#include "HaldenCore/Services/ClipboardSnapshot.h"
#include "AITextProcessing/PromptAssembly.h"

#include "HaldenCore/Palette/HaldenModule.h"

#include <QHash>
#include <QObject>

class AIErrorPanel;
class ActiveWindowInfo;
class KeyPoster;
struct ActiveWindow;
class ProcessingHUD;

// What a run needs to be run again with another model.
struct LastActionContext {
    CustomAIAction action;
    QString systemPrompt;
    QString actionName;
    OutputMode outputMode = OutputMode::replaceClipboard;
    std::optional<QString> preInput;
    bool priorHadSelection = false;
    std::optional<ClipboardSnapshot> priorSavedClipboard;
};

// Runs AI actions on the text selected in the application in front: copies it (Ctrl+C), sends it with the
// action's prompt to the provider while the progress display follows the answer, and delivers the answer by
// pasting it over the selection (Ctrl+V) or in a preview, giving the user's clipboard back. Main thread.
class AITextProcessingModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    // The outside world of the module; the application passes the real services, tests fakes.
    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<KeyPoster> keyPoster;
        std::shared_ptr<ActiveWindowInfo> windows; // the window the action started in is brought back to paste
        ProcessingHUD* hud = nullptr;
        AIErrorPanel* errorPanel = nullptr;
        AIActionPanels* panels = nullptr; // none: panel steps end as if cancelled
        std::function<void(const QString& notification)> post;
        // After "Try Other Model" worked (provider, model, action id).
        std::function<void(const QString&, const QString&, const QString&)> modelRetrySucceeded;
        int copyWaitMs = 500;
        int copyPollMs = 20;
        int restoreAfterPasteMinMs = 250; // the paste's data is given back no earlier ...
        int restoreAfterPasteMaxMs = 1500; // ... and no later, read or not
        int activationWaitMs = 300;
    };

    static constexpr qsizetype largeContentThreshold = 5000;
    static constexpr quint16 keyC = 8, keyV = 9, keyInsert = 114;
    static constexpr quint16 controlBits = 0x01, shiftBits = 0x04;

    explicit AITextProcessingModule(Services services, QObject* parent = nullptr);

    QString id() const override { return QStringLiteral("aiTextProcessing"); }
    QString displayName() const override { return QStringLiteral("AI Text Processing"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    void executeAction(const AIAction& action);

    // Called back by the panels. The question flow's final request (its prompt already holds the requirements) and
    // its error path; the version picker's choice (pasted like a single answer) and its cancellation.
    void finishQuestionFlow(const QuestionFlowRequest& request);
    void failQuestionFlow(const QuestionFlowRequest& request, const AIFailure& failure);
    void deliverChosenVersion(const QString& text, bool hadSelection, const std::optional<ClipboardSnapshot>& saved,
                              bool retainClipboardResult);
    void versionPickerCancelled(bool hadSelection, const std::optional<ClipboardSnapshot>& saved);
    // The questions were left unanswered (the module stopped): nothing runs and the user's clipboard comes back.
    void questionFlowCancelled(const QuestionFlowRequest& request);
    // The preview closed: the keyboard goes back to the window the action started in, so a paste lands there.
    void returnToTargetWindow();

    // Set by the coordinator.
    AIProviderSlots providers;
    bool hasProvider = false; // an active provider entry exists; the actions' shortcuts are registered only then
    std::function<std::optional<QString>()> clipboardFallbackProvider;
    QList<CustomAIAction> customActions;
    QString globalStyleRules;
    QList<UserConstant> userConstants;
    QStringList enabledBuiltInConstants;
    bool pasteWhenNoSelection = true;
    bool keepResultInClipboard = false;
    bool autoCopyPreviewOutput = true;

    const std::optional<LastActionContext>& lastActionContext() const { return m_lastActionContext; }
    const QHash<QString, double>& outputRatios() const { return m_outputRatios; }

private:
    struct Captured {
        QString text;
        bool hadSelection = false;
        ClipboardSnapshot saved;
    };
    using CaptureDone = std::function<void(const Captured&)>;

    void executeCustomAction(const CustomAIAction& action);
    void retryLastAction(const QString& providerID, const QString& model);
    void run(const CustomAIAction& action, const QString& systemPrompt, const QString& actionName,
             OutputMode outputMode, std::shared_ptr<AIProvider> provider, const std::optional<QString>& preInput,
             bool priorHadSelection, const std::optional<ClipboardSnapshot>& priorSavedClipboard,
             std::function<void()> onSuccess);

    // Copy: suppress, save, Ctrl+C, wait for the change, resolve, resume.
    void capture(CaptureDone done);
    Captured resolveInputText(qint64 changeCountBefore, const ClipboardSnapshot& saved);

    struct Answer {
        QString enrichedPrompt;
        QString input;
        std::shared_ptr<AIProvider> provider;
        int versionCount = 1;
        OutputMode outputMode = OutputMode::replaceClipboard;
        bool retainClipboardResult = false;
        QString actionName;
        bool hadSelection = false;
        std::optional<ClipboardSnapshot> savedClipboard;
        std::function<void()> onSuccess;
    };
    void continueWithInput(const CustomAIAction& action, const Answer& answer, const QString& questionBase);
    void runAnswer(const Answer& answer);
    void completeWithProgress(const std::shared_ptr<AIProvider>& provider, const QString& systemPrompt,
                              const QString& input, const QString& actionName, int versionCount,
                              std::function<void(std::expected<QString, AIFailure>)> done);
    void deliverSingleResult(const QString& result, OutputMode outputMode, const QString& actionName,
                             bool retainClipboardResult, bool hadSelection,
                             const std::optional<ClipboardSnapshot>& savedClipboard);
    void restoreAfterPaste(const std::optional<ClipboardSnapshot>& saved, int waitedMs);
    void paste();
    void post(const QString& notification);
    // Gives the user's clipboard back without the clipboard history taking it for a new copy.
    void giveClipboardBack(const ClipboardSnapshot& saved);
    PromptAssembly::Context promptContext() const;
    // The "No API Key" panel.
    void reportNoProvider();

    Services m_services;
    // The window of the latest capture: brought back before pasting; terminals use the primary selection.
    std::optional<quint64> m_targetWindow;
    bool m_targetIsTerminal = false;
    QString m_savedPrimary;
    std::optional<LastActionContext> m_lastActionContext;
    QHash<QString, double> m_outputRatios;
};
