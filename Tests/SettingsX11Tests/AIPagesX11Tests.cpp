// The AI section's pages on a real display take typing: the field a page opens with has the keyboard, and Return
// runs the default button only when it is enabled. Keys come through XTEST.
#include "SettingsHost.h"

#include "Halden/Settings/AI/AIProcessingPane.h"
#include "Halden/Settings/AI/AIProviderConnection.h"
#include "Halden/Settings/AI/AISetupView.h"
#include "Halden/Settings/AI/ConnectProviderSheet.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "Halden/Settings/AI/ProviderTile.h"
#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"
#include "Support/FakeSecretStore.h"

#include <QPlainTextEdit>
#include <QThreadPool>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

const bool isolated = (isolateUserDefaults(), true);

// The AI Processing pane in the settings host, its providers' hosts at a fake server that knows two models.
class AIPagesX11 : public ::testing::Test {
protected:
    void SetUp() override {
        FakeAIServer::Script models;
        models.pieces = {R"({"data":[{"id":"gpt-4o-mini"},{"id":"gpt-4.1"}]})"};
        server.on("GET", "/v1/models", models);
        UserDefaults::shared().setValue(AIEndpoints::openAIHostKey, server.baseURL());
        UserDefaults::shared().setValue(AIEndpoints::ollamaHostKey, server.baseURL());
        pane = new AIProcessingPane({config, keychain, account, openRouter});
        ASSERT_TRUE(settings.show(pane));
    }
    void TearDown() override {
        settings.host->setPane(nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
        AIProviderKeyWrites::queue().waitForDone();
        UserDefaults::shared().remove(AIEndpoints::openAIHostKey);
        UserDefaults::shared().remove(AIEndpoints::ollamaHostKey);
    }
    ProviderTile* tile(const QString& title) const {
        for (ProviderTile* t : pane->setupView()->tiles())
            if (t->state().title == title) return t;
        return nullptr;
    }
    void clickTile(const QString& title) const {
        ProviderTile* t = tile(title);
        ASSERT_TRUE(t) << title.toStdString();
        t->click();
    }
    // Waits until a page is on top, has come to rest (its slide-in ends by taking its fading effect off) and holds
    // the keyboard.
    QWidget* openedPage() {
        if (!waitUntil([&] { return settings.navigation.currentPage().has_value(); }) || !settings.pageAtRest()) return nullptr;
        QWidget* frame = settings.host->topFrame();
        const bool focused = waitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == frame || frame->isAncestorOf(focus));
        });
        return focused ? settings.navigation.currentPage()->content.data() : nullptr;
    }
    // The text of every text input of `page`, in order.
    static QStringList texts(const QWidget* page) {
        QStringList out;
        for (const QLineEdit* line : page->findChildren<QLineEdit*>()) out << line->text();
        for (const QPlainTextEdit* plain : page->findChildren<QPlainTextEdit*>()) out << plain->toPlainText();
        return out;
    }

    FakeAIServer server;
    TemporaryAppFolder folder;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    KeychainManager keychain{store};
    ConfigManager config{folder.path()};
    ChatGPTSession session{&keychain};
    ChatGPTAccount account{session, config};
    OpenRouterSignIn openRouter{config, keychain, [](OpenRouterAuth::Done) { return makeAIRequest(); }};
    AIProcessingPane* pane = nullptr;
    SettingsHost settings;
};

} // namespace

