/*
 * Takes an AI action from the text it works on to the delivered answer. `run` records the action
 * for a retry, obtains the text from its caller or through `capture`, and hands both on to
 * `continueWithInput`, which opens the question flow or goes straight to `runAnswer`. The reply is
 * then pasted, shown in a preview or offered in the version picker. The steps are asynchronous, so
 * each carries its data in an `Answer` or a request, while the target window, its terminal flag
 * and the saved primary selection are members that belong to the latest capture. A copied
 * selection leaves the clipboard changed, so the exits after it must restore the saved snapshot or
 * deliberately leave the answer there.
 */
#include "AITextProcessing/AITextProcessingModule.h"

#include "AITextProcessing/AIErrorPanel.h"
#include "AITextProcessing/AIOutput.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "AITextProcessing/StructuredAnswers.h"
#include "HaldenCore/Core/Notifications.h"
#include "Platform/SelectionCapture.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"
#include "Platform/Terminals.h"

#include <QPointer>
#include <QTimer>

namespace {

const QString noTextTitle = QStringLiteral("No Text");
const QString noTextMessage = QStringLiteral("Select or copy some text before running an AI action.");

} // namespace

AITextProcessingModule::AITextProcessingModule(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    setEnabled(true);
}

// Connects the error panel's model choice to `retryLastAction`. The handler holds a `QPointer`, so
// a choice made after the module is destroyed does nothing. The panel is dismissed before the
// retry starts, because the new run may need to show its own error in it.
void AITextProcessingModule::activate() {
    if (!m_services.errorPanel) return;
    QPointer<AITextProcessingModule> self(this);
    m_services.errorPanel->retryWithModelHandler = [self](const QString& providerID, const QString& model) {
        if (!self) return;
        self->m_services.errorPanel->dismiss();
        self->retryLastAction(providerID, model);
    };
}

void AITextProcessingModule::deactivate() {
    if (m_services.panels) m_services.panels->closeAll();
    if (m_services.hud) m_services.hud->hide();
    if (m_services.errorPanel) m_services.errorPanel->dismiss();
}

// No key is taken while no provider could answer: the combinations stay with the other applications.
QList<ShortcutBinding> AITextProcessingModule::registerShortcuts() {
    QList<ShortcutBinding> bindings;
    if (!hasProvider) return bindings;
    // A binding needs both a key code and modifiers; an action with one of them missing can still
    // be started from the palette.
    for (const CustomAIAction& a : customActions)
        if (a.keyCode && a.modifiers)
            bindings.append({a.id, id(), a.displayName, a.keyCode, *a.modifiers, ModifierMatchStrategy::sideAgnostic});
    return bindings;
}

// Unlike the shortcuts, the palette entries do not depend on `hasProvider`. An action chosen
// without a provider ends in the "No API Key" panel.
QList<CommandItem> AITextProcessingModule::commandPaletteItems() {
    QList<CommandItem> items;
    for (const CustomAIAction& a : customActions) {
        CommandItem item;
        // The prefix belongs to the palette entry alone: "ai.explain" becomes "palette.ai.explain"
        // here, while `actionId` below keeps the plain id that `handleShortcut` compares with.
        item.id = QStringLiteral("palette.") + a.id;
        item.title = a.displayName;
        item.subtitle = a.actionDescription.isEmpty() ? displayName() : a.actionDescription;
        item.iconSystemName = QStringLiteral("sparkles");
        item.category = CommandItem::Category::ai;
        if (a.keyCode) {
            // This binding is built just to format the hint and is not registered. Missing
            // modifiers count as an empty set, and an empty hint leaves `shortcutHint` unset.
            const ShortcutBinding b{a.id, id(), a.displayName, a.keyCode, a.modifiers.value_or(ModifierSet()),
                                    ModifierMatchStrategy::exact};
            const QString hint = b.shortcutHintString();
            if (!hint.isEmpty()) item.shortcutHint = hint;
        }
        item.moduleId = id();
        item.actionId = a.id;
        items.append(item);
    }
    return items;
}

// The first action with the id runs, so a later duplicate is not reached; an unknown id is
// ignored.
void AITextProcessingModule::handleShortcut(const QString& actionId) {
    for (const CustomAIAction& a : customActions)
        if (a.id == actionId) {
            executeCustomAction(a);
            return;
        }
}

