/*
 * Checks the AI text actions from their definitions to what the user sees: the built-in catalogue,
 * prompt assembly, answer parsing, error contents, the model retry, clipboard text and the error
 * panel. The first tests mostly compare plain values with exact expected strings, so a changed
 * space or line break in a prompt can fail them. The retry test works on a ConfigManager in a
 * temporary folder, and the clipboard and panel tests use a fake pasteboard and fake key taps. The
 * panel test also depends on the order of its steps, as it shows the same panel twice.
 */
#include "AITextProcessing/AIErrorContent.h"
#include "AITextProcessing/BuiltInActions.h"
#include "AITextProcessing/ModelRetry.h"
#include "AITextProcessing/PromptAssembly.h"
#include "AITextProcessing/StructuredAnswers.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"

#include "Support/TestFolders.h"

#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(BuiltInActions, CatalogueOfElevenOnCtrlAltAndTerminalCommandsOnAltSuper) {
    const auto& all = BuiltInActions::all();
    ASSERT_EQ(all.size(), 11);
    EXPECT_EQ(all.first().id, "ai.correct");
    EXPECT_EQ(all.first().displayName, "Correct Text");
    EXPECT_EQ(all.first().keyCode, 15);
    EXPECT_EQ(all.first().shortcutHint, "Ctrl+Alt+R");
    // Sets drop duplicates, so two actions sharing an id or a key would leave fewer than 11
    // entries in the checks after the loop.
    QSet<QString> ids;
    QSet<quint16> keys;
    int explained = 0, previews = 0;
    for (const AIAction& a : all) {
        // Ctrl+Alt+T opens a terminal on most desktops.
        const bool terminal = a.id == "ai.terminalCommands";
        EXPECT_EQ(a.modifiers.rawValue, terminal ? 0xF0 : 0x33) << a.id.toStdString();
        // The stored hint is compared with one built from the key and modifiers, so changing the
        // shortcut without its hint fails here.
        EXPECT_EQ(a.shortcutHint, ShortcutText::combination(a.keyCode, a.modifiers)) << a.id.toStdString();
        EXPECT_TRUE(a.shortcutHint.startsWith(terminal ? "Alt+Super+" : "Ctrl+Alt+"));
        ids.insert(a.id);
        keys.insert(a.keyCode);
        // The comparison adds 0 or 1. With 1 explained preview and 3 previews, the other 7 actions
        // use some other output mode.
        explained += a.outputMode == OutputMode::explainedPreview;
        previews += a.outputMode == OutputMode::showPreview;
    }
    EXPECT_EQ(ids.size(), 11);
    EXPECT_EQ(keys.size(), 11);
    EXPECT_EQ(explained, 1);
    EXPECT_EQ(previews, 3);
    // Together with the count of 1 above, this makes it the only action with an explained preview.
    EXPECT_EQ(BuiltInActions::action("ai.terminalCommands")->outputMode, OutputMode::explainedPreview);
    // Ids are matched with their exact case, and an unknown or empty id gives nothing instead of a
    // default action.
    EXPECT_FALSE(BuiltInActions::action("AI.CORRECT"));
    EXPECT_FALSE(BuiltInActions::action(""));

    const QString whatsApp = BuiltInActions::action("ai.fixWhatsApp")->systemPrompt;
    const QStringList lines = whatsApp.split('\n');
    // split keeps empty parts, so the 3 blank lines are among the 16.
    EXPECT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.count(QString()), 3);
    EXPECT_TRUE(whatsApp.contains(QString::fromUtf8("\"teh\" \u2192 \"the\"")));
    EXPECT_FALSE(whatsApp.endsWith('\n'));
    const QString improve = BuiltInActions::action("ai.improvePrompt")->systemPrompt;
    // The odd runs of spaces belong to the prompt text; tidying them up in the source would change
    // what is sent.
    EXPECT_TRUE(improve.contains("version    of that prompt."));
    EXPECT_TRUE(improve.contains("\n" + QString(16, ' ') + "- If the prompt references context from earlier messages "
                                 "or attached material," + QString(21, ' ') + "assume"));
    EXPECT_EQ(BuiltInActions::action("ai.correct")->systemPrompt,
              "Fix all grammar, spelling, and punctuation errors in the text provided inside <input> tags. Return only "
              "the corrected text with no explanations or commentary.");

    // The transient form of a built-in action asks for one version and brings no questions, input
    // prompt, key or constants of its own.
    const CustomAIAction direct = BuiltInActions::action("ai.respondToEmail")->transientAction();
    EXPECT_EQ(direct.numberOfVersions, 1);
    EXPECT_FALSE(direct.askQuestions || direct.promptForInput || direct.keyCode || direct.constantIds);
    EXPECT_EQ(direct.outputMode, "showPreview");
    EXPECT_EQ(direct.actionDescription, "");
}

