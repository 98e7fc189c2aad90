/*
 * Drives the AI settings pane the way a user would, by clicking and typing, and checks both the
 * stored config and what the widgets then show. The pane tests build a PaneFixture with a
 * temporary config folder, a fake secret store and a shown host window; edits go from widget to
 * ConfigManager, and config changes come back to the widgets. Editors open as pages on the host's
 * navigation, where topPage() finds them. The model picker popup is tested by itself, without a
 * pane. User defaults live outside the fixture, so tests that set one clear it again.
 */
#include "Halden/Settings/AI/AIProcessingPane.h"
#include "Halden/Settings/AI/AISetupView.h"
#include "Halden/Settings/AI/AddCustomActionSheet.h"
#include "Halden/Settings/AI/AIProviderConnection.h"
#include "Halden/Settings/AI/ConnectProviderSheet.h"
#include "Halden/Settings/AI/EditProviderSheet.h"
#include "Halden/Settings/AI/ModelPicker.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/AI/ProviderTile.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/Core/UserDefaults.h"

#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A namespace-scope initialiser, so the call is made before the tests here run; the comma
// expression merely gives it a value to store.
const bool isolated = (isolateUserDefaults(), true);

// The pane inside a host that carries the settings window's page stack and highlight state.
struct PaneFixture {
    PaneFixture() {
        // Navigation and highlight state are installed first, so the host already carries both
        // when the pane joins its widget tree.
        QNSettingsPageNavigation::install(&host, &navigation);
        SettingsHighlightState::install(&host, &highlight);
        auto* layout = new QVBoxLayout(&host);
        pane = new AIProcessingPane({config, keychain, account, openRouter});
        // The pane is created without a parent; adding it to the layout makes it a child of the
        // host, which then owns it.
        layout->addWidget(pane);
        host.resize(820, 900);
        host.show();
        QCoreApplication::processEvents();
    }
    // Key loads and writes still running must finish before the keyring they read goes away.
    ~PaneFixture() {
        // A destructor's body runs before its members are destroyed, so keychain and store still
        // exist during both waits. The key writes have a queue of their own, which waiting for the
        // global pool does not cover.
        QThreadPool::globalInstance()->waitForDone();
        AIProviderKeyWrites::queue().waitForDone();
    }
    // Gives null both when no page is open and when the open page is of another type, so tests
    // assert the result before using it.
    template <class Page> Page* topPage() const {
        const auto page = navigation.currentPage();
        return page ? qobject_cast<Page*>(page->content.data()) : nullptr;
    }

    // The order of these members matters: each service is built from ones above it, and
    // destruction runs the other way. The host comes after the services, so a pane it still owns
    // goes before the config and keychain it was given.
    TemporaryAppFolder folder;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    KeychainManager keychain{store};
    ConfigManager config{folder.path()};
    ChatGPTSession session{&keychain};
    ChatGPTAccount account{session, config};
    // The function passed in drops its callback, so no sign-in is reported as finished through it.
    OpenRouterSignIn openRouter{config, keychain, [](OpenRouterAuth::Done) { return makeAIRequest(); }};
    QWidget host;
    QNSettingsPageNavigation navigation;
    SettingsHighlightState highlight;
    // Does not own the pane. A test that deletes the pane itself sets this to null.
    AIProcessingPane* pane = nullptr;
};

// Leaves the shortcut unset; the prompt is filled in so that the action is not blank.
CustomAIAction action(const QString& id, const QString& name) {
    CustomAIAction a;
    a.id = id;
    a.displayName = name;
    a.systemPrompt = "Do it";
    return a;
}

} // namespace

TEST(AIProcessingPaneView, StartsOnSetupAndJumpsToAHighlightedAction) {
    PaneFixture f;
    f.config.updateConfig([](HaldenConfig& c) { c.aiProcessing.customActions = {action("ai.correct", "Correct")}; });
    EXPECT_EQ(f.pane->tab(), AIProcessingPaneModel::Tab::setup);
    EXPECT_EQ(f.pane->tabControl()->accessibleName(), "AI Processing settings section");
    // An id that belongs to another pane must leave the current tab alone.
    f.highlight.highlight("general.defaultBrowser");
    QCoreApplication::processEvents();
    EXPECT_EQ(f.pane->tab(), AIProcessingPaneModel::Tab::setup);
    // The highlight id is "ai." followed by the action's id, so "ai.correct" becomes
    // "ai.ai.correct".
    f.highlight.highlight("ai.ai.correct");
    QCoreApplication::processEvents();
    EXPECT_EQ(f.pane->tab(), AIProcessingPaneModel::Tab::actions);
    ASSERT_TRUE(f.pane->actionRow("ai.correct"));
    EXPECT_TRUE(f.pane->actionRow("ai.correct")->isVisible());
}

