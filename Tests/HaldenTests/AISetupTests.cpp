#include "Halden/Settings/AI/AIProviderConnection.h"
#include "Halden/Settings/AI/AISetupModel.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTCredentials.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Services/KeychainManager.h"

#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/TestFolders.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>

namespace {

const bool isolated = (isolateUserDefaults(), true);

AIProviderEntry entry(const QString& id, AIProviderKind kind, bool active = true, const QString& model = "m1") {
    return {id, kind.name(), kind.endpointURL(), {model}, model, active};
}

// The set-up view's logic with in-memory settings and keyring; OpenRouter's browser step is scripted.
struct SetupFixture {
    explicit SetupFixture(QList<AIProviderEntry> providers = {}, std::optional<QString> defaultId = std::nullopt) {
        config.updateConfig([&](HaldenConfig& c) {
            c.aiProcessing.providers = providers;
            c.aiProcessing.defaultProviderId = defaultId;
        });
    }
    // Key loads and writes still running must finish before the keyring they read goes away.
    ~SetupFixture() {
        QThreadPool::globalInstance()->waitForDone();
        AIProviderKeyWrites::queue().waitForDone();
    }
    QString stored(const QString& account) const { return store->items.value({KeychainManager::serviceName, account}); }
    bool has(const QString& account) const { return store->items.contains({KeychainManager::serviceName, account}); }
    // A signed-in ChatGPT account's record in the keyring: a session made after this is signed in.
    void storeSignedInAccount() {
        ChatGPTCredentials c = ChatGPTCredentials::fresh();
        c.clientId = "client";
        c.accessToken = "a";
        c.refreshToken = "r";
        c.email = "ada@example.com";
        c.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        store->items.insert({KeychainManager::serviceName, ChatGPTSession::keychainAccount}, QString::fromUtf8(Json::compact(c.toJson())));
    }
    void drainWrites() {
        AIProviderKeyWrites::queue().waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    TemporaryAppFolder folder;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    KeychainManager keychain{store};
    ConfigManager config{folder.path()};
    ChatGPTSession session{&keychain};
    ChatGPTAccount account{session, config};
    std::function<AIRequest(OpenRouterAuth::Done)> authorize = [this](OpenRouterAuth::Done done) {
        ++authorizations;
        pendingAuth = std::move(done);
        return makeAIRequest();
    };
    int authorizations = 0;
    OpenRouterAuth::Done pendingAuth;
    OpenRouterSignIn openRouter{config, keychain, [this](OpenRouterAuth::Done d) { return authorize(std::move(d)); }};
    AISetupModel model{config, keychain, account, openRouter};
};

QStringList tileTitles(const AISetupModel& m) {
    QStringList out;
    for (const GridTile& t : m.gridTiles()) out.append(m.tileTitle(t));
    return out;
}

} // namespace

// A client id for Sign in with ChatGPT while it lives (none is set by default).
struct ChatGPTClientId {
    ChatGPTClientId() { UserDefaults::shared().setValue(AIEndpoints::chatGPTClientIdKey, QStringLiteral("example_client")); }
    ~ChatGPTClientId() { UserDefaults::shared().remove(AIEndpoints::chatGPTClientIdKey); }
};

TEST(AISetupGrid, OrderCollapsedExpandedAndExtraEntries) {
    const ChatGPTClientId clientId;
    SetupFixture empty;
    EXPECT_EQ(tileTitles(empty.model), (QStringList{"ChatGPT", "OpenRouter", "Claude", "Gemini", "Groq", "OpenAI", "Ollama", "Custom"}));
    EXPECT_EQ(empty.model.gridTiles()[1].id(), "connect.openRouter");
    empty.model.setShowsMoreProviders(true);
    EXPECT_EQ(tileTitles(empty.model), (QStringList{"ChatGPT", "OpenRouter", "Claude", "Gemini", "Groq", "OpenAI", "Mistral", "xAI",
                                                    "DeepSeek", "Cerebras", "Ollama", "Custom"}));

    // A configured uncommon kind keeps its place; a second entry of a kind and a custom entry follow Ollama.
    AIProviderEntry second = entry("groq-2", AIProviderKind::groq);
    second.name = "Groq Two";
    AIProviderEntry own{"own", "LM Studio", "http://127.0.0.1:1234/v1", {"x"}, "x", true};
    AIProviderEntry unnamed = entry("g1", AIProviderKind::groq);
    unnamed.name.clear();
    SetupFixture f({unnamed, entry("mis", AIProviderKind::mistral), second, own});
    EXPECT_EQ(tileTitles(f.model), (QStringList{"ChatGPT", "OpenRouter", "Claude", "Gemini", "Untitled Provider", "OpenAI", "Mistral",
                                                "Ollama", "Groq Two", "LM Studio", "Custom"}));
    EXPECT_EQ(f.model.gridTiles()[4].id(), "g1");
    EXPECT_EQ(f.model.gridTiles().last().id(), "connect.custom");
}

// Without a client id no provider knows, so the ChatGPT sign-in is not offered: its tile is left out, the note says
// why and points to the API key; entering an id in the field offers it at once. A configured entry keeps its tile.
TEST(AISetupGrid, SignInWithChatGPTOnlyWithAClientId) {
    SetupFixture f;
    ASSERT_FALSE(AISetupModel::offersChatGPTSignIn());
    EXPECT_EQ(tileTitles(f.model), (QStringList{"OpenRouter", "Claude", "Gemini", "Groq", "OpenAI", "Ollama", "Custom"}));
    EXPECT_TRUE(f.model.chatGPTSignInNote().contains("client ID")) << f.model.chatGPTSignInNote().toStdString();
    EXPECT_TRUE(f.model.chatGPTSignInNote().contains("connect OpenAI with an API key"));
    f.model.selectTile(GridTile{AIProviderKind::chatGPT, std::nullopt});
    EXPECT_FALSE(f.account.isSigningIn()) << "no sign-in starts without an id";

    QSignalSpy changed(&f.model, &AISetupModel::changed);
    f.model.setChatGPTClientId("  app_123 ");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(AIEndpoints::chatGPTRegistrationClientId(), "app_123");
    EXPECT_EQ(tileTitles(f.model).first(), "ChatGPT");
    EXPECT_TRUE(f.model.chatGPTSignInNote().isEmpty());
    f.model.setChatGPTClientId("   ");
    EXPECT_FALSE(AISetupModel::offersChatGPTSignIn());
    EXPECT_FALSE(UserDefaults::shared().contains(AIEndpoints::chatGPTClientIdKey)) << "an empty field stores nothing";

    SetupFixture configured({entry(ChatGPTAccount::providerId, AIProviderKind::chatGPT)});
    EXPECT_EQ(tileTitles(configured.model).first(), "ChatGPT");
}

TEST(AISetupGrid, TileStatusTable) {
    AIProviderEntry off = entry("off", AIProviderKind::claude, false);
    AIProviderEntry noModel = entry("nm", AIProviderKind::gemini);
    noModel.defaultModel.clear();
    AIProviderEntry chat = entry(ChatGPTAccount::providerId, AIProviderKind::chatGPT);
    SetupFixture f({off, noModel, chat, entry("gq", AIProviderKind::groq, true, "llama-x")}, QString("chatgpt"));
    const auto tile = [&](const QString& id) {
        for (const GridTile& t : f.model.gridTiles())
            if (t.id() == id) return t;
        return GridTile{};
    };
    using C = TileStatus::Case;
    EXPECT_EQ(f.model.tileStatus(tile("off")), (TileStatus{C::detail, "Off"}));
    EXPECT_TRUE(f.model.tileIsConnected(tile("off")));
    EXPECT_EQ(f.model.tileStatus(tile("nm")), (TileStatus{C::detail, "No Model"}));
    EXPECT_EQ(f.model.tileStatus(tile("gq")), (TileStatus{C::detail, "llama-x"}));
    // ChatGPT configured while no account is signed in: signed out (once the keyring has said so), never "ACTIVE"
    // even as the default.
    ASSERT_TRUE(waitUntil([&] { return f.account.keyringState() == KeyringRead::State::answered; }));
    EXPECT_EQ(f.model.tileStatus(tile("chatgpt")), (TileStatus{C::detail, "Signed Out"}));
    EXPECT_FALSE(f.model.tileIsConnected(tile("chatgpt")));
    EXPECT_FALSE(f.model.tileIsActiveModel(tile("chatgpt")));
    EXPECT_EQ(f.model.tileStatus(tile("connect.ollama")), (TileStatus{C::method, {}}));
    EXPECT_TRUE(f.model.tileOffersPasteKey(tile("connect.openRouter")));
    EXPECT_EQ(AISetupModel::methodLabel(AIProviderKind::custom), "Any Endpoint");

    // A tile press clears the error; an entry's tile opens its edit page, a keyed kind's tile the connect page.
    f.model.setConnectError(QString("old"));
    f.model.selectTile(tile("gq"));
    EXPECT_FALSE(f.model.connectError());
    EXPECT_EQ(f.model.editingProviderId(), QString("gq"));
    f.model.selectTile(tile("connect.ollama"));
    ASSERT_TRUE(f.model.connecting());
    const QUuid first = f.model.connecting()->id;
    EXPECT_EQ(f.model.connecting()->kind, AIProviderKind::ollama);
    EXPECT_TRUE(f.model.connecting()->key.isEmpty());
    f.model.selectTile(tile("connect.ollama"));
    EXPECT_NE(f.model.connecting()->id, first);
}

TEST(AISetupPaste, DetectionOpensASingleMatchOnlyOnPaste) {
    SetupFixture f;
    // Typing one character at a time never opens a page.
    QString typed;
    for (QChar c : QStringLiteral("sk-or-v1-abc")) {
        typed += c;
        f.model.setPastedKey(typed);
        EXPECT_FALSE(f.model.connecting()) << typed.toStdString();
        if (typed == "sk-") {
            EXPECT_EQ(f.model.pasteMessage(), "This key could be for OpenAI or DeepSeek. Which one?");
        }
    }
    EXPECT_EQ(f.model.pasteMessage(), "This looks like a OpenRouter key.");
    f.model.detectPastedKey(true); // Return
    ASSERT_TRUE(f.model.connecting());
    EXPECT_EQ(f.model.connecting()->kind, AIProviderKind::openRouter);
    EXPECT_TRUE(f.model.pastedKey().isEmpty());
    EXPECT_TRUE(f.model.pasteMessage().isEmpty());

    // A paste with spaces and a line break opens at once with the trimmed key.
    f.model.setConnecting(std::nullopt);
    f.model.setPastedKey("  sk-ant-key123\n");
    ASSERT_TRUE(f.model.connecting());
    EXPECT_EQ(f.model.connecting()->kind, AIProviderKind::claude);
    EXPECT_EQ(f.model.connecting()->key, "sk-ant-key123");

    // Two candidates: no page, not even on Return; each button opens its kind.
    f.model.setConnecting(std::nullopt);
    f.model.setPastedKey("sk-shared-key");
    f.model.detectPastedKey(true);
    EXPECT_FALSE(f.model.connecting());
    EXPECT_EQ(f.model.pasteMatches(), (QList<AIProviderKind>{AIProviderKind::openAI, AIProviderKind::deepSeek}));
    f.model.openPasteSheet(AIProviderKind::deepSeek);
    EXPECT_EQ(f.model.connecting()->key, "sk-shared-key");

    f.model.setPastedKey("   ");
    EXPECT_EQ(f.model.pasteMessage(), "Quorlin doesn't recognize this key. Choose its provider below.");
    f.model.setPastedKey("");
    EXPECT_TRUE(f.model.pasteMessage().isEmpty());
    // "Paste" opens the single match even when the field held the same text.
    f.model.setConnecting(std::nullopt);
    f.model.setPastedKey("g");
    f.model.setPastedKey("gs");
    f.model.pasteFromClipboard("gsk_abc");
    EXPECT_EQ(f.model.connecting()->kind, AIProviderKind::groq);
}

TEST(AISetupActiveModel, CasesLabelsAndDefaultMoves) {
    SetupFixture none;
    EXPECT_EQ(none.model.activeModelTitle(), "No Model Connected");

    // No default id and two active entries: the first active one is the default, the stored id stays absent.
    SetupFixture f({entry("a", AIProviderKind::groq, false), entry("b", AIProviderKind::openAI, true, "gpt-x"), entry("c", AIProviderKind::groq)});
    EXPECT_EQ(f.model.activeModelTitle(), "Active Model");
    EXPECT_EQ(f.model.activeModelLabel(), QString::fromUtf8("OpenAI · gpt-x"));
    EXPECT_FALSE(f.config.config().aiProcessing.defaultProviderId);
    QStringList groupIds;
    for (const ModelGroup& g : f.model.modelGroups()) groupIds.append(g.id);
    EXPECT_EQ(groupIds, (QStringList{"b", "c"})); // switched-off entries are never offered
    EXPECT_EQ(f.model.modelGroups()[0].models.first(), "gpt-x");

    // The default names a switched-off entry while another is active.
    f.config.updateConfig([](HaldenConfig& c) { c.aiProcessing.defaultProviderId = "a"; });
    EXPECT_EQ(f.model.activeModelTitle(), "No Active Model");
    EXPECT_EQ(f.model.activeModelLabel(), "Choose Model");
    f.model.selectDefault("c", "llama-z");
    EXPECT_EQ(f.config.config().aiProcessing.defaultProviderId, QString("c"));
    EXPECT_EQ(f.config.config().aiProcessing.providers[2].defaultModel, "llama-z");
    QSignalSpy writes(&f.config, &ConfigManager::configChanged);
    f.model.selectDefault("gone", "x");
    EXPECT_EQ(writes.count(), 0);

    // An entry without models offers its kind's curated models.
    AIProviderEntry bare = entry("bare", AIProviderKind::openAI);
    bare.models.clear();
    bare.defaultModel.clear();
    SetupFixture g({bare});
    EXPECT_EQ(g.model.modelGroups()[0].models.first(), AIProviderKind(AIProviderKind::openAI).curatedModels().first().id);

    // Removing the default entry moves the default to the first remaining active entry (two writes); a
    // non-default entry is one write.
    f.model.removeProvider("b");
    EXPECT_EQ(writes.count(), 1);
    f.model.removeProvider("c");
    EXPECT_FALSE(f.config.config().aiProcessing.defaultProviderId.has_value());
    EXPECT_EQ(f.model.activeModelTitle(), "No Model Connected");
}

TEST(AISetupKeys, ConnectStoresTheKeyBeforeTheEntry) {
    SetupFixture f({entry("old", AIProviderKind::groq)});
    const AIProviderEntry claude = entry("NEW-ID", AIProviderKind::claude);
    f.model.connect(claude, "sk-ant-1");
    ASSERT_TRUE(waitUntil([&] { return f.config.config().aiProcessing.providers.size() == 2; }));
    EXPECT_EQ(f.stored("NEW-ID"), "sk-ant-1");
    EXPECT_EQ(f.config.config().aiProcessing.defaultProviderId, QString("old"));
    // The reload that the new id starts finds the key already stored.
    EXPECT_TRUE(waitUntil([&] { return f.model.apiKey("NEW-ID") == "sk-ant-1"; }));

    // A keyring that refuses the key: the error names the keyring and nothing is added.
    f.store->unavailable = true;
    f.model.connect(entry("NOPE", AIProviderKind::openAI), "sk-x");
    ASSERT_TRUE(waitUntil([&] { return f.model.connectError().has_value(); }));
    EXPECT_EQ(*f.model.connectError(), "Couldn't save the OpenAI key to the keyring.");
    EXPECT_EQ(f.config.config().aiProcessing.providers.size(), 2);

    // Without a key the entry is added at once, with no keyring write.
    const int writesBefore = f.store->writes;
    f.model.connect(entry("LOCAL", AIProviderKind::ollama), QString());
    EXPECT_EQ(f.config.config().aiProcessing.providers.size(), 3);
    EXPECT_EQ(f.store->writes, writesBefore);
}

TEST(AISetupKeys, EditedKeysWinOverTheKeyringAndFailuresAreReported) {
    SetupFixture f({entry("a", AIProviderKind::groq), entry("b", AIProviderKind::openAI)});
    f.store->items.insert({KeychainManager::serviceName, "a"}, "stored-a");
    f.store->items.insert({KeychainManager::serviceName, "b"}, "stored-b");
    f.model.loadAPIKeys();
    ASSERT_TRUE(waitUntil([&] { return f.model.apiKeys().size() == 2; }));

    // Clearing a key deletes the item; later loads keep the cleared text for that id.
    f.model.saveAPIKey(QString(), "a");
    f.model.setAPIKeyText("b", "typed-not-saved");
    f.drainWrites();
    EXPECT_FALSE(f.has("a"));
    f.model.loadAPIKeys();
    ASSERT_TRUE(waitUntil([&] { return f.model.apiKey("b") == "stored-b"; }));
    EXPECT_TRUE(f.model.apiKeys().contains("a"));
    EXPECT_EQ(f.model.apiKey("a"), "");

    // A saved key that the keyring refuses is reported and not kept as saved.
    f.store->unavailable = true;
    f.model.saveAPIKey("new-b", "b");
    ASSERT_TRUE(waitUntil([&] { return f.model.connectError().has_value(); }));
    EXPECT_EQ(*f.model.connectError(), "Couldn't save the OpenAI key to the keyring.");
    EXPECT_FALSE(f.model.editedKeyIds().contains("b"));

    // Removing a provider deletes its key.
    f.store->unavailable = false;
    f.model.removeProvider("b");
    f.drainWrites();
    EXPECT_FALSE(f.has("b"));
    EXPECT_FALSE(f.model.apiKeys().contains("b"));
}

TEST(AISetupKeys, ConnectionAddKeepsTheCurrentProvider) {
    struct Case {
        const char* label;
        std::optional<QString> defaultId;
        QList<bool> active;
        QString expected;
    };
    const QList<Case> cases{
        {"no providers", std::nullopt, {}, "NEW"},
        {"first active kept", std::nullopt, {false, true}, "p1"},
        {"named default kept", QString("p0"), {true, true}, "p0"},
        {"disabled default replaced", QString("p0"), {false, true}, "NEW"},
    };
    for (const Case& c : cases) {
        QList<AIProviderEntry> providers;
        for (qsizetype i = 0; i < c.active.size(); ++i) providers.append(entry(QStringLiteral("p%1").arg(i), AIProviderKind::groq, c.active[i]));
        SetupFixture f(providers, c.defaultId);
        AIProviderConnection::add(f.config, entry("NEW", AIProviderKind::groq));
        EXPECT_EQ(f.config.config().aiProcessing.defaultProviderId, c.expected) << c.label;
        EXPECT_EQ(f.config.config().aiProcessing.providers.size(), c.active.size() + 1) << c.label;
    }
}

TEST(OpenRouterSignInFlow, OneAttemptAtATimeAndCancelledAttemptsStoreNothing) {
    FakeAIServer server;
    UserDefaults::shared().setValue(AIEndpoints::openRouterHostKey, server.baseURL());
    FakeAIServer::Script models;
    models.pieces = {R"({"data":[{"id":"vendor/zeta"},{"id":"vendor/alpha"}]})"};
    server.on("GET", "/api/v1/models", models);
    SetupFixture f;
    QStringList errors;
    const auto onError = [&](const QString& e) { errors.append(e); };

    f.openRouter.signIn(onError);
    f.openRouter.signIn(onError);
    EXPECT_EQ(f.authorizations, 1);
    EXPECT_TRUE(f.openRouter.isSigningIn());

    // Cancelled while the browser page is open, then the page completes: nothing stored, nothing reported.
    f.openRouter.cancelSignIn();
    EXPECT_FALSE(f.openRouter.isSigningIn());
    auto late = std::move(f.pendingAuth);
    f.openRouter.signIn(onError); // a new attempt before the first noticed
    late(QString("sk-or-late"));
    QTest::qWait(200);
    EXPECT_TRUE(f.config.config().aiProcessing.providers.isEmpty());
    EXPECT_TRUE(f.store->items.isEmpty());
    EXPECT_TRUE(f.openRouter.isSigningIn()); // the first attempt's end leaves the second alone

    f.pendingAuth(QString("sk-or-good"));
    ASSERT_TRUE(waitUntil([&] { return !f.openRouter.isSigningIn(); }));
    const auto providers = f.config.config().aiProcessing.providers;
    ASSERT_EQ(providers.size(), 1);
    EXPECT_EQ(providers[0].name, "OpenRouter");
    EXPECT_EQ(providers[0].models, (QStringList{"vendor/alpha", "vendor/zeta"}));
    EXPECT_EQ(f.stored(providers[0].id), "sk-or-good");
    EXPECT_EQ(f.config.config().aiProcessing.defaultProviderId, providers[0].id);
    EXPECT_TRUE(errors.isEmpty());
    UserDefaults::shared().remove(AIEndpoints::openRouterHostKey);
}

TEST(OpenRouterSignInFlow, FailuresReportOnceAndAListingFailureStillConnects) {
    FakeAIServer server;
    UserDefaults::shared().setValue(AIEndpoints::openRouterHostKey, server.baseURL());
    server.on("GET", "/api/v1/models", FakeAIServer::Script::statusOnly(500));
    SetupFixture f;
    QStringList errors;
    f.openRouter.signIn([&](const QString& e) { errors.append(e); });
    f.pendingAuth(std::unexpected(AIFailure(OpenRouterAuthError{"State mismatch."})));
    EXPECT_EQ(errors, QStringList{"OpenRouter sign-in failed: State mismatch."});
    EXPECT_FALSE(f.openRouter.isSigningIn());

    // The model listing fails: the entry holds the first curated OpenRouter model.
    f.openRouter.signIn([&](const QString& e) { errors.append(e); });
    f.pendingAuth(QString("sk-or-1"));
    ASSERT_TRUE(waitUntil([&] { return !f.openRouter.isSigningIn(); }));
    const QString curated = AIProviderKind(AIProviderKind::openRouter).curatedModels().first().id;
    ASSERT_EQ(f.config.config().aiProcessing.providers.size(), 1);
    EXPECT_EQ(f.config.config().aiProcessing.providers[0].models, QStringList{curated});

    // The keyring refuses the key: reported, nothing added.
    f.store->unavailable = true;
    f.openRouter.signIn([&](const QString& e) { errors.append(e); });
    f.pendingAuth(QString("sk-or-2"));
    ASSERT_TRUE(waitUntil([&] { return !f.openRouter.isSigningIn(); }));
    EXPECT_EQ(errors.last(), "OpenRouter sign-in failed: Couldn't save the key to the keyring.");
    EXPECT_EQ(f.config.config().aiProcessing.providers.size(), 1);
    UserDefaults::shared().remove(AIEndpoints::openRouterHostKey);
}

namespace {

// A keyring whose writes wait until the test lets them through.
class GatedSecretStore : public FakeSecretStore {
public:
    Result<void, PlatformError> write(const QString& service, const QString& account, const QString& secret) override {
        entered.set_value();
        gate.get_future().wait();
        std::lock_guard lock(mutex);
        return FakeSecretStore::write(service, account, secret);
    }
    Result<void, PlatformError> remove(const QString& service, const QString& account) override {
        std::lock_guard lock(mutex);
        return FakeSecretStore::remove(service, account);
    }
    std::promise<void> entered;
    std::promise<void> gate;
    std::mutex mutex;
};

} // namespace

TEST(OpenRouterSignInFlow, KeyStoredForAnAttemptThatStoppedBeingCurrentIsDeleted) {
    FakeAIServer server;
    UserDefaults::shared().setValue(AIEndpoints::openRouterHostKey, server.baseURL());
    FakeAIServer::Script models;
    models.pieces = {R"({"data":[{"id":"a/b"}]})"};
    server.on("GET", "/api/v1/models", models);
    TemporaryAppFolder folder;
    auto store = std::make_shared<GatedSecretStore>();
    KeychainManager keychain(store);
    ConfigManager config(folder.path());
    OpenRouterAuth::Done pending;
    OpenRouterSignIn signIn(config, keychain, [&](OpenRouterAuth::Done d) {
        pending = std::move(d);
        return makeAIRequest();
    });
    QStringList errors;
    signIn.signIn([&](const QString& e) { errors.append(e); });
    pending(QString("sk-or-x"));
    auto entered = store->entered.get_future();
    ASSERT_TRUE(waitUntil([&] { return entered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    signIn.cancelSignIn(); // while the key is being stored
    store->gate.set_value();
    ASSERT_TRUE(waitUntil([&] {
        AIProviderKeyWrites::queue().waitForDone(10);
        std::lock_guard lock(store->mutex);
        return store->writes == 1 && store->items.isEmpty();
    }));
    EXPECT_TRUE(config.config().aiProcessing.providers.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    UserDefaults::shared().remove(AIEndpoints::openRouterHostKey);
}

TEST(AISetupProbes, OllamaRunsWhenItListsModels) {
    struct Case {
        const char* label;
        FakeAIServer::Script answer;
        bool running;
    };
    FakeAIServer::Script empty;
    empty.pieces = {R"({"data":[]})"};
    FakeAIServer::Script notAList;
    notAList.pieces = {R"({"models":1})"};
    const QList<Case> cases{{"empty list", empty, true}, {"404", FakeAIServer::Script::statusOnly(404), false}, {"not a list", notAList, false}};
    for (const Case& c : cases) {
        FakeAIServer server;
        server.on("GET", "/v1/models", c.answer);
        UserDefaults::shared().setValue(AIEndpoints::ollamaHostKey, server.baseURL());
        const auto running = awaitResult<bool>([](auto done) { isOllamaRunning(done); });
        ASSERT_TRUE(running) << c.label;
        EXPECT_EQ(*running, c.running) << c.label;
        EXPECT_EQ(server.requests("/v1/models").size(), 1) << c.label;
        EXPECT_FALSE(server.requests("/v1/models")[0].hasHeader("Authorization")) << c.label;
    }
    UserDefaults::shared().remove(AIEndpoints::ollamaHostKey);
}

TEST(AISetupProbes, FastCheckRunsOncePerSignInAndModel) {
    SetupFixture f;
    QStringList probed;
    FastCheck::setCheck([&](const QString& model, std::function<void()> finished) {
        probed.append(model);
        finished();
    });
    // Signed out: nothing.
    EXPECT_FALSE(FastCheck::runIfUnknown("gpt-x", f.account));
    // A stored account record signs the session in.
    f.storeSignedInAccount();
    ChatGPTSession session(&f.keychain);
    ChatGPTAccount account(session, f.config);
    ASSERT_TRUE(waitUntil([&] { return account.email().has_value(); }));
    EXPECT_TRUE(FastCheck::runIfUnknown("gpt-fast-probe", account));
    EXPECT_FALSE(FastCheck::runIfUnknown("gpt-fast-probe", account)); // tried already, even though it learnt nothing
    EXPECT_FALSE(FastCheck::runIfUnknown("", account));
    ChatGPTAccount::setFastSupport(true, "gpt-known");
    EXPECT_FALSE(FastCheck::runIfUnknown("gpt-known", account));
    EXPECT_EQ(probed, QStringList{"gpt-fast-probe"});
    FastCheck::setCheck([](const QString&, std::function<void()> finished) { finished(); });
}

TEST(AISetupActiveModel, FastBadgeNeedsKnownSupportAndTheWish) {
    SetupFixture f;
    f.storeSignedInAccount();
    ChatGPTSession session(&f.keychain);
    ChatGPTAccount account(session, f.config);
    AISetupModel model(f.config, f.keychain, account, f.openRouter);
    FastCheck::setCheck([](const QString&, std::function<void()> finished) { finished(); });
    f.config.updateConfig([](HaldenConfig& h) {
        h.aiProcessing.providers = {{ChatGPTAccount::providerId, "ChatGPT", AIProviderKind(AIProviderKind::chatGPT).endpointURL(),
                                     {"gpt-badge-a", "gpt-badge-b"}, "gpt-badge-a", true}};
    });
    EXPECT_EQ(model.activeChatGPTModel(), QString("gpt-badge-a"));
    UserDefaults::shared().remove(ChatGPTAccount::fastModeKey); // absent: the wish counts as on
    EXPECT_FALSE(model.showsFastBadge());                          // support not recorded yet
    ChatGPTAccount::setFastSupport(true, "gpt-badge-a");
    ASSERT_TRUE(waitUntil([&] { return account.fastSupport().value("gpt-badge-a"); }));
    EXPECT_TRUE(model.showsFastBadge());
    UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, false);
    EXPECT_FALSE(model.showsFastBadge());
    UserDefaults::shared().remove(ChatGPTAccount::fastModeKey);
    ChatGPTAccount::setFastSupport(false, "gpt-badge-a"); // recorded as unsupported
    EXPECT_TRUE(waitUntil([&] { return !model.showsFastBadge(); }));
}
