// The YOURLS settings pane offscreen against a fake server on 127.0.0.1 and an in-memory keyring: the signature's
// button states, saving before testing, the module's outcomes in the Connection row, and the pane without its module.
#include "CommandPalette/Integrations/YourlsModule.h"
#include "Halden/Settings/Integrations/YourlsPane.h"
#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/TestFolders.h"

#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// First half of the key under which the fake store holds the signature; the account name is the
// second. Seeding and reading back must use the same pair.
const QString service = QStringLiteral("com.quorlin.api-keys");

struct YourlsPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    FakeHTTPServer server;
    std::shared_ptr<YourlsModule> module;
    std::unique_ptr<YourlsPane> pane;

    // Passing std::nullopt leaves the keyring empty, and withModule = false hands the pane a null
    // module. The store has to be registered before the pane is shown, because showing it starts
    // the keyring read. The constructor returns after that read has ended, so tests can look at
    // the field at once.
    explicit YourlsPaneFixture(std::optional<QString> stored = QStringLiteral("sig-42"), bool withModule = true) {
        PlatformRegistry::shared().set<SecretStore>(store);
        // Seeding the map directly leaves the write counter at 0, so tests can use it to show that
        // the pane itself stored nothing.
        if (stored) store->items.insert({service, YourlsModule::signatureAccount}, *stored);
        // The base URL is stored with a trailing slash, and requests must still arrive at
        // /yourls-api.php.
        config.updateConfig([&](HaldenConfig& c) { c.yourls.baseURL = server.url().toString() + QStringLiteral("/"); });
        if (withModule) {
            YourlsModule::Dependencies d;
            // Shorter than the 8000 ms that test() waits, so a request without an answer can time
            // out and end the test run before the helper gives up.
            d.timeoutMs = 3000;
            module = std::make_shared<YourlsModule>(d);
        }
        pane = std::make_unique<YourlsPane>(config, module);
        pane->show();
        waitForKeyring();
    }
    // The stored signature is asked off the main thread when the pane is shown.
    void waitForKeyring() { EXPECT_TRUE(waitUntil([&] { return !pane->isReadingKeyring(); })); }
    // The pane goes first, while the secret store it reads from is still registered.
    ~YourlsPaneFixture() {
        pane.reset();
        PlatformRegistry::shared().reset<SecretStore>();
    }

    // What the keyring holds once the writes asked of it so far are done: they run on the keyring worker in the
    // order asked, so a marker queued after them answers when they have.
    std::optional<QString> stored() {
        QObject context;
        // The callback sets this local by reference, so the function waits for it before looking
        // at the items.
        bool drained = false;
        KeychainManager::onKeyringWorker<bool>(&context, [] { return true; }, [&drained](bool) { drained = true; });
        EXPECT_TRUE(waitUntil([&] { return drained; })) << "the keyring worker did not finish";
        const auto key = qMakePair(service, YourlsModule::signatureAccount);
        // std::nullopt means that no entry exists, which keeps a removed signature apart from one
        // stored as an empty string.
        return store->items.contains(key) ? std::optional(store->items.value(key)) : std::nullopt;
    }
    QNSettingsAccentButton* button() const { return pane->connectionRow()->button(); }
    QString status() const { return pane->connectionRow()->statusText(); }
    QColor iconColour() const { return pane->connectionRow()->icon()->resolvedColor(); }
    QColor green() const { return QNSystemColors::green(pane->connectionRow()->icon()); }
    // Selecting the old text first makes the typed keys replace it. An empty string would send no
    // keys at all, so Backspace deletes the selection instead.
    void type(const QString& text) {
        QNLineEdit* field = pane->signatureField()->field();
        field->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        else QTest::keyClicks(field, text);
    }
    // Showing the pane again starts a new keyring read, so the field has to be checked after the
    // wait.
    void revisit() {
        pane->hide();
        pane->show();
        waitForKeyring();
    }
    // Presses the button and waits for the test to end.
    void test() {
        QTest::mouseClick(button(), Qt::LeftButton);
        // A failed ASSERT here leaves just this helper; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(waitUntil([&] { return !pane->isTesting(); }, 8000));
    }
};

} // namespace