TEST(AIProcessingPaneView, ActionListRowsAndEditorPages) {
    PaneFixture f;
    // Empties the list explicitly, so the test does not depend on which actions a fresh config
    // holds.
    f.config.updateConfig([](HaldenConfig& c) { c.aiProcessing.customActions.clear(); });
    f.pane->setTab(AIProcessingPaneModel::Tab::actions);
    ASSERT_TRUE(f.pane->noActionsRow());
    EXPECT_TRUE(f.pane->actionRows().isEmpty());

    // "Add Custom Action" opens an empty editor; saving appends the action and closes the page.
    f.pane->addActionButton()->click();
    auto* editor = f.topPage<AddCustomActionSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleLabel()->text(), "Add Custom Action");
    EXPECT_TRUE(editor->saveButton()->isDisabledLook());
    // The blanks around the name are typed on purpose: the saved action must be called "Shorten".
    QTest::keyClicks(editor->nameField(), "  Shorten ");
    // A name alone is not enough; the button stays disabled until there is a prompt as well.
    EXPECT_TRUE(editor->saveButton()->isDisabledLook());
    QTest::keyClicks(editor->promptEditor()->editor(), "Make it short.");
    EXPECT_FALSE(editor->saveButton()->isDisabledLook());
    editor->saveButton()->click();
    EXPECT_FALSE(f.navigation.currentPage());
    ASSERT_EQ(f.config.config().aiProcessing.customActions.size(), 1);
    // Taken by value, so it stays usable after the config changes.
    const CustomAIAction saved = f.config.config().aiProcessing.customActions[0];
    EXPECT_EQ(saved.displayName, "Shorten");
    EXPECT_FALSE(f.pane->noActionsRow());
    ASSERT_EQ(f.pane->actionRows().size(), 1);

    // Opening an action, closing without saving and opening it again shows it again.
    f.pane->editAction(saved);
    ASSERT_TRUE(f.topPage<AddCustomActionSheet>());
    EXPECT_EQ(f.topPage<AddCustomActionSheet>()->titleLabel()->text(), "Edit Action");
    f.topPage<AddCustomActionSheet>()->cancelButton()->click();
    EXPECT_FALSE(f.navigation.currentPage());
    f.pane->editAction(saved);
    ASSERT_TRUE(f.topPage<AddCustomActionSheet>());
    EXPECT_EQ(f.topPage<AddCustomActionSheet>()->nameField()->text(), "Shorten");

    // The row's delete button removes the action without asking.
    f.navigation.dismissAll();
    auto* item = f.pane->actionRows()[0]->findChild<QNSettingsListItem*>();
    ASSERT_TRUE(item);
    item->deleteButton()->click();
    EXPECT_TRUE(f.config.config().aiProcessing.customActions.isEmpty());
}

// While no provider is switched on, the actions say that their shortcuts are not taken; a provider added removes it.
TEST(AIProcessingPaneView, ActionsSayTheirShortcutsWaitForAProvider) {
    PaneFixture f;
    f.config.updateConfig([](HaldenConfig& c) { c.aiProcessing.customActions = {action("ai.correct", "Correct")}; });
    f.pane->setTab(AIProcessingPaneModel::Tab::actions);
    ASSERT_TRUE(f.pane->shortcutsNote());
    EXPECT_TRUE(f.pane->shortcutsNote()->isVisible());
    EXPECT_TRUE(f.pane->shortcutsNote()->label()->text().startsWith("No AI provider is connected, so these shortcuts are not taken"));
    // The entry's isActive is not set here, yet the note disappears: a new entry counts as
    // switched on.
    AIProviderEntry entry;
    entry.id = "p";
    entry.name = "P";
    entry.endpointURL = "http://127.0.0.1:9/v1";
    f.config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.providers = {entry}; });
    EXPECT_FALSE(f.pane->shortcutsNote()->isVisible());
    // A provider that is present but switched off counts the same as none, so the note returns.
    f.config.updateConfig([](HaldenConfig& c) { c.aiProcessing.providers[0].isActive = false; });
    EXPECT_TRUE(f.pane->shortcutsNote()->isVisible());
}