// Built-in actions go to the default client without asking `providerResolver`. No input is passed,
// so `run` captures the selection itself.
void AITextProcessingModule::executeAction(const AIAction& action) {
    const CustomAIAction transient = action.transientAction();
    run(transient, transient.systemPrompt, transient.displayName, action.outputMode, providers.provider, std::nullopt,
        false, std::nullopt, nullptr);
}

// Starts a configured action. When a resolver is set its answer is final: a null result is not
// replaced by the default client but leads to the "No API Key" panel. Without an instruction
// prompt `run` does the copying; with one, the copying happens here and the finished text is
// passed to `run`.
void AITextProcessingModule::executeCustomAction(const CustomAIAction& action) {
    const OutputMode mode = outputModeFromConfigValue(action.outputMode);
    // The resolver knows the current configuration; the default client is only for a module without one.
    const std::shared_ptr<AIProvider> provider =
        providers.providerResolver ? providers.providerResolver(action) : providers.provider;
    if (!action.promptForInput) {
        run(action, action.systemPrompt, action.displayName, mode, provider, std::nullopt, false, std::nullopt, nullptr);
        return;
    }
    // Nothing could answer: say so before copying anything or asking for instructions that would go nowhere.
    if (!provider) return reportNoProvider();
    // Instruction path: copy first, then ask for the instructions.
    QPointer<AITextProcessingModule> self(this);
    capture([self, action, mode, provider](const Captured& captured) {
        if (!self) return;
        if (captured.text.isEmpty()) {
            self->giveClipboardBack(captured.saved);
            if (self->m_services.errorPanel)
                self->m_services.errorPanel->show(noTextTitle, noTextMessage, QStringLiteral("text.slash"), nullptr, nullptr);
            return;
        }
        const bool explain = action.id == QLatin1String("ai.explain");
        const QString placeholder = explain ? QStringLiteral("What should I focus on? (optional)")
                                            : QString::fromUtf8("Enter instructions\u2026");
        auto pasteboard = self->m_services.pasteboard;
        // The panel's answer has three cases: no value means cancelled, an empty string means run
        // without instructions, and other text is combined with the captured text. The pasteboard
        // is captured on its own so that the user's clipboard can be restored even when the module
        // no longer exists.
        auto completion = [self, pasteboard, action, mode, provider, captured](std::optional<QString> instructions) {
            if (!self || !instructions) {
                if (self) self->giveClipboardBack(captured.saved);
                else captured.saved.restore(*pasteboard);
                return;
            }
            const QString prepared = instructions->isEmpty()
                                         ? captured.text
                                         : PromptAssembly::withInstructions(*instructions, captured.text);
            // Passing `prepared` as the input keeps `run` from copying a second time, when the
            // clipboard and the window in front may have changed. The snapshot travels along
            // because it was taken before the first copy.
            self->run(action, action.systemPrompt, action.displayName, mode, provider, prepared, captured.hadSelection,
                      captured.saved, nullptr);
        };
        // Without panels nobody can be asked, so this ends like a cancellation and restores the
        // clipboard.
        if (!self->m_services.panels) return completion(std::nullopt);
        self->m_services.panels->showInputPanel(action.displayName, placeholder, explain, completion);
    });
}

// Runs the last recorded action again with another provider and model. An action that had its
// input prepared reuses that text and its snapshot; one without prepared input captures the
// selection afresh. Nothing happens before a first run, without a factory, or when the factory
// returns no provider.
void AITextProcessingModule::retryLastAction(const QString& providerID, const QString& model) {
    if (!m_lastActionContext || !providers.providerFactory) return;
    auto provider = providers.providerFactory(providerID, model);
    if (!provider) return;
    // A copy is needed: `run` takes several of these values by reference and assigns a new
    // `m_lastActionContext` while it uses them.
    const LastActionContext c = *m_lastActionContext;
    QPointer<AITextProcessingModule> self(this);
    auto onSuccess = [self, providerID, model, actionID = c.action.id] {
        if (self && self->m_services.modelRetrySucceeded) self->m_services.modelRetrySucceeded(providerID, model, actionID);
    };
    run(c.action, c.systemPrompt, c.actionName, c.outputMode, provider, c.preInput, c.priorHadSelection,
        c.priorSavedClipboard, onSuccess);
}

