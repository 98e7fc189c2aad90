/*
 * Runs the AI text module from shortcut to result, with fakes in place of the pasteboard,
 * keyboard, windows, provider and panels. A shortcut makes the module post a copy stroke, the fake
 * application fills the pasteboard, the trimmed text goes to the provider, and the answer is
 * pasted, previewed or left on the clipboard. The fakes record what reaches them, and the tests
 * compare those records with the expected strokes, prompts and clipboard content. Answers and
 * clipboard restoring depend on timers, so a test must let the event loop run before it checks.
 */
#include "AITextProcessing/AIErrorPanel.h"
#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "AITextProcessing/PromptAssembly.h"
#include "Platform/PlatformRegistry.h"

#include "Support/FakeActiveWindowInfo.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakePasteboard.h"
#include "Support/TestFolders.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers after a turn of the event loop, reporting progress once; records what it was sent.
class ScriptedProvider : public AIChatProvider {
public:
    AIRequest complete(const QString& systemPrompt, const QString& userContent, AIProgress onProgress,
                       AICompletion done) override {
        prompts.append(systemPrompt);
        inputs.append(userContent);
        // Scripted answers are used up in order; with none left the reply is "ok", which is why
        // many tests expect that text without setting it.
        auto answer = answers.isEmpty() ? std::expected<QString, AIFailure>(QString("ok")) : answers.takeFirst();
        // The zero timer makes the answer arrive after complete has returned its request, as with
        // a real network call. The lambda holds copies, so it doesn't depend on this call's
        // arguments staying alive.
        QTimer::singleShot(0, [answer, onProgress, done] {
            // Progress is reported as the full length of the answer, and a failure reports none.
            if (answer && onProgress) onProgress(answer->size());
            done(answer);
        });
        return makeAIRequest();
    }
    // Unlike complete, this calls done before it returns.
    AIRequest completeChat(const QString&, const AIChatMessages&, AICompletion done) override {
        done(QString());
        return makeAIRequest();
    }
    QString model() const override { return "m"; }

    QList<std::expected<QString, AIFailure>> answers;
    QStringList prompts, inputs;
};

// Stands in for the user interface: it shows nothing, records what it was asked to show and keeps
// the callbacks, so that a test can play the user's part by calling them later.
struct RecordingPanels : AIActionPanels {
    void showInputPanel(const QString& name, const QString& placeholder, bool allowsEmpty,
                        std::function<void(std::optional<QString>)> completion) override {
        inputPanels.append(name + "|" + placeholder + "|" + (allowsEmpty ? "empty ok" : "empty cancels"));
        // Calling it with an empty string means the user confirmed without typing; calling it with
        // nullopt means cancelled.
        inputCompletion = completion;
    }
    void showLargeContentWarning(qsizetype count, std::function<void()> onContinue, std::function<void()> onCancel) override {
        warnings.append(count);
        continueLarge = onContinue;
        cancelLarge = onCancel;
    }
    void showPreviewPanel(const QString& title, const QString& content, const std::optional<QString>& explanation,
                          bool monospaced, bool autoCopied) override {
        // Flattened to five strings: title, content, explanation or "-", font kind, and copy state
        // at index 4.
        previews.append({title, content, explanation.value_or("-"), monospaced ? "mono" : "text",
                         autoCopied ? "copied" : "not copied"});
    }
    void showVersionPicker(const QStringList& v, bool, const std::optional<ClipboardSnapshot>&, bool) override {
        versions = v;
    }
    void runQuestionFlow(QuestionFlowRequest request) override { questionFlows.append(request.inputText); }
    // Records the order of calls: the text says "before the answer" as long as no preview or
    // version list has arrived.
    void prepareAnswer() override { prepared.append(previews.isEmpty() && versions.isEmpty() ? "before the answer" : "after"); }
    void closeAll() override { ++closed; }