TEST(PromptAssembly, EnrichedSystemPrompt) {
    using PromptAssembly::enrichedSystemPrompt;
    // With nothing to add, the prompt comes back as it is, without an empty context block.
    PromptAssembly::Context none;
    EXPECT_EQ(enrichedSystemPrompt("P", std::nullopt, true, none), "P");

    PromptAssembly::Context c;
    c.userConstants = {{"1", "Name", "Ann"}, {"2", "Role", "Editor"}};
    // Three entries give a single Date line in the expected text: neither the capitalised spelling
    // nor the unknown name adds another.
    c.enabledBuiltInConstants = {"date", "Date", "weather"};
    c.globalStyleRules = "  Be brief \n";
    const QString date = resolvedValue(BuiltInConstantKey::date);
    // Constants appear in the order in which they are defined, not requested: asking for "2", "1"
    // still puts Name before Role. The unknown id is skipped, and the style rules are trimmed.
    EXPECT_EQ(enrichedSystemPrompt("P", QStringList{"2", "1", "missing"}, true, c),
              "P\n\n<context>\nName: Ann\nRole: Editor\nDate: " + date + "\n</context>\n\nBe brief");
    // An empty id list drops the user's constants but not the enabled built-in ones, and false
    // leaves out the style rules. The blank line before the context stays even when the prompt is
    // empty.
    EXPECT_EQ(enrichedSystemPrompt("", QStringList{}, false, c), "\n\n<context>\nDate: " + date + "\n</context>");
    c.enabledBuiltInConstants.clear();
    // Style rules of nothing but white space count as none, so no trailing blank lines are added.
    c.globalStyleRules = " \n ";
    EXPECT_EQ(enrichedSystemPrompt("P", QStringList{"1"}, true, c), "P\n\n<context>\nName: Ann\n</context>");

    EXPECT_EQ(PromptAssembly::withInstructions("Do x", "text"), "<instructions>\nDo x\n</instructions>\ntext");
    // The lengths pin these long blocks without repeating them here; an intended change of wording
    // usually needs a new number.
    EXPECT_EQ(PromptAssembly::outputFormatBlock().size(), 553);
    EXPECT_EQ(PromptAssembly::versionsBlock(3).size(), 198);
    EXPECT_TRUE(PromptAssembly::versionsBlock(2).startsWith("\n\nGenerate exactly 2 distinct versions of your response. "));
    EXPECT_TRUE(PromptAssembly::versionsBlock(2).endsWith("Start directly with version 1."));
}