void AITextProcessingModule::reportNoProvider() {
    if (m_services.errorPanel)
        m_services.errorPanel->show(QStringLiteral("No API Key"), QStringLiteral("No AI provider configured."),
                                    QStringLiteral("key.slash"), m_services.errorPanel->openSettingsHandler, nullptr);
}

PromptAssembly::Context AITextProcessingModule::promptContext() const {
    return {userConstants, enabledBuiltInConstants, globalStyleRules};
}

// The common path of new actions, instruction actions and retries. With `preInput` the text is
// ready and the prior arguments describe the capture it came from; without it the selection is
// captured here and those values come from the new capture.
void AITextProcessingModule::run(const CustomAIAction& action, const QString& systemPrompt, const QString& actionName,
                                 OutputMode outputMode, std::shared_ptr<AIProvider> provider,
                                 const std::optional<QString>& preInput, bool priorHadSelection,
                                 const std::optional<ClipboardSnapshot>& priorSavedClipboard,
                                 std::function<void()> onSuccess) {
    // Recorded before the first check that can fail, so a run that ends in an error can still be
    // repeated with another model.
    m_lastActionContext =
        LastActionContext{action, systemPrompt, actionName, outputMode, preInput, priorHadSelection, priorSavedClipboard};
    Answer answer;
    // Two prompts are built from the same parts and differ in the flag alone. This one is sent for
    // the answer; `questionBase` goes to the question flow.
    answer.enrichedPrompt = PromptAssembly::enrichedSystemPrompt(systemPrompt, action.constantIds, true, promptContext());
    const QString questionBase = PromptAssembly::enrichedSystemPrompt(systemPrompt, action.constantIds, false, promptContext());
    answer.provider = provider;
    answer.versionCount = int(action.numberOfVersions);
    answer.outputMode = outputMode;
    // "ai.general" keeps its result on the clipboard whatever the setting says. The flag later
    // decides whether the old clipboard is restored after a paste.
    answer.retainClipboardResult = keepResultInClipboard || action.id == QLatin1String("ai.general");
    answer.actionName = actionName;
    answer.onSuccess = std::move(onSuccess);

    if (!provider) {
        reportNoProvider();
        // Whatever was copied for this run: the user's clipboard comes back.
        if (priorHadSelection && priorSavedClipboard) {
            giveClipboardBack(*priorSavedClipboard);
        }
        return;
    }
    if (preInput) {
        if (preInput->isEmpty()) {
            if (m_services.errorPanel)
                m_services.errorPanel->show(noTextTitle, noTextMessage, QStringLiteral("text.slash"), nullptr, nullptr);
            return;
        }
        if (m_services.hud) m_services.hud->show(actionName);
        answer.input = *preInput;
        answer.hadSelection = priorHadSelection;
        answer.savedClipboard = priorSavedClipboard;
        // The question flow's request gets a snapshot even when the caller supplied none.
        if (action.askQuestions && !answer.savedClipboard)
            answer.savedClipboard = ClipboardSnapshot::capture(*m_services.pasteboard);
        QPointer<AITextProcessingModule> self(this);
        // Continues on the next turn of the event loop, so the caller, which may be a panel's
        // callback, returns before another panel opens or a request starts. `answer` is captured
        // by value because this frame is gone by then.
        QTimer::singleShot(0, this, [self, action, answer, questionBase] {
            if (self) self->continueWithInput(action, answer, questionBase);
        });
        return;
    }
    QPointer<AITextProcessingModule> self(this);
    capture([self, action, answer, questionBase](const Captured& captured) {
        if (!self) return;
        // Reached when neither the selection, the clipboard nor the fallback gave any text. The
        // message appears in the progress display, which is already in use for this run, and not
        // in the error panel.
        if (captured.text.isEmpty()) {
            self->giveClipboardBack(captured.saved);
            if (self->m_services.hud) self->m_services.hud->showError(QStringLiteral("No text to process."));
            return;
        }
        Answer withInput = answer;
        withInput.input = captured.text;
        withInput.hadSelection = captured.hadSelection;
        withInput.savedClipboard = captured.saved;
        // Counted as a person counts characters (an emoji or an accented letter is one).
        const qint64 characters = AIOutput::userPerceivedLength(captured.text);
        // The limit itself passes: 5000 characters go straight on, 5001 ask first. The progress
        // display is hidden while the question is open and shown again on consent.
        if (characters > largeContentThreshold) {
            if (self->m_services.hud) self->m_services.hud->hide();
            auto pasteboard = self->m_services.pasteboard;
            // Holds the pasteboard as well as the module, so declining restores the clipboard even
            // if the module is gone.
            auto onCancel = [self, pasteboard, saved = captured.saved] {
                if (self) self->giveClipboardBack(saved);
                else saved.restore(*pasteboard);
            };
            if (!self->m_services.panels) return onCancel();
            self->m_services.panels->showLargeContentWarning(
                characters,
                [self, action, withInput, questionBase] {
                    if (!self) return;
                    if (self->m_services.hud) self->m_services.hud->show(withInput.actionName);
                    self->continueWithInput(action, withInput, questionBase);
                },
                onCancel);
            return;
        }
        self->continueWithInput(action, withInput, questionBase);
    });
    if (m_services.hud) m_services.hud->show(actionName);
}