    QStringList inputPanels;
    std::function<void(std::optional<QString>)> inputCompletion;
    QList<qsizetype> warnings;
    std::function<void()> continueLarge, cancelLarge;
    QList<QStringList> previews;
    QStringList versions, questionFlows, prepared;
    int closed = 0;
};

// A desktop whose focused window can be a terminal; records activation requests.
struct DesktopWindows : FakeActiveWindowInfo {
    // With front left empty, as in most fixtures here, the module is told that there is no active
    // window.
    Result<std::optional<ActiveWindow>, PlatformError> activeWindow() override { return front; }
    Result<bool, PlatformError> activateWindow(quint64 id, int) override {
        activations.append(id);
        return true;
    }
    // True for the front window alone, and there just while the flag is set; any other id, or no
    // front window, gives false.
    bool ownsPrimarySelection(quint64 id) override { return front && front->id == id && terminalOwnsPrimary; }
    std::optional<ActiveWindow> front;
    bool terminalOwnsPrimary = true;
    QList<quint64> activations;
};

struct RecordingErrorPresenter : AIErrorPanelPresenter {
    void present(const AIErrorPanelModel& m) override { shown.append(m.title + " / " + m.message); }
    void close() override { ++closed; }
    QStringList shown;
    int closed = 0;
};

// Holds two formats on purpose: a restore that brought back the text alone would lose the image
// and fail the comparison.
const Pasteboard::Item imageAndText{{"image/png", QByteArray("\x89PNG", 4)}, {"text/plain", "user text"}};

// Wires a module to the fakes and starts it with imageAndText on the clipboard, so a test can
// compare the clipboard with that value to see whether the user's content came back.
struct ModuleFixture {
    ModuleFixture() {
        errorPanel.setPresenter(&errorPresenter);
        // Reads config at the time of the call, so a test can still change config after the
        // fixture is built.
        errorPanel.configuration = [this] { return config; };
        AITextProcessingModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.windows = windows;
        s.hud = &hud;
        s.errorPanel = &errorPanel;
        s.panels = &panels;
        // Keeps the part after the last dot, so a name ending in ".suppress" is stored as
        // "suppress".
        s.post = [this](const QString& n) { notifications.append(n.section('.', -1)); };
        s.modelRetrySucceeded = [this](const QString& p, const QString& m, const QString& a) {
            retries.append(p + "|" + m + "|" + a);
        };
        // Short times in milliseconds keep the tests quick and fit within the 500 ms that
        // runAndSettle waits.
        s.copyWaitMs = 60;
        s.copyPollMs = 5;
        s.restoreAfterPasteMinMs = 20;
        s.restoreAfterPasteMaxMs = 200;
        module = std::make_unique<AITextProcessingModule>(s);
        module->providers.provider = provider;
        module->activate();
        pasteboard->item = imageAndText;
    }
    // The application in front copies `text` when it gets Ctrl+C.
    void selection(const QString& text) {
        keys->onStroke = [this, text](const FakeKeyPoster::Stroke& s) {
            // A null string means nothing is selected, so the copy leaves the pasteboard alone. An
            // empty but non-null string would still be written.
            if (s.keyCode == AITextProcessingModule::keyC && !text.isNull()) {
                pasteboard->setPlainText(text);
                pasteboard->readAfterWrite = true;
            }
            if (s.keyCode == AITextProcessingModule::keyV) pasteboard->readAfterWrite = true; // the target reads it
        };
    }
    CustomAIAction action(const QString& id = "ai.correct", const QString& mode = "replaceClipboard") {
        CustomAIAction a;
        a.id = id;
        a.displayName = "Correct Text";
        a.systemPrompt = "Fix it.";
        a.outputMode = mode;
        a.keyCode = 15;
        a.modifiers = ModifierSet(0x33);
        return a;
    }
    // Makes this the sole configured action, triggers it and runs the event loop for 500 ms, long
    // enough for the copy, the scripted answer, the paste and the restore with the times set
    // above.
    void runAndSettle(const CustomAIAction& a) {
        module->customActions = {a};
        module->handleShortcut(a.id);
        QTest::qWait(500);
    }

    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeyPoster> keys = std::make_shared<FakeKeyPoster>();
    std::shared_ptr<DesktopWindows> windows = std::make_shared<DesktopWindows>();
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    ProcessingHUD hud;
    AIErrorPanel errorPanel;
    RecordingErrorPresenter errorPresenter;
    RecordingPanels panels;
    AIProcessingConfig config;
    QStringList notifications, retries;
    // Declared last and therefore destroyed first, while the HUD, error panel and panels it was
    // given by pointer still exist.
    std::unique_ptr<AITextProcessingModule> module;
};