TEST(AIProcessingPaneView, TheEditorNeverClosesPastAShortcutItDidNotSave) {
    PaneFixture f;
    f.config.updateConfig([](HaldenConfig& c) { c.aiProcessing.customActions.clear(); });
    f.pane->setTab(AIProcessingPaneModel::Tab::actions);
    f.pane->addActionButton()->click();
    auto* editor = f.topPage<AddCustomActionSheet>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->nameField(), "Shorten");
    QTest::keyClicks(editor->promptEditor()->editor(), "Make it short.");
    ShortcutRecorderView* recorder = editor->recorder();
    // Shift+A is refused outright because it lacks Ctrl, Alt and Super. Ctrl+Alt+A is acceptable
    // but stays pending until Enter confirms it. Either way Save must keep the page open and give
    // the reason.
    const struct {
        const char* label;
        Qt::KeyboardModifiers modifiers;
        QString reason;
    } cases[] = {
        {"refused", Qt::ShiftModifier, "Not saved: Add Ctrl, Alt or Super"},
        {"never confirmed", Qt::ControlModifier | Qt::AltModifier, "Not saved: press Enter to confirm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both passes use the same editor with name and prompt filled in, so the shortcut is the
        // one thing left that can hold up the save. Recording starts afresh each time.
        recorder->startRecording();
        QTest::keyClick(recorder, Qt::Key_A, c.modifiers);
        // Sent by hand because click() on a button, unlike a real mouse click, does not move the
        // focus.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason); // a click on Save takes the focus first
        QCoreApplication::sendEvent(recorder, &focusOut);
        editor->saveButton()->click();
        // Compares pointers: it must be the same page, not a new editor that lost the typed text.
        EXPECT_EQ(f.topPage<AddCustomActionSheet>(), editor); // still open
        EXPECT_TRUE(f.config.config().aiProcessing.customActions.isEmpty());
        EXPECT_EQ(recorder->reason(), c.reason);
    }
    // Recorded and confirmed, it saves with the combination.
    recorder->startRecording();
    QTest::keyClick(recorder, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(recorder, Qt::Key_Return);
    editor->saveButton()->click();
    EXPECT_FALSE(f.navigation.currentPage());
    ASSERT_EQ(f.config.config().aiProcessing.customActions.size(), 1);
    EXPECT_EQ(f.config.config().aiProcessing.customActions[0].keyCode, quint16(KeyCode::a));
}

TEST(AIProcessingPaneView, BehaviorControlsWriteOneFieldEach) {
    PaneFixture f;
    f.pane->setTab(AIProcessingPaneModel::Tab::behavior);
    // A snapshot of the whole config. After the click the one expected field is put back, and
    // equality with the snapshot then proves that nothing else was written.
    const HaldenConfig before = f.config.config();
    f.pane->copyPreviewToggle()->toggle()->click();
    HaldenConfig after = f.config.config();
    EXPECT_FALSE(after.aiProcessing.autoCopyPreviewOutput);
    after.aiProcessing.autoCopyPreviewOutput = before.aiProcessing.autoCopyPreviewOutput;
    EXPECT_TRUE(after == before);

    // Clearing the palette trigger stores an empty text.
    f.pane->triggerRow()->field()->selectAll();
    QTest::keyClick(f.pane->triggerRow()->field(), Qt::Key_Backspace);
    EXPECT_EQ(f.config.config().search.aiTrigger, "");

    // The style rules page writes every keystroke; Cancel keeps what was typed.
    f.pane->styleRulesRow()->click();
    auto* rules = f.topPage<GlobalStyleRulesSheet>();
    ASSERT_TRUE(rules);
    rules->editor()->editor()->selectAll();
    QTest::keyClicks(rules->editor()->editor(), "Be brief and always kind");
    rules->cancelButton()->click();
    EXPECT_EQ(f.config.config().aiProcessing.globalStyleRules, "Be brief and always kind");
    // The row shows a shortened text, the first 19 of the 24 characters and an ellipsis, while the
    // config keeps all of it.
    EXPECT_EQ(f.pane->styleRulesRow()->value(), QString::fromUtf8("Be brief and always…"));

    // "Add Constant" twice gives two rows.
    f.pane->addConstantButton()->click();
    // The second click comes while the first constant is still unedited; the two must not be
    // merged or the second refused.
    f.pane->addConstantButton()->click();
    EXPECT_EQ(f.pane->constantRows().size(), 2);
    EXPECT_EQ(f.config.config().aiProcessing.userConstants.size(), 2);
}

TEST(AIProcessingPaneView, SetupTabGridAndPastedKeyPage) {
    PaneFixture f;
    AISetupView* setup = f.pane->setupView();
    QCoreApplication::processEvents();
    // No ChatGPT client id: seven tiles (no ChatGPT), and the note says why.
    EXPECT_EQ(setup->tiles().size(), 7);
    EXPECT_TRUE(setup->chatGPTNote()->isVisible());
    EXPECT_EQ(setup->activeModelRow()->label()->titleLabel()->text(), "No Model Connected");
    EXPECT_FALSE(setup->modelPicker()->isVisible());
    // An id typed into the Advanced field offers the sign-in at once.
    QNSettingsAdvanced* advanced = nullptr;
    // Picks the section by its id, since the view may hold more than one Advanced section.
    for (QNSettingsAdvanced* a : setup->findChildren<QNSettingsAdvanced*>())
        if (a->id() == "aiSetup") advanced = a;
    ASSERT_TRUE(advanced);
    // toggle() flips the state, so calling it on an open section would hide the field about to be
    // typed into.
    if (!advanced->isExpanded()) advanced->toggle();
    QTest::keyClicks(setup->chatGPTClientIdField()->field(), "app_1");
    QCoreApplication::processEvents();
    EXPECT_EQ(AIEndpoints::chatGPTRegistrationClientId(), "app_1");
    EXPECT_EQ(setup->tiles().size(), 8);
    EXPECT_FALSE(setup->chatGPTNote()->isVisible());
    setup->moreButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(setup->tiles().size(), 12);
    EXPECT_EQ(setup->moreButton()->text(), "Fewer Providers");
    // The client id is read through AIEndpoints, not from the fixture's config, so it is cleared
    // here; left in place, it could change the tile count in a later test.
    setup->chatGPTClientIdField()->field()->selectAll();
    QTest::keyClick(setup->chatGPTClientIdField()->field(), Qt::Key_Backspace);
    EXPECT_FALSE(AISetupModel::offersChatGPTSignIn());

    // A pasted OpenRouter key opens its connect page with the key, and the field empties.
    setup->pasteField()->setFocus();
    // insert() puts in the whole text at once, as a paste does, where key clicks would deliver it
    // one character at a time.
    setup->pasteField()->insert("sk-or-v1-pasted");
    QCoreApplication::processEvents();
    auto* page = f.topPage<ConnectProviderSheet>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), "Connect OpenRouter");
    EXPECT_EQ(page->keyField()->text(), "sk-or-v1-pasted");
    EXPECT_TRUE(setup->pasteField()->text().isEmpty());
    page->cancelButton()->click();
    EXPECT_FALSE(f.navigation.currentPage());
    // Closing the page has to reset the model too, or the setup view would still believe a
    // connection is under way.
    EXPECT_FALSE(setup->model()->connecting());

    // A configured entry's tile opens its edit page; its remove button removes it.
    f.config.updateConfig([](HaldenConfig& c) {
        // The endpoint is taken from the provider kind, so the entry is recognised as Groq's and
        // shows on that tile.
        c.aiProcessing.providers = {{"g1", "Groq", AIProviderKind(AIProviderKind::groq).endpointURL(), {"m"}, "m", true}};
    });
    QCoreApplication::processEvents();
    ProviderTile* groq = nullptr;
    for (ProviderTile* t : setup->tiles())
        if (t->state().title == "Groq") groq = t;
    ASSERT_TRUE(groq);
    // The only configured provider is active and has a default model, which makes its tile the
    // active one.
    EXPECT_TRUE(groq->state().isActiveModel);
    EXPECT_TRUE(groq->hasCheckmark());
    groq->click();
    ASSERT_TRUE(f.navigation.currentPage());
    // The model remembers which entry is being edited for as long as its page is open; removing
    // the provider must clear that as well as close the page.
    EXPECT_EQ(setup->model()->editingProviderId(), QString("g1"));
    auto* edit = qobject_cast<EditProviderSheet*>(setup->editPage());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->titleLabel()->text(), "Edit Groq");
    EXPECT_EQ(edit->removeButton()->text(), "Remove Provider");
    edit->removeButton()->click();
    EXPECT_FALSE(f.navigation.currentPage());
    EXPECT_FALSE(setup->model()->editingProviderId());
    EXPECT_TRUE(f.config.config().aiProcessing.providers.isEmpty());
}