// Chooses between asking questions first and answering at once. The question flow comes back
// through `finishQuestionFlow`, `failQuestionFlow` or `questionFlowCancelled`; without panels the
// questions are skipped and the answer is requested directly.
void AITextProcessingModule::continueWithInput(const CustomAIAction& action, const Answer& answer,
                                               const QString& questionBase) {
    if (action.askQuestions && m_services.panels) {
        // The values are matched by position, so their order must follow the declaration of
        // `QuestionFlowRequest`.
        QuestionFlowRequest request{answer.enrichedPrompt, questionBase,        answer.actionName,
                                    answer.input,          answer.provider,     answer.versionCount,
                                    answer.outputMode,     answer.retainClipboardResult, answer.hadSelection,
                                    answer.savedClipboard, answer.onSuccess};
        m_services.panels->runQuestionFlow(std::move(request));
        return;
    }
    runAnswer(answer);
}

// Sends the request and routes the reply. The prompt gets at most one addition: the output format
// for an explained preview, or the versions block when several answers are wanted.
void AITextProcessingModule::runAnswer(const Answer& answer) {
    // An explained preview yields a single answer even when more versions are configured: a count
    // of 3 gives three versions in the other modes but one here.
    const bool several = answer.versionCount >= 2 && answer.outputMode != OutputMode::explainedPreview;
    QString prompt = answer.enrichedPrompt;
    if (answer.outputMode == OutputMode::explainedPreview) prompt += PromptAssembly::outputFormatBlock();
    else if (several) prompt += PromptAssembly::versionsBlock(answer.versionCount);
    // Announces an answer that will end in a panel. A single answer in `replaceClipboard` mode is
    // pasted and needs none.
    if ((several || answer.outputMode != OutputMode::replaceClipboard) && m_services.panels) m_services.panels->prepareAnswer();
    QPointer<AITextProcessingModule> self(this);
    completeWithProgress(
        answer.provider, prompt, answer.input, answer.actionName, several ? answer.versionCount : 1,
        [self, answer, several](std::expected<QString, AIFailure> reply) {
            if (!self) return;
            auto& s = self->m_services;
            if (!reply) {
                // A cancellation is not an error to report, so it ends before the error panel.
                if (isCancellation(reply.error())) return;
                if (s.hud) s.hud->hide();
                // Only a copied selection has to be undone. Without one, `resolveInputText` has
                // already restored the snapshot.
                if (answer.hadSelection && answer.savedClipboard) {
                    self->giveClipboardBack(*answer.savedClipboard);
                }
                if (s.errorPanel) s.errorPanel->show(reply.error());
                return;
            }
            if (!several) {
                self->deliverSingleResult(*reply, answer.outputMode, answer.actionName, answer.retainClipboardResult,
                                          answer.hadSelection, answer.savedClipboard);
            } else {
                if (s.hud) s.hud->complete();
                if (s.panels)
                    s.panels->showVersionPicker(StructuredAnswers::parseVersions(*reply), answer.hadSelection,
                                                answer.savedClipboard, answer.retainClipboardResult);
            }
            // Runs after a successful reply has been handed over, so a model picked for a retry is
            // reported as working only once it has answered.
            if (answer.onSuccess) answer.onSuccess();
        });
}