TEST(AITextProcessingModule, ReplacesTheSelectionAndGivesEveryClipboardFormatBack) {
    ModuleFixture f;
    // The blanks around the words are there to show that the input is trimmed before it is sent.
    f.selection("  selected words ");
    f.provider->answers = {QString("Selected words.")};
    f.runAndSettle(f.action());

    ASSERT_EQ(f.provider->inputs, QStringList{"selected words"});
    EXPECT_EQ(f.provider->prompts, QStringList{"Fix it."});
    ASSERT_EQ(f.keys->strokes.size(), 2);
    // Key code 8 is the copy and 9 the paste, both with modifier 0x01.
    EXPECT_EQ(f.keys->strokes[0], (FakeKeyPoster::Stroke{8, 0x01}));
    EXPECT_EQ(f.keys->strokes[1], (FakeKeyPoster::Stroke{9, 0x01}));
    EXPECT_EQ(f.keys->exactStrokes, 2);
    EXPECT_EQ(f.pasteboard->item, imageAndText);
    // The pairs don't overlap and the last one is resume, so the run ends with nothing left
    // suppressed.
    EXPECT_EQ(f.notifications, (QStringList{"suppress", "resume", "suppress", "resume"}));
    EXPECT_EQ(f.hud.state().title(), "Done");
    EXPECT_TRUE(f.errorPresenter.shown.isEmpty());
    EXPECT_TRUE(f.panels.prepared.isEmpty()) << "no panel shows a pasted answer";
}

TEST(AITextProcessingModule, RestoreWaitsUntilThePasteWasRead) {
    ModuleFixture f;
    f.selection("words");
    // Replaces the handler that selection installed: this one answers the copy but doesn't mark
    // the paste as read, so the test controls that moment itself.
    f.keys->onStroke = [&](const FakeKeyPoster::Stroke& s) {
        if (s.keyCode == AITextProcessingModule::keyC) f.pasteboard->setPlainText("words");
    };
    f.module->customActions = {f.action()};
    f.module->handleShortcut("ai.correct");
    ASSERT_TRUE(waitUntil([&] { return f.keys->strokes.size() == 2; }));
    f.pasteboard->readAfterWrite = false; // the target has not fetched the answer yet
    // 100 ms lies past the 20 ms minimum and short of the 200 ms maximum, so the answer may leave
    // the clipboard just if it was read. It wasn't, so "ok" must still be there.
    QTest::qWait(100);
    EXPECT_EQ(f.pasteboard->plainText(), "ok");
    f.pasteboard->readAfterWrite = true;
    EXPECT_TRUE(waitUntil([&] { return f.pasteboard->item == imageAndText; }, 1000));
}

TEST(AITextProcessingModule, GeneralKeepsItsResultAndNoSelectionUsesTheClipboard) {
    ModuleFixture f;
    f.selection("sel");
    // With this id the answer stays on the clipboard after the run, where ai.correct would put the
    // user's content back.
    f.runAndSettle(f.action("ai.general"));
    EXPECT_EQ(f.pasteboard->plainText(), "ok");

    ModuleFixture g;
    g.selection(QString()); // nothing selected: the copy changes nothing
    g.pasteboard->item = {{"text/plain", " word "}};
    // With pasting off and no selection, the clipboard text is the input and the answer replaces
    // it; the one stroke counted below is the attempted copy.
    g.module->pasteWhenNoSelection = false;
    g.runAndSettle(g.action());
    EXPECT_EQ(g.provider->inputs, QStringList{"word"});
    EXPECT_EQ(g.pasteboard->plainText(), "ok"); // left for the user to paste
    EXPECT_EQ(g.keys->strokes.size(), 1);       // no Ctrl+V
    EXPECT_EQ(g.hud.state().title(), "Done");
}