TEST(YourlsPane, ButtonFollowsTheFieldAgainstTheLastSavedText) {
    using YourlsPaneModel::buttonTitle;
    using YourlsPaneModel::canTest;
    EXPECT_EQ(buttonTitle("sig", "sig"), "Test");
    EXPECT_EQ(buttonTitle(" sig", "sig"), "Save & Test") << "the raw field is compared, not its trimmed text";
    EXPECT_EQ(buttonTitle("", ""), "Test");
    // Blank text can't be tested, and true as the second argument blocks even a usable signature.
    EXPECT_TRUE(canTest(" sig ", false));
    EXPECT_FALSE(canTest(" \t\n ", false));
    EXPECT_FALSE(canTest("sig", true));

    YourlsPaneFixture f;
    QNSettingsSecureField* field = f.pane->signatureField();
    EXPECT_EQ(field->text(), "sig-42");
    EXPECT_FALSE(field->isSecretVisible());
    EXPECT_EQ(field->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.button()->text(), "Test");
    EXPECT_TRUE(f.button()->isEnabled());
    EXPECT_EQ(f.status(), "Checks the read-only stats endpoint.");

    f.type("sig-43");
    EXPECT_EQ(f.button()->text(), "Save & Test");
    // Typing the saved text back returns the title to Test, so it follows a comparison and not a
    // flag set by the first edit. One trailing space is enough to differ again.
    f.type("sig-42");
    EXPECT_EQ(f.button()->text(), "Test");
    f.type("sig-42 ");
    EXPECT_EQ(f.button()->text(), "Save & Test");
    f.type("   ");
    EXPECT_FALSE(f.button()->isEnabled());
    EXPECT_EQ(f.store->writes, 0) << "nothing is stored before the button is pressed";

    // Leaving with an unsaved edit and coming back shows the stored signature again.
    f.type("unsaved");
    f.revisit();
    EXPECT_EQ(field->text(), "sig-42");
    EXPECT_EQ(f.button()->text(), "Test");
}

TEST(YourlsPane, WithoutAStoredSignatureTheFieldIsEmptyAndTheButtonDisabled) {
    YourlsPaneFixture f(std::nullopt);
    EXPECT_EQ(f.pane->signatureField()->text(), "");
    EXPECT_EQ(f.button()->text(), "Test");
    EXPECT_FALSE(f.button()->isEnabled());
}

TEST(YourlsPane, SaveAndTestStoresTheTrimmedSignatureEvenWhenTheTestFails) {
    YourlsPaneFixture f;
    f.server.script("POST", "/yourls-api.php", {{500, "oops"}});
    f.type("  sig-new  ");
    EXPECT_EQ(f.button()->text(), "Save & Test");
    f.test();
    // stored() first lets the queued keyring writes finish; reading the fake's items directly
    // could come too early. The value has lost the spaces typed around it, and the 500 reply does
    // not undo the save.
    EXPECT_EQ(f.stored(), "sig-new");
    EXPECT_EQ(f.status(), "YOURLS request failed");
    // The title compares raw text, so after a save the field and the last saved text must agree
    // again although the typed text had spaces around it.
    EXPECT_EQ(f.button()->text(), "Test");

    // The test sent what was stored, as the stats action.
    const auto requests = f.server.requests("/yourls-api.php");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    const QUrlQuery form(QString::fromUtf8(requests[0].body));
    EXPECT_EQ(form.queryItemValue("signature"), "sig-new");
    EXPECT_EQ(form.queryItemValue("action"), "stats");
    EXPECT_EQ(form.queryItemValue("format"), "json");

    f.revisit();
    EXPECT_EQ(f.pane->signatureField()->text(), "sig-new");
}

// Runs one scripted reply per case through the button. A reply without a status counts as
// connected, the word fail is matched in capitals too, and a rejection without a message gets a
// fixed text. With HTTP 403 the body's own message "bad" is not shown.
TEST(YourlsPane, ShowsTheModulesOutcomeAndOnlyConnectedIsGreen) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString shown;
        bool green;
    };
    const Case cases[] = {
        {"success", 200, R"({"status":"success","message":"ok"})", "✓ Connected", true},
        {"no status at all", 200, "{}", "✓ Connected", true},
        {"rejected with a message", 200, R"({"status":"fail","message":"bad"})", "bad", false},
        {"rejected in capitals", 200, R"({"status":"FAIL"})", "YOURLS rejected the URL", false},
        {"HTTP error", 403, R"({"status":"fail","message":"bad"})", "YOURLS request failed", false},
        {"not JSON", 200, "<html>", "YOURLS returned an invalid response", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YourlsPaneFixture f;
        f.server.script("POST", "/yourls-api.php", {{c.status, c.body}});
        f.test();
        EXPECT_EQ(f.status(), c.shown);
        EXPECT_EQ(f.pane->connectionRow()->icon()->name(), c.green ? "checkmark.circle.fill" : "network");
        // Comparing two booleans checks both directions: a connected result must be green and a
        // failed one must not be.
        EXPECT_EQ(f.iconColour() == f.green(), c.green);
    }
}