TEST(ModelPickerPopupView, KeyboardPicksAndEscapePicksNothing) {
    const QList<ModelGroup> groups{{"a", "Alpha", AIProviderKind::custom, {"one", "two", "three"}},
                                   {"b", "Beta", AIProviderKind::custom, {"four"}}};
    QStringList picked;
    QPointer<ModelPickerPopup> popup;
    // Starts as true, so the check further down also fails if the callback is never called.
    bool openAtPick = true;
    // The callback reads the popup through a QPointer declared beforehand, because the popup
    // deletes itself on closing; the pointer then turns null instead of dangling.
    popup = new ModelPickerPopup(groups, ModelSelection{"b", "four"}, [&](const QString& g, const QString& m) {
        picked.append(g + "|" + m);
        openAtPick = popup && popup->isVisible();
    });
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(popup->scope(), "b"); // the selection's group is browsed first
    EXPECT_EQ(popup->chips().size(), 2);
    QTest::keyClicks(popup->searchField(), "t");
    EXPECT_TRUE(popup->chips().isEmpty()); // no chips while searching
    // The search covers all groups although "b" was being browsed. It looks at model names only:
    // "Beta" contains a "t" too, but its "four" is not listed.
    EXPECT_EQ(popup->rows().size(), 2); // "two" and "three"
    QTest::keyClick(popup->searchField(), Qt::Key_Down);
    QTest::keyClick(popup->searchField(), Qt::Key_Down);
    QTest::keyClick(popup->searchField(), Qt::Key_Down); // held at the last row
    EXPECT_EQ(popup->highlighted(), QString("a|three"));
    QTest::keyClick(popup->searchField(), Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{"a|three"});
    EXPECT_FALSE(openAtPick); // closed before the caller hears of the pick
    QCoreApplication::processEvents();

    // Not set to delete itself on close, so its visibility can still be asked for after Escape;
    // the test deletes it at the end.
    auto* second = new ModelPickerPopup(groups, std::nullopt, [&](const QString& g, const QString& m) { picked.append(g + "|" + m); });
    second->show();
    QTest::keyClick(second->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(second->isVisible());
    // Still the one pick from the first popup: Escape must not call the callback.
    EXPECT_EQ(picked.size(), 1);
    delete second;
}

TEST(AIProcessingPaneView, ClosingWhileTheLocalServerProbeRunsIsQuiet) {
    // The probe's answer is still on its way when the pane goes: its cancellation reports at once and must not
    // reach the half-destroyed view.
    FakeAIServer server;
    FakeAIServer::Script slow;
    slow.pieces = {R"({"data":[]})"};
    // Holds the answer back long enough for the pane to be deleted while the probe is waiting.
    slow.stallMs = 3000;
    server.on("GET", "/v1/models", slow);
    // Set before the fixture exists, because the pane starts probing by itself once built and must
    // find this server.
    UserDefaults::shared().setValue(AIEndpoints::ollamaHostKey, server.baseURL());
    {
        // In a scope of its own, so the fixture is gone before the server stops and the host
        // setting is removed.
        PaneFixture f;
        // Once the server has seen the request, the probe is certainly under way; deleting the
        // pane earlier could miss the case being tested.
        ASSERT_TRUE(waitUntil([&] { return !server.requests("/v1/models").isEmpty(); }));
        EXPECT_FALSE(f.pane->setupView()->model()->ollamaRunning());
        bool deleting = false;
        int reportsWhileDeleting = 0;
        // Adds 1 for a report while deleting is set and 0 otherwise, so changes before the
        // deletion do not count.
        QObject::connect(f.pane->setupView()->model(), &AISetupModel::changed, [&] { reportsWhileDeleting += deleting; });
        deleting = true;
        // Deleting a child widget takes it out of the host and its layout, so the host will not
        // delete it a second time.
        delete f.pane;
        f.pane = nullptr;
        EXPECT_EQ(reportsWhileDeleting, 0);
    }
    // The setting outlives the fixture; left behind, it would point later panes at a server that
    // no longer runs.
    UserDefaults::shared().remove(AIEndpoints::ollamaHostKey);
}