TEST(AITextProcessingModule, InputFallbacksAndNothingToProcess) {
    ModuleFixture f;
    f.selection(QString());
    // The clipboard holds an image and no text, so the input has to come from the fallback
    // provider, trimmed from " a " to "a".
    f.pasteboard->item = {{"image/png", "x"}};
    f.module->clipboardFallbackProvider = [] { return std::optional<QString>(" a "); };
    f.runAndSettle(f.action());
    EXPECT_EQ(f.provider->inputs, QStringList{"a"});

    ModuleFixture g;
    // A selection of line breaks trims down to nothing. With an empty clipboard behind it there is
    // no input left, so the provider isn't called and the HUD ends in its failed phase.
    g.selection("\n\n");
    g.pasteboard->item = {};
    g.runAndSettle(g.action());
    EXPECT_TRUE(g.provider->inputs.isEmpty());
    EXPECT_EQ(g.hud.state().title(), "No text to process.");
    EXPECT_EQ(g.hud.state().phase(), ProcessingHUDState::Phase::failed);
}

TEST(AITextProcessingModule, NoProviderAndProviderErrors) {
    ModuleFixture f;
    // The missing provider is noticed before the copy stroke, so the user's clipboard isn't
    // touched.
    f.module->providers.provider = nullptr;
    f.runAndSettle(f.action());
    EXPECT_EQ(f.errorPresenter.shown, QStringList{"No API Key / No AI provider configured."});
    EXPECT_TRUE(f.keys->strokes.isEmpty()); // nothing copied

    // The resolver found no active entry: the default client of an earlier configuration is not used.
    ModuleFixture r;
    r.selection("sel");
    r.module->providers.providerResolver = [](const CustomAIAction&) { return nullptr; };
    r.runAndSettle(r.action());
    EXPECT_EQ(r.errorPresenter.shown, QStringList{"No API Key / No AI provider configured."});
    EXPECT_TRUE(r.provider->inputs.isEmpty());

    ModuleFixture g;
    g.selection("sel");
    // The error text carries a JSON body; the panel shows the status and the message taken from
    // that body, so this becomes "HTTP 404" followed by a dash and "m".
    g.provider->answers = {std::unexpected(AIFailure(AIProviderError::apiError("HTTP 404: {\"error\":{\"message\":\"m\"}}")))};
    g.runAndSettle(g.action());
    EXPECT_EQ(g.errorPresenter.shown, QStringList{QString::fromUtf8("API Error / HTTP 404 \u2014 m")});
    EXPECT_EQ(g.pasteboard->item, imageAndText);
    // A failed request leaves the same balanced pairs as a successful one, ending in resume.
    EXPECT_EQ(g.notifications, (QStringList{"suppress", "resume", "suppress", "resume"}));
}