TEST(StructuredAnswers, Parsers) {
    using namespace StructuredAnswers;
    using R = StructuredResult;
    // Each row holds an answer and the expected result with its optional explanation. An answer
    // that does not hold exactly one object with a text result comes back whole, fences included.
    // A blank result is different: it was understood, so it becomes an empty string and does not
    // fall back to the raw answer. A blank explanation becomes no explanation.
    const struct {
        const char* name;
        QString text;
        R expected;
    } results[] = {
        {"fenced", "```json\n{\"explanation\":\" x \",\"result\":\" ls -la \"}\n```", {"ls -la", QString("x")}},
        {"words around", "Here:\n{\"result\":\"r\"} done", {"r", std::nullopt}},
        {"two objects", "{\"result\":\"a\"} and {\"result\":\"b\"}", {"{\"result\":\"a\"} and {\"result\":\"b\"}", std::nullopt}},
        {"number result", "{\"result\":5}", {"{\"result\":5}", std::nullopt}},
        {"blank explanation", "{\"result\":\"r\",\"explanation\":\"  \"}", {"r", std::nullopt}},
        {"broken fenced json", "```\n{\"result\":\n```", {"```\n{\"result\":\n```", std::nullopt}},
        {"empty result stays", "{\"result\":\"  \"}", {"", std::nullopt}},
    };
    for (const auto& c : results) EXPECT_EQ(parseStructuredResult(c.text), c.expected) << c.name;

    EXPECT_EQ(parseVersions("a\n---VERSION---\nb"), (QStringList{"a", "b"}));
    // The separator also counts in the middle of a line; the line breaks around it are not
    // required.
    EXPECT_EQ(parseVersions("a---VERSION---b"), (QStringList{"a", "b"}));
    // With nothing on either side of the separator there are no versions to return, so the trimmed
    // answer itself becomes the only one.
    EXPECT_EQ(parseVersions(" ---VERSION--- "), QStringList{"---VERSION---"});
    // Even an empty answer gives one version, not an empty list.
    EXPECT_EQ(parseVersions(""), QStringList{""});

    EXPECT_EQ(parseQuestions("[]"), QStringList());
    EXPECT_EQ(parseQuestions("```json\n[\"Q1\",\" \",\"Q2\"]\n```"), (QStringList{"Q1", "Q2"}));
    // An array without texts, or an object instead of an array, gives no questions and no error.
    EXPECT_EQ(parseQuestions("[1]"), QStringList());
    EXPECT_EQ(parseQuestions("{\"q\":\"x\"}"), QStringList());
    // Words before the array are not skipped here, unlike the words around an object in
    // parseStructuredResult.
    EXPECT_EQ(parseQuestions("Sure: [\"Q\"]"), QStringList());
    // Only the entry made of a space was dropped above; one made of a line break is kept, and kept
    // questions are not trimmed.
    EXPECT_EQ(parseQuestions("[\"\\n\", \" Q \"]"), (QStringList{"\n", " Q "}));
}