// Turns the completed request back into an `Answer` and calls `runAnswer` directly; going through
// `continueWithInput` would ask the questions again.
void AITextProcessingModule::finishQuestionFlow(const QuestionFlowRequest& r) {
    Answer answer;
    answer.enrichedPrompt = r.enrichedPrompt;
    answer.input = r.inputText;
    answer.provider = r.provider;
    answer.versionCount = r.versionCount;
    answer.outputMode = r.outputMode;
    answer.retainClipboardResult = r.retainClipboardResult;
    answer.actionName = r.actionName;
    answer.hadSelection = r.hadSelection;
    answer.savedClipboard = r.savedClipboard;
    answer.onSuccess = r.onSuccess;
    if (m_services.hud) m_services.hud->show(r.actionName);
    runAnswer(answer);
}

void AITextProcessingModule::failQuestionFlow(const QuestionFlowRequest& r, const AIFailure& failure) {
    if (m_services.hud) m_services.hud->hide();
    if (r.hadSelection && r.savedClipboard) {
        giveClipboardBack(*r.savedClipboard);
    }
    if (m_services.errorPanel) m_services.errorPanel->show(failure);
}

// Puts the chosen text on the clipboard and pastes it under the same conditions as a single
// answer. Without a selection and with `pasteWhenNoSelection` off, the text simply stays on the
// clipboard.
void AITextProcessingModule::deliverChosenVersion(const QString& text, bool hadSelection,
                                                  const std::optional<ClipboardSnapshot>& saved,
                                                  bool retainClipboardResult) {
    m_services.pasteboard->setPlainText(text);
    if (!hadSelection && !pasteWhenNoSelection) return;
    // Every suppression needs its resume. The branches below either post it at once or leave it to
    // `restoreAfterPaste`, which posts it when the waiting is over; a new branch must do one of
    // the two.
    post(Notifications::clipboardMonitorSuppress);
    paste();
    if (hadSelection && !retainClipboardResult) restoreAfterPaste(saved, 0);
    else if (!hadSelection && m_targetIsTerminal) restoreAfterPaste(std::nullopt, 0);
    else post(Notifications::clipboardMonitorResume);
}

// Leaving the picker without a paste gives the user's clipboard back, as every other way out does.
void AITextProcessingModule::versionPickerCancelled(bool hadSelection, const std::optional<ClipboardSnapshot>& saved) {
    if (hadSelection && saved) giveClipboardBack(*saved);
}

void AITextProcessingModule::questionFlowCancelled(const QuestionFlowRequest& r) {
    if (m_services.hud) m_services.hud->hide();
    if (r.hadSelection && r.savedClipboard) giveClipboardBack(*r.savedClipboard);
}

// Does nothing when no capture has found a window. The result of the activation is ignored.
void AITextProcessingModule::returnToTargetWindow() {
    if (m_services.windows && m_targetWindow)
        (void)m_services.windows->activateWindow(*m_targetWindow, m_services.activationWaitMs);
}