TEST(YourlsPane, TheBaseURLIsStoredAsTypedAndCheckedBeforeTheSignature) {
    YourlsPaneFixture f;
    QNLineEdit* url = f.pane->baseURLField()->field();
    url->selectAll();
    QTest::keyClicks(url, " sho.rt/ ");
    // The text reaches the configuration while typing, before the button is pressed, with its
    // outer spaces kept and no scheme added.
    EXPECT_EQ(f.config.config().yourls.baseURL, " sho.rt/ ");
    EXPECT_TRUE(f.button()->isEnabled()) << "the URL plays no part in enabling the button";
    f.test();
    EXPECT_EQ(f.status(), "The YOURLS URL is invalid");

    // With neither a URL nor a signature the URL is reported; nothing reaches the server.
    url->selectAll();
    QTest::keyClick(url, Qt::Key_Backspace);
    EXPECT_EQ(f.config.config().yourls.baseURL, "");
    f.type("");
    // Called directly because the button is disabled while the field is blank, so a click would
    // start nothing.
    f.pane->testConnection();
    ASSERT_TRUE(waitUntil([&] { return !f.pane->isTesting(); }));
    EXPECT_EQ(f.status(), "The YOURLS URL is invalid");
    // The fixture had seeded sig-42, so testing with an empty field removes the stored entry, even
    // though the URL is then reported as invalid.
    EXPECT_EQ(f.stored(), std::nullopt);
    EXPECT_EQ(f.server.requestCount(), 0);
}

TEST(YourlsPane, WhileTestingTheButtonWaitsWithTheSpinner) {
    YourlsPaneFixture f;
    f.server.script("POST", "/yourls-api.php", {{200, R"({"status":"success"})", "application/json", 300}});
    QTest::mouseClick(f.button(), Qt::LeftButton);
    // Checked right after the click without waiting, so the pane must enter this state before the
    // click handler returns.
    EXPECT_EQ(f.status(), "Testing…");
    // isHidden() reads the spinner's own flag and, unlike isVisible(), does not depend on its
    // parents.
    EXPECT_FALSE(f.pane->connectionRow()->spinner()->isHidden());
    EXPECT_FALSE(f.button()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !f.pane->isTesting(); }));
    EXPECT_EQ(f.status(), "✓ Connected");
    EXPECT_TRUE(f.pane->connectionRow()->spinner()->isHidden());
    EXPECT_TRUE(f.button()->isEnabled());
}

TEST(YourlsPane, WithoutItsModuleNothingIsStoredOrSent) {
    YourlsPaneFixture f(QStringLiteral("sig-42"), false);
    // The keyring does hold sig-42 here; without the module the pane leaves the field empty.
    EXPECT_EQ(f.pane->signatureField()->text(), "");
    EXPECT_FALSE(f.button()->isEnabled());
    f.type("typed");
    // The typed text enables the button, so the click reaches the pane and it is the absent module
    // that stops the test.
    f.test();
    EXPECT_EQ(f.status(), "Integration is unavailable");
    EXPECT_EQ(f.store->writes, 0);
    EXPECT_EQ(f.stored(), "sig-42");
    EXPECT_EQ(f.server.requestCount(), 0);
}

TEST(YourlsPane, ListsItsShortcutAndIsTheSectionsPane) {
    YourlsPaneFixture f;
    const auto entries = f.pane->shortcuts()->entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].id, YourlsModule::shortenActionId);
    EXPECT_EQ(entries[0].action, "Shorten Selected URL");
    ShortcutRecorderView* recorder = f.pane->shortcuts()->recorder(YourlsModule::shortenActionId);
    ASSERT_NE(recorder, nullptr);
    // The recorder is given the entry's own key code and modifiers, so the labels check the listed
    // default as well as its display.
    EXPECT_EQ(recorder->keyCapLabels(*entries[0].keyCode, entries[0].modifiers), (QStringList{"Ctrl", "Alt", "U"}));

    std::unique_ptr<QWidget> fromTable(SettingsPanes::detailPane(SettingsSections::yourls, {f.config, {}}));
    EXPECT_NE(dynamic_cast<YourlsPane*>(fromTable.get()), nullptr);
    const QStringList known = SymbolIcons::knownSymbols();
    for (const char* symbol : {"globe", "key.fill", "network", "checkmark.circle.fill"})
        EXPECT_TRUE(known.contains(QString::fromLatin1(symbol))) << symbol;
}