TEST(AIErrorContent, PanelTableAndAPIMessages) {
    using C = AIProviderError::Case;
    // The status before the colon is kept and joined by a dash to the message found in the JSON
    // body.
    EXPECT_EQ(AIErrorContents::forFailure(AIProviderError::apiError("HTTP 404: {\"error\":{\"message\":\"m\"}}")),
              (AIErrorContent{"API Error", QString::fromUtf8("HTTP 404 \u2014 m"), "exclamationmark.triangle.fill", false, true}));
    EXPECT_EQ(AIErrorContents::forFailure(AIProviderError::of(C::noAPIKey)),
              (AIErrorContent{"No API Key", "No AI provider configured.", "key.slash", true, false}));
    // An unauthorized key is mended in the settings, while a rate limit passes by itself, so the
    // first offers the settings and the second a retry.
    EXPECT_EQ(AIErrorContents::forFailure(AIProviderError::of(C::unauthorized)).offersOpenSettings, true);
    EXPECT_EQ(AIErrorContents::forFailure(AIProviderError::of(C::rateLimited)).offersRetry, true);
    EXPECT_EQ(AIErrorContents::forFailure(AIProviderError::of(C::invalidResponse)).message,
              "The AI provider returned an unexpected response format.");
    EXPECT_EQ(AIErrorContents::forFailure(AIProviderError::networkError("offline")).message, "offline");
    EXPECT_EQ(AIErrorContents::forFailure(TokenError{"http_500"}),
              (AIErrorContent{"Error", "ChatGPT sign-in failed: http_500", "exclamationmark.triangle.fill", false, false}));

    // Only a message inside an "error" object is pulled out. A flat "error" text, an array or
    // plain words leave the input unchanged, and without a status in front the message stands
    // alone.
    const struct {
        QString in, out;
    } messages[] = {
        {"HTTP 500: upstream broke", "HTTP 500: upstream broke"},
        {"{\"error\":{\"message\":\"plain\"}}", "plain"},
        {"HTTP 400: {\"error\":\"flat\"}", "HTTP 400: {\"error\":\"flat\"}"},
        {"HTTP 400: [1]", "HTTP 400: [1]"},
        {"The ChatGPT response ended early.", "The ChatGPT response ended early."},
    };
    for (const auto& m : messages) EXPECT_EQ(AIErrorContents::parseAPIErrorMessage(m.in), m.out) << m.in.toStdString();

    AIProcessingConfig config;
    config.providers = {{"a", "A", "https://a", {"m1", "m2", "m3"}, "m1", true},
                        {"b", "B", "https://b", {"x"}, "x", false},
                        {"c", "C", "https://c", {"m1"}, "m1", true}};
    const auto options = AIErrorContents::modelOptions(config);
    // Provider a gives 3 models, c gives 1, and the inactive b none, which makes 4.
    ASSERT_EQ(options.size(), 4);
    EXPECT_EQ(options[0], (AIModelOption{"a|m1", "A", "m1", "a"}));
    // The id joins provider and model, so m1 of c stays distinct from m1 of a.
    EXPECT_EQ(options[3].id, "c|m1");
}

TEST(ModelRetry, SuccessfulRetryBecomesTheDefault) {
    TemporaryAppFolder folder;
    ConfigManager configManager(folder.path());
    // Two providers share the id "p", the first of them inactive, to show which one a retry
    // changes. The default and the action's override both point to "q", so a move to "p" is
    // visible in each.
    auto setUp = [&] {
        configManager.updateConfig([](HaldenConfig& c) {
            c.aiProcessing.providers = {{"p", "P", "https://p", {"m1"}, "m1", false},
                                        {"p", "P2", "https://p2", {"m1", "m2"}, "m1", true},
                                        {"q", "Q", "https://q", {"z"}, "z", true}};
            c.aiProcessing.defaultProviderId = QString("q");
            CustomAIAction action;
            action.id = "ai.correct";
            action.providerOverrideId = QString("q");
            action.modelOverride = QString("z");
            c.aiProcessing.customActions = {action};
        });
        configManager.save();
    };
    setUp();
    const HaldenConfig before = configManager.config();
    // The first call names a model that "p" does not list, the second a provider that does not
    // exist; neither may change anything.
    successfulModelRetry(configManager, "p", "unlisted", "ai.correct");
    successfulModelRetry(configManager, "b", "m1", "ai.correct");
    EXPECT_EQ(configManager.config(), before);

    successfulModelRetry(configManager, "p", "m2", "ai.correct");
    const AIProcessingConfig ai = configManager.config().aiProcessing;
    EXPECT_EQ(ai.providers[0].defaultModel, "m1"); // inactive twin untouched
    EXPECT_EQ(ai.providers[1].defaultModel, "m2");
    EXPECT_EQ(ai.defaultProviderId, "p");
    // The action's own override is cleared, since it would otherwise keep sending the action to
    // "q" and hide the new default.
    EXPECT_FALSE(ai.customActions[0].providerOverrideId || ai.customActions[0].modelOverride);
    // Written at once.
    EXPECT_TRUE(readFileBytes(configManager.configFileURL()).contains("\"m2\""));

    // The retry above changed the configuration, so the starting state is put back first.
    setUp();
    // An unknown action id must not touch other actions: the override of "ai.correct" stays
    // although provider and model match it.
    successfulModelRetry(configManager, "q", "z", "gone");
    EXPECT_EQ(configManager.config().aiProcessing.defaultProviderId, "q");
    EXPECT_EQ(configManager.config().aiProcessing.customActions[0].providerOverrideId, "q");
}

} // namespace