// Requests the answer and estimates its length for the progress display from earlier replies to
// the action of that name. With 200 input characters, 2 versions and a stored ratio of 0.5, the
// base is 400 and the expected length 200. A reply of 600 characters gives an observed ratio of
// 1.5, and the stored one becomes (1.5 + 0.5) / 2 = 1.0.
void AITextProcessingModule::completeWithProgress(const std::shared_ptr<AIProvider>& provider,
                                                  const QString& systemPrompt, const QString& input,
                                                  const QString& actionName, int versionCount,
                                                  std::function<void(std::expected<QString, AIFailure>)> done) {
    // At least 1, because the observed ratio is divided by this value.
    const double base = double(std::max<qint64>(1, AIOutput::userPerceivedLength(input))) * versionCount;
    const double ratio = m_outputRatios.value(actionName, 1.0);
    const qint64 expected = std::max<qint64>(1, qint64(ratio * base));
    // The number returned by the display goes back with each progress report, which ties the
    // report to this run.
    const int run = m_services.hud ? m_services.hud->expect(expected) : 0;
    QPointer<ProcessingHUD> hud = m_services.hud;
    QPointer<AITextProcessingModule> self(this);
    provider->complete(
        systemPrompt, input,
        [hud, run](qint64 characters) {
            if (hud) hud->received(characters, run);
        },
        [self, base, actionName, done](std::expected<QString, AIFailure> reply) {
            if (self && reply) {
                const double observed = double(AIOutput::userPerceivedLength(*reply)) / base;
                auto it = self->m_outputRatios.find(actionName);
                // The first reply is stored as it is, not averaged with the assumed 1.0. After
                // that the newest reply counts for half, so older ones fade. Failed requests leave
                // the ratio alone.
                self->m_outputRatios.insert(actionName, it == self->m_outputRatios.end() ? observed : (observed + *it) * 0.5);
            }
            // Called for success and failure alike, even when the module is gone; the callback
            // must check that for itself.
            done(reply);
        });
}

// Delivers one answer by paste or preview. A selection is replaced in `replaceClipboard` mode
// regardless of `pasteWhenNoSelection`, which governs only the case without one. Where a paste is
// not followed by `restoreAfterPaste`, the monitor must be resumed here.
void AITextProcessingModule::deliverSingleResult(const QString& result, OutputMode outputMode,
                                                 const QString& actionName, bool retainClipboardResult,
                                                 bool hadSelection, const std::optional<ClipboardSnapshot>& saved) {
    auto& s = m_services;
    if (outputMode == OutputMode::replaceClipboard) {
        s.pasteboard->setPlainText(result);
        if (hadSelection) {
            post(Notifications::clipboardMonitorSuppress);
            paste();
            if (retainClipboardResult) post(Notifications::clipboardMonitorResume);
            else restoreAfterPaste(saved, 0);
        } else if (pasteWhenNoSelection) {
            post(Notifications::clipboardMonitorSuppress);
            paste();
            // A terminal pasted from the primary selection: that one is given back; the answer stays on the clipboard.
            if (m_targetIsTerminal) restoreAfterPaste(std::nullopt, 0);
            else post(Notifications::clipboardMonitorResume);
        }
        if (s.hud) s.hud->showSuccess(QStringLiteral("Done"));
        return;
    }
    if (s.hud) s.hud->complete();
    QString content = result;
    std::optional<QString> explanation;
    if (outputMode == OutputMode::explainedPreview) {
        const auto parsed = StructuredAnswers::parseStructuredResult(result);
        content = parsed.result;
        explanation = parsed.explanation;
    }
    // With automatic copying the answer, without its explanation, takes the place of the user's
    // clipboard. Otherwise the copied selection is still there and the snapshot is restored.
    if (autoCopyPreviewOutput) {
        s.pasteboard->setPlainText(content);
    } else if (hadSelection && saved) {
        giveClipboardBack(*saved);
    }
    if (s.panels)
        s.panels->showPreviewPanel(actionName, content, explanation, outputMode == OutputMode::explainedPreview,
                                   autoCopyPreviewOutput);
}

// The target reads the pasted data when it handles Ctrl+V; give the user's clipboard back only after that.
void AITextProcessingModule::restoreAfterPaste(const std::optional<ClipboardSnapshot>& saved, int waitedMs) {
    const int step = 50;
    auto pasteboard = m_services.pasteboard;
    QPointer<AITextProcessingModule> self(this);
    const bool read = pasteboard->lastWriteWasRead();
    // With the defaults of 250 and 1500 ms, the first check that can succeed comes at 250 ms, then
    // one follows every 50 ms until the data has been read. At 1500 ms the wait ends even if
    // nothing read it. `waitedMs` adds up the requested delays, so callers start with 0.
    if (waitedMs >= m_services.restoreAfterPasteMaxMs || (read && waitedMs >= m_services.restoreAfterPasteMinMs)) {
        // No snapshot means that the answer stays on the clipboard and just the primary selection
        // is put back.
        if (saved) saved->restore(*pasteboard);
        if (m_targetIsTerminal) pasteboard->setPrimaryText(m_savedPrimary);
        // Posted after both restores, so the monitor is still suppressed while they change the
        // clipboard.
        if (self) post(Notifications::clipboardMonitorResume);
        return;
    }
    const int next = waitedMs < m_services.restoreAfterPasteMinMs ? m_services.restoreAfterPasteMinMs - waitedMs : step;
    QTimer::singleShot(next, this, [self, saved, waitedMs, next] {
        if (self) self->restoreAfterPaste(saved, waitedMs + next);
    });
}

