#pragma once

#include "AITextProcessing/AIProvider.h"
#include "HaldenCore/Services/ClipboardSnapshot.h"

#include "HaldenCore/Sections/OutputMode.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What the clarifying-question flow needs to finish a run.
struct QuestionFlowRequest {
    QString enrichedPrompt;
    QString questionPromptBase;
    QString actionName;
    QString inputText;
    std::shared_ptr<AIProvider> provider;
    int versionCount = 1;
    OutputMode outputMode = OutputMode::replaceClipboard;
    bool retainClipboardResult = false;
    bool hadSelection = false;
    std::optional<ClipboardSnapshot> savedClipboard;
    std::function<void()> onSuccess;
};

// The panels an AI action may open (instruction input, large-input warning, preview, versions, questions).
// Their windows are built separately; the module calls them through this interface. Main thread.
class AIActionPanels {
public:
    virtual ~AIActionPanels() = default;
    // The completion gets the instruction, or nothing when the user cancelled.
    virtual void showInputPanel(const QString& actionName, const QString& placeholder, bool allowsEmptyInput,
                                std::function<void(std::optional<QString>)> completion) = 0;
    virtual void showLargeContentWarning(qsizetype characterCount, std::function<void()> onContinue,
                                         std::function<void()> onCancel) = 0;
    virtual void showPreviewPanel(const QString& title, const QString& content, const std::optional<QString>& explanation,
                                  bool monospacedResult, bool autoCopied) = 0;
    virtual void showVersionPicker(const QStringList& versions, bool hadSelection,
                                   const std::optional<ClipboardSnapshot>& savedClipboard, bool retainClipboardResult) = 0;
    virtual void runQuestionFlow(QuestionFlowRequest request) = 0;
    // An answer that a preview or the versions will show has been asked for: what draws it can get ready meanwhile.
    virtual void prepareAnswer() {}
    // Closes every panel (deactivation).
    virtual void closeAll() = 0;
};