#include "AITextProcessing/AIErrorPanel.h"
#include "HaldenCore/Services/ClipboardSnapshot.h"
#include "HaldenCore/Core/RTFText.h"

#include "Support/FakeKeyEventTaps.h"
#include "Support/FakePasteboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <future>

namespace {

TEST(ClipboardText, PlainTextElseTheTextOfRichText) {
    FakePasteboard pb;
    pb.item = {{"text/rtf", R"({\rtf1\ansi{\fonttbl\f0 Helvetica;}{\colortbl;\red0\green0\blue0;}\f0 Caf\'e9 \{x\}\par next\tab line \u8364?!})"}};
    EXPECT_EQ(pasteboardText(pb), QString::fromUtf8("Caf\u00e9 {x}\nnext\tline \u20ac!"));
    // The rich text is still in the item, so this shows that plain text is preferred when both are
    // there.
    pb.item.prepend({"text/plain", "plain wins"});
    EXPECT_EQ(pasteboardText(pb), "plain wins");
    // A group marked with \* and a picture group are skipped with their contents.
    EXPECT_EQ(RTFText::plainText(R"({\rtf1{\*\generator Writer;}{\pict abc}visible})"), "visible");

    const ClipboardSnapshot empty;
    pb.item = {{"text/plain", "copied"}};
    empty.restore(pb);
    EXPECT_EQ(pb.plainText(), "copied"); // an empty snapshot leaves the clipboard alone
}

TEST(AIErrorPanel, EscapeAnywhereDismissesAndOurWindowsDoNotSeeIt) {
    AIErrorPanel panel;
    // Shared with the panel, so the test can send keys and look at the tap's mode from outside.
    auto taps = std::make_shared<FakeKeyEventTaps>();
    panel.setKeyEventTaps(taps);
    panel.configuration = [] { return AIProcessingConfig(); };
    panel.show(AIProviderError::of(AIProviderError::Case::noAPIKey)); // no settings action installed: none offered
    EXPECT_FALSE(panel.model().onOpenSettings);
    ASSERT_TRUE(taps->currentMode());
    // Taps report from their own thread; the panel is dismissed on the main thread.
    auto sendFromTap = [&](quint16 key) {
        // The lambda uses key by reference. That holds because the future's destructor waits for
        // the thread, even if the wait below runs out after 2000 ms.
        auto sent = std::async(std::launch::async, [&] { taps->send({KeyTapEvent::Type::keyDown, key, 0}); });
        waitUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 2000);
    };
    sendFromTap(0); // another key: nothing
    // Lets work queued for the main thread run first, so a wrong dismissal would show in the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isShown());
    sendFromTap(53);
    // The dismissal may come after the send has returned, so it is polled for up to a second.
    EXPECT_TRUE(waitUntil([&] { return !panel.isShown(); }, 1000));
    EXPECT_FALSE(taps->currentMode()); // the tap is gone with the panel

    int opened = 0;
    // Set before show, and this time the settings action is there, in contrast to the first
    // showing.
    panel.openSettingsHandler = [&] { ++opened; };
    panel.show(AIProviderError::of(AIProviderError::Case::unauthorized));
    ASSERT_TRUE(panel.model().onOpenSettings);
    // The line edit is not part of the panel: Escape sent to another widget of the same
    // application has to dismiss it as well.
    QLineEdit edit;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the next check needs no waiting.
    QCoreApplication::sendEvent(&edit, &escape);
    EXPECT_FALSE(panel.isShown());
}

} // namespace