TEST(AITextProcessingModule, LargeInputsAskFirst) {
    // Characters as a person counts them: an emoji or a letter with a combining accent is one.
    const QString emoji = QString::fromUtf8("\U0001F600"), accented = QString::fromUtf8("e\u0301");
    // The limit of 5000 is inclusive: 5000 letters pass and 5001 ask. The other two cases tell
    // characters from UTF-16 units: 2600 emoji are 5200 units yet pass, and 5001 accented letters
    // are 10002 units yet are reported as 5001.
    const struct {
        const char* label;
        QString text;
        qsizetype warned; // 0: no warning
    } cases[] = {
        {"5000 letters", QString(5000, 'x'), 0},
        {"5001 letters", QString(5001, 'x'), 5001},
        {"2600 emoji", emoji.repeated(2600), 0},
        {"5001 accented", accented.repeated(5001), 5001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ModuleFixture f;
        f.selection(c.text);
        f.runAndSettle(f.action());
        if (c.warned == 0) {
            EXPECT_TRUE(f.panels.warnings.isEmpty());
            EXPECT_EQ(f.provider->inputs.size(), 1);
            continue;
        }
        ASSERT_EQ(f.panels.warnings, QList<qsizetype>{c.warned});
        // The request is held back until the user decides. Cancelling sends nothing and must leave
        // the original clipboard content in place.
        EXPECT_TRUE(f.provider->inputs.isEmpty());
        f.panels.cancelLarge();
        EXPECT_EQ(f.pasteboard->item, imageAndText);
    }
}

TEST(AITextProcessingModule, LearnsOutputRatiosPerAction) {
    ModuleFixture f;
    f.selection(QString(100, 'a'));
    f.provider->answers = {QString(200, 'b'), QString(100, 'c')};
    f.runAndSettle(f.action());
    // With no history the expected length equals the input length, 100 characters.
    EXPECT_DOUBLE_EQ(f.hud.expectedCharacters().value_or(0), 100);
    // 200 characters out for 100 in gives 2.0. The ratio is stored under the display name, not the
    // action id.
    EXPECT_DOUBLE_EQ(f.module->outputRatios().value("Correct Text"), 2.0);
    f.runAndSettle(f.action());
    // The learned ratio is applied to the next run: 100 characters times 2.0.
    EXPECT_DOUBLE_EQ(f.hud.expectedCharacters().value_or(0), 200);
    // The second answer has a ratio of 100/100 = 1.0, and the stored value moves halfway from 2.0
    // towards it, to 1.5.
    EXPECT_DOUBLE_EQ(f.module->outputRatios().value("Correct Text"), 1.5);
}

TEST(AITextProcessingModule, PreviewsVersionsAndExplainedAnswers) {
    ModuleFixture f;
    f.selection("cmd text");
    // The answer is JSON inside a code fence. Both wrappers have to be removed so that "ls -la"
    // and "lists" reach the panel as separate fields.
    f.provider->answers = {QString("```json\n{\"explanation\":\"lists\",\"result\":\"ls -la\"}\n```")};
    CustomAIAction terminal = f.action("ai.terminalCommands", "explainedPreview");
    // An explained preview shows one result, so this count must not add the version separator to
    // the prompt, as checked below.
    terminal.numberOfVersions = 3;
    f.runAndSettle(terminal);
    ASSERT_EQ(f.provider->prompts.size(), 1);
    EXPECT_TRUE(f.provider->prompts[0].endsWith(PromptAssembly::outputFormatBlock()));
    EXPECT_FALSE(f.provider->prompts[0].contains("---VERSION---"));
    ASSERT_EQ(f.panels.previews.size(), 1);
    EXPECT_EQ(f.panels.previews[0], (QStringList{"Correct Text", "ls -la", "lists", "mono", "copied"}));
    // The copied result stays on the clipboard instead of the user's earlier content, which
    // matches the "copied" flag in the preview.
    EXPECT_EQ(f.pasteboard->plainText(), "ls -la");
    // One entry proves a single call to prepareAnswer, made before the preview arrived.
    EXPECT_EQ(f.panels.prepared, QStringList{"before the answer"});

    ModuleFixture g;
    g.selection("mail");
    // The separator line splits the answer into "one" and "two", without the line breaks around
    // it.
    g.provider->answers = {QString("one\n---VERSION---\ntwo")};
    CustomAIAction reply = g.action("ai.reply", "showPreview");
    reply.numberOfVersions = 2;
    g.runAndSettle(reply);
    EXPECT_TRUE(g.provider->prompts[0].endsWith("Start directly with version 1."));
    EXPECT_EQ(g.panels.versions, (QStringList{"one", "two"}));
    EXPECT_EQ(g.panels.prepared, QStringList{"before the answer"});

    ModuleFixture h;
    h.selection("long text");
    // Without automatic copying the preview must not cost the user the clipboard, so the old
    // content comes back and index 4 reads "not copied".
    h.module->autoCopyPreviewOutput = false;
    h.runAndSettle(h.action("ai.summarize", "showPreview"));
    EXPECT_EQ(h.pasteboard->item, imageAndText); // given back before the preview
    EXPECT_EQ(h.panels.previews.value(0).value(4), "not copied");
    EXPECT_EQ(h.panels.prepared, QStringList{"before the answer"});

    // Versions pasted back are still chosen in a panel.
    ModuleFixture v;
    v.selection("mail");
    v.provider->answers = {QString("one\n---VERSION---\ntwo")};
    // Uses the default replaceClipboard mode; the two versions still go to the picker, because one
    // has to be chosen before anything can be pasted.
    CustomAIAction pasted = v.action("ai.reply");
    pasted.numberOfVersions = 2;
    v.runAndSettle(pasted);
    EXPECT_EQ(v.panels.versions, (QStringList{"one", "two"}));
    EXPECT_EQ(v.panels.prepared, QStringList{"before the answer"});
}

TEST(AITextProcessingModule, InstructionPath) {
    ModuleFixture f;
    f.selection("the text");
    CustomAIAction explain = f.action("ai.explain", "showPreview");
    explain.promptForInput = true;
    f.module->customActions = {explain};
    f.module->handleShortcut("ai.explain");
    // The input panel opens after the copy has been dealt with, so the callback isn't there yet
    // when handleShortcut returns.
    ASSERT_TRUE(waitUntil([&] { return bool(f.panels.inputCompletion); }));
    EXPECT_EQ(f.panels.inputPanels, QStringList{"Correct Text|What should I focus on? (optional)|empty ok"});
    // Confirming with no text is allowed for this action, and the selection is then sent as it is,
    // with no instructions around it.
    f.panels.inputCompletion(QString());
    QTest::qWait(50);
    EXPECT_EQ(f.provider->inputs, QStringList{"the text"});

    ModuleFixture g;
    g.selection("text");
    CustomAIAction general = g.action("ai.general");
    general.promptForInput = true;
    g.module->customActions = {general};
    g.module->handleShortcut("ai.general");
    ASSERT_TRUE(waitUntil([&] { return bool(g.panels.inputCompletion); }));
    EXPECT_TRUE(g.panels.inputPanels.value(0).contains(QString::fromUtf8("Enter instructions\u2026")));
    g.panels.inputCompletion(std::nullopt); // cancelled
    // Checked without running the event loop, so cancelling has to restore the clipboard within
    // the call itself.
    EXPECT_EQ(g.pasteboard->item, imageAndText);
    EXPECT_TRUE(g.provider->inputs.isEmpty());

    // An action that asks for instructions (Explain, General AI Call) without a provider says so at once: it neither
    // copies the selection nor asks a question whose answer could go nowhere.
    for (const CustomAIAction& asking : {explain, general}) {
        SCOPED_TRACE(asking.id.toStdString());
        ModuleFixture h;
        h.selection("text");
        h.module->providers.provider = nullptr;
        h.module->customActions = {asking};
        h.module->handleShortcut(asking.id);
        ASSERT_TRUE(waitUntil([&] { return !h.errorPresenter.shown.isEmpty(); }));
        EXPECT_EQ(h.errorPresenter.shown, QStringList{"No API Key / No AI provider configured."});
        EXPECT_TRUE(h.panels.inputPanels.isEmpty());
        EXPECT_TRUE(h.keys->strokes.isEmpty()) << "nothing copied";
        EXPECT_EQ(h.pasteboard->item, imageAndText);
    }
}

TEST(AITextProcessingModule, RetryWithAnotherModelResendsThePreparedInput) {
    ModuleFixture f;
    // This one provider with its one model is what the error panel later offers as the single
    // retry option.
    f.config.providers = {{"p2", "P2", "https://p2", {"m2"}, "m2", true}};
    auto other = std::make_shared<ScriptedProvider>();
    // Answers just to the exact pair p2 and m2, so a retry that passed on another provider or
    // model would not reach the second provider.
    f.module->providers.providerFactory = [&](const QString& id, const QString& model) -> std::shared_ptr<AIProvider> {
        return id == "p2" && model == "m2" ? other : nullptr;
    };
    f.errorPanel.retryWithModelHandler("p2", "m2"); // before any action: nothing
    EXPECT_TRUE(other->inputs.isEmpty());

    f.selection("text");
    CustomAIAction general = f.action("ai.general");
    general.promptForInput = true;
    // The first request fails, which opens the error panel with its retry choices.
    f.provider->answers = {std::unexpected(AIFailure(AIProviderError::of(AIProviderError::Case::rateLimited)))};
    f.module->customActions = {general};
    f.module->handleShortcut("ai.general");
    ASSERT_TRUE(waitUntil([&] { return bool(f.panels.inputCompletion); }));
    f.panels.inputCompletion(QString("Shorter"));
    ASSERT_TRUE(waitUntil([&] { return f.errorPanel.isShown(); }));
    ASSERT_EQ(f.errorPanel.model().modelOptions.size(), 1);
    // Counted before the retry, so that an extra copy stroke during the retry would show up as a
    // difference.
    const int copies = int(f.keys->strokes.count(FakeKeyPoster::Stroke{8, 0x01}));
    f.errorPanel.model().onRetryWithModel(f.errorPanel.model().modelOptions[0]);
    // The panel closes as soon as the retry is chosen, before its answer arrives.
    EXPECT_FALSE(f.errorPanel.isShown());
    ASSERT_TRUE(waitUntil([&] { return f.retries.size() == 1; }));
    // The retry sends the instructions and text already combined for the first attempt; the user
    // isn't asked again, and the selection, which may have changed since, isn't read again.
    EXPECT_EQ(other->inputs, QStringList{PromptAssembly::withInstructions("Shorter", "text")});
    EXPECT_EQ(f.keys->strokes.count(FakeKeyPoster::Stroke{8, 0x01}), copies); // no second copy
    EXPECT_EQ(f.retries, QStringList{"p2|m2|ai.general"});
}

TEST(AITextProcessingModule, ShortcutsPaletteItemsAndDeactivation) {
    ModuleFixture f;
    CustomAIAction a = f.action();
    // This action has a key but no modifiers, and the next one has modifiers but no key. Neither
    // may become a global shortcut, so of the three just ai.correct is bound.
    CustomAIAction keyOnly = f.action("ai.keyOnly");
    keyOnly.modifiers.reset();
    keyOnly.actionDescription = "";
    CustomAIAction none = f.action("ai.none");
    none.keyCode.reset();
    none.actionDescription = "Does things";
    f.module->customActions = {a, keyOnly, none};
    // No provider switched on: no key is taken.
    f.module->hasProvider = false;
    EXPECT_TRUE(f.module->registerShortcuts().isEmpty());
    f.module->hasProvider = true;
    const auto bindings = f.module->registerShortcuts();
    ASSERT_EQ(bindings.size(), 1);
    EXPECT_EQ(bindings[0].id, "ai.correct");
    EXPECT_EQ(bindings[0].matchStrategy, ModifierMatchStrategy::sideAgnostic);
    // The palette lists actions whether or not they have a usable shortcut, so the count is three
    // here against one binding above.
    const auto items = f.module->commandPaletteItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].id, "palette.ai.correct");
    EXPECT_EQ(items[0].actionId, "ai.correct");
    EXPECT_EQ(items[0].category, CommandItem::Category::ai);
    // A key code is enough for a hint, even without modifiers.
    EXPECT_TRUE(items[1].shortcutHint.has_value());
    // An empty description falls back to this general subtitle.
    EXPECT_EQ(items[1].subtitle, "AI Text Processing");
    EXPECT_FALSE(items[2].shortcutHint.has_value());
    EXPECT_EQ(items[2].subtitle, "Does things");

    // Opened first so that deactivate has an error panel to close.
    f.errorPanel.show("t", "m", "i", nullptr, nullptr);
    f.module->deactivate();
    EXPECT_EQ(f.panels.closed, 1);
    EXPECT_FALSE(f.errorPanel.isShown());
}