// The key field has the keyboard when the page opens; Return does nothing while Connect is disabled, and connects
// once the key has been checked.
TEST_F(AIPagesX11, ConnectOpenAIByTypingTheKeyAndPressingReturn) {
    ProviderTile* openAI = tile("OpenAI");
    ASSERT_TRUE(openAI);
    openAI->click(); // the page is opened as before; what this test drives is the keyboard
    auto* page = qobject_cast<ConnectProviderSheet*>(openedPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), "Connect OpenAI");
    ASSERT_TRUE(page->keyField());
    ASSERT_TRUE(waitUntil([&] { return page->keyField()->hasFocus(); }, 2000)) << "the key field never got the keyboard";

    ASSERT_TRUE(settings.press(XK_Return));
    EXPECT_EQ(settings.topPage<ConnectProviderSheet>(), page) << "Return connected with Connect disabled";

    ASSERT_TRUE(settings.type("sktest"));
    EXPECT_EQ(page->keyField()->text(), "sktest");
    EXPECT_TRUE(settings.search->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return page->saveButton()->isEnabled(); }, 5000)) << "the key was never checked";
    ASSERT_FALSE(server.requests("/v1/models").isEmpty());

    QPointer<ConnectProviderSheet> guard(page);
    settings.desktop.tap(XK_Return);
    ASSERT_TRUE(waitUntil([&] { return settings.navigation.pages().isEmpty(); }, 3000)) << "Return did not connect";
    // The key goes to the keyring first, then the provider into the configuration.
    ASSERT_TRUE(waitUntil([&] { return config.config().aiProcessing.providers.size() == 1; }));
    EXPECT_EQ(config.config().aiProcessing.providers[0].endpointURL, AIProviderKind(AIProviderKind::openAI).endpointURL());
    EXPECT_TRUE(store->items.values().contains("sktest"));
}

// Every page of the section: the field it opens with takes what is typed next; a page with several fields and no
// choice of its own keeps the keyboard on the page, which runs its default button on Return where it has one.
TEST_F(AIPagesX11, PagesTakeTypingInTheirOneField) {
    // A provider of our own to edit (its page's checks reach the fake server, never the network).
    auto editLocal = [&] {
        config.updateConfig([&](HaldenConfig& c) {
            c.aiProcessing.providers = {{"l1", "Local", server.baseURL() + "/v1", {"m"}, "m", true}};
        });
        QCoreApplication::processEvents();
        clickTile("Local");
    };
    struct Case {
        const char* page;
        std::function<void()> open;
        const char* focused; // accessible name or class of the input that takes typing; empty: none
        std::optional<bool> returnCloses; // whether Return then runs the default button; none: not pressed
    };
    const QList<Case> cases{
        {"Connect OpenAI", [&] { clickTile("OpenAI"); }, "API Key", std::nullopt}, // Return: the test above
        {"Global Style Rules", [&] { pane->showStyleRules(); }, "QPlainTextEdit", false},
        {"Edit Local", editLocal, "", true},
        {"New Custom Action", [&] { pane->editAction(std::nullopt); }, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        c.open();
        QWidget* page = openedPage();
        ASSERT_TRUE(page);
        const QStringList before = texts(page);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        ASSERT_TRUE(settings.type("zq"));
        if (!QByteArray(c.focused).isEmpty()) waitUntil([&] { return texts(page) != before; });
        const QStringList after = texts(page);
        EXPECT_TRUE(settings.search->text().isEmpty());
        if (QByteArray(c.focused).isEmpty()) {
            EXPECT_EQ(after, before) << "typing reached a field";
            EXPECT_FALSE(qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus));
        } else {
            EXPECT_TRUE(focus->accessibleName() == c.focused || focus->inherits(c.focused))
                << focus->metaObject()->className() << " " << focus->accessibleName().toStdString();
            int changed = 0;
            for (qsizetype i = 0; i < after.size(); ++i) changed += after[i] != before.value(i);
            EXPECT_EQ(changed, 1) << after.join(" | ").toStdString();
            EXPECT_TRUE(after.join("\n").contains("zq"));
        }
        if (c.returnCloses) {
            // Once Return has reached the window its key press has been handled.
            ASSERT_TRUE(settings.press(XK_Return));
            if (*c.returnCloses) EXPECT_TRUE(waitUntil([&] { return settings.navigation.pages().isEmpty(); }));
            else EXPECT_FALSE(settings.navigation.pages().isEmpty());
        }
        settings.navigation.dismissAll();
        ASSERT_TRUE(waitUntil([&] { return settings.navigation.pages().isEmpty(); }));
    }
}