// Pastes into the window of the latest capture, rebuilt from the members. The terminal check is
// left empty in the services because `m_targetIsTerminal` already holds its result.
void AITextProcessingModule::paste() {
    SelectionCapture::Capture target;
    target.targetWindow = m_targetWindow;
    target.targetIsTerminal = m_targetIsTerminal;
    const SelectionCapture::Services services{m_services.pasteboard, m_services.keyPoster, m_services.windows, {}};
    (void)SelectionCapture::paste(services, target, m_services.activationWaitMs);
}

void AITextProcessingModule::post(const QString& notification) {
    if (m_services.post) m_services.post(notification);
}

void AITextProcessingModule::giveClipboardBack(const ClipboardSnapshot& saved) {
    post(Notifications::clipboardMonitorSuppress);
    saved.restore(*m_services.pasteboard);
    post(Notifications::clipboardMonitorResume);
}

// The selection through the shared capture: an exact Ctrl+C in ordinary windows, the primary selection in terminals.
void AITextProcessingModule::capture(CaptureDone done) {
    post(Notifications::clipboardMonitorSuppress);
    // Must come before the capture starts, since the copy overwrites what this snapshot preserves.
    ClipboardSnapshot saved = ClipboardSnapshot::capture(*m_services.pasteboard);
    // The previous target is cleared so that it does not pass for the current one while this
    // capture is pending.
    m_targetWindow.reset();
    m_targetIsTerminal = false;
    SelectionCapture::Services services{m_services.pasteboard, m_services.keyPoster, m_services.windows, Terminals::isTerminal,
                                        m_services.copyWaitMs, m_services.copyPollMs};
    QPointer<AITextProcessingModule> self(this);
    SelectionCapture::capture(services, this, [self, saved, done](const SelectionCapture::Capture& c) {
        if (!self) return;
        self->m_targetWindow = c.targetWindow;
        self->m_targetIsTerminal = c.targetIsTerminal;
        self->m_savedPrimary = c.savedPrimary;
        // Text from the primary selection wins and counts as a selection; if it is blank, the
        // clipboard is examined instead.
        const QString selected = c.primaryText.trimmed();
        const Captured captured = selected.isEmpty() ? self->resolveInputText(c.changeCountBefore, saved)
                                                     : Captured{selected, true, saved};
        // Resumes after `resolveInputText`, which may write to the clipboard, and before `done`,
        // which may start a suppression of its own.
        self->post(Notifications::clipboardMonitorResume);
        done(captured);
    });
}

// Decides what the action works on: the freshly copied text, then the user's own clipboard, then
// the fallback, and finally an empty text that callers treat as nothing to process. Only the first
// case reports a selection, and there the clipboard still holds the copy, so restoring it is left
// to the caller.
AITextProcessingModule::Captured AITextProcessingModule::resolveInputText(qint64 changeCountBefore,
                                                                          const ClipboardSnapshot& saved) {
    Pasteboard& pb = *m_services.pasteboard;
    // The change count is compared, not the text: if the count goes from 7 to 8, a selection equal
    // to the old clipboard text is still recognised as a selection.
    const bool changed = pb.changeCount() != changeCountBefore;
    const QString copied = pasteboardText(pb).trimmed();
    if (changed && !copied.isEmpty()) return {copied, true, saved};
    // Restored before reading, because a copy may have changed the clipboard without leaving
    // usable text, which would hide the user's own.
    saved.restore(pb);
    const QString own = pasteboardText(pb).trimmed();
    if (!own.isEmpty()) return {own, false, saved};
    if (clipboardFallbackProvider)
        if (auto fallback = clipboardFallbackProvider()) return {fallback->trimmed(), false, saved};
    return {QString(), false, saved};
}