TEST(AITextProcessingModule, PastesBackIntoTheWindowTheActionStartedIn) {
    ModuleFixture f;
    f.windows->front = ActiveWindow{0x2a00007, "gedit", "Gedit"};
    f.selection("words");
    f.runAndSettle(f.action());
    // The focus may have moved while the provider was working, so the starting window is
    // activated, once, for the paste.
    EXPECT_EQ(f.windows->activations, QList<quint64>{0x2a00007});
    EXPECT_EQ(f.keys->strokes.value(1), (FakeKeyPoster::Stroke{9, 0x01}));
}

TEST(AITextProcessingModule, TerminalsGetNoCtrlCAndPasteWithShiftInsert) {
    // A terminal is recognised by instance name, by class name regardless of case, or by its
    // installed desktop entry. The case without a selection keeps the terminal window but has no
    // primary selection to read.
    const struct {
        const char* name;
        ActiveWindow window;
        bool ownsPrimary;
    } cases[] = {
        {"xterm by instance", {0x400001, "xterm", "XTerm"}, true},
        {"kitty by class in capitals", {0x400001, "main", "KITTY"}, true},
        {"wezterm", {0x400001, "org.wezfurlong.wezterm", "org.wezfurlong.wezterm"}, true},
        {"terminal without a selection", {0x400001, "konsole", "konsole"}, false},
        {"lxterminal by its desktop entry", {0x400001, "lxterminal", "Lxterminal"}, true},
    };
    auto catalogue = std::make_shared<FakeApplicationCatalogue>();
    // The TerminalEmulator category is what marks this application as a terminal.
    catalogue->installed = {{"lxterminal.desktop", "LXTerminal", {}, {}, {"GTK", "System", "TerminalEmulator"}}};
    // The registry is shared by the whole process, so the entry is removed again after the loop.
    PlatformRegistry::shared().set<ApplicationCatalogue>(catalogue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleFixture f;
        f.windows->front = c.window;
        f.windows->terminalOwnsPrimary = c.ownsPrimary;
        f.pasteboard->primary = "  ls -la  ";
        f.pasteboard->item = {{"text/plain", "clipboard text"}};
        f.runAndSettle(f.action());
        // In a terminal Ctrl+C normally interrupts the running program, so the text has to come
        // from the primary selection instead.
        for (const auto& stroke : f.keys->strokes) EXPECT_NE(stroke.keyCode, AITextProcessingModule::keyC);
        // The primary selection is used, trimmed, when the terminal owns it; otherwise the
        // clipboard text is the input.
        EXPECT_EQ(f.provider->inputs, QStringList{c.ownsPrimary ? "ls -la" : "clipboard text"});
        ASSERT_EQ(f.keys->strokes.size(), 1);
        EXPECT_EQ(f.keys->strokes[0], (FakeKeyPoster::Stroke{114, 0x04}));
        // Both selections are given back after the paste.
        EXPECT_TRUE(waitUntil([&] { return f.pasteboard->primary == "  ls -la  "; }, 1000));
        // With no selection the clipboard was the input, and the answer "ok" remains there; with
        // one, the clipboard text returns.
        EXPECT_EQ(f.pasteboard->item, (Pasteboard::Item{{"text/plain", c.ownsPrimary ? "clipboard text" : "ok"}}));
    }
    PlatformRegistry::shared().reset<ApplicationCatalogue>();
}

} // namespace
