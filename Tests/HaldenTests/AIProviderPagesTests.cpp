/*
 * Drives the page models for connecting and editing an AI provider against a local fake HTTP
 * server, then checks their state, status texts and saved values as well as the requests that
 * arrived. Vendor hosts are redirected through shared user defaults, while other entries carry the
 * server's address themselves. The models work asynchronously behind a pause, so a server script
 * has to be in place before a check or fetch fires, and results are read only after waiting for a
 * condition. The edit tests use a fixture whose callbacks write to a real configuration and record
 * the key saves.
 */
#include "Halden/Settings/AI/ConnectProviderModel.h"
#include "Halden/Settings/AI/EditProviderModel.h"
#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/Services/KeychainManager.h"

#include "Support/AITestSupport.h"
#include "Support/FakeAIServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/TestFolders.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <QTcpServer>

namespace {

// Runs during static initialisation, so the user defaults are isolated before a test writes host
// keys into them. The comma expression merely gives the call a variable to initialise.
const bool isolated = (isolateUserDefaults(), true);

using Check = ConnectProviderModel::KeyCheck;

// Ids go into the JSON unescaped, so they must not contain quotes or backslashes. {"a", "b"}
// becomes {"data":[{"id":"a"},{"id":"b"}]}, and an empty list becomes {"data":[]}, which also
// serves as a plain successful reply for the key endpoint.
FakeAIServer::Script modelList(const QStringList& ids) {
    QString body = QStringLiteral("{\"data\":[");
    for (qsizetype i = 0; i < ids.size(); ++i) body += (i ? QStringLiteral(",") : QString()) + QStringLiteral("{\"id\":\"%1\"}").arg(ids[i]);
    FakeAIServer::Script s;
    s.pieces = {(body + QStringLiteral("]}")).toStdString()};
    return s;
}

// Points the vendor hosts at a fake server for one test.
struct Hosts {
    // Declare it after the server and before the model or endpoint that should use it: endpoints
    // read afterwards resolve to the fake server, and the keys are removed again while the server
    // still exists.
    explicit Hosts(const FakeAIServer& server) {
        for (const QString& key : {AIEndpoints::openAIHostKey, AIEndpoints::openRouterHostKey, AIEndpoints::ollamaHostKey})
            UserDefaults::shared().setValue(key, server.baseURL());
    }
    // Runs even when an ASSERT leaves the test early. It removes the keys instead of restoring
    // earlier values, so two instances must not overlap.
    ~Hosts() {
        for (const QString& key : {AIEndpoints::openAIHostKey, AIEndpoints::openRouterHostKey, AIEndpoints::ollamaHostKey})
            UserDefaults::shared().remove(key);
    }
};

// Returns at the first verdict, so it relies on the setters dropping the previous one at once. The
// OpenRouter test goes from failed to verified and would otherwise read the old failure.
bool settles(ConnectProviderModel& m) {
    return waitUntil([&] { return m.check().kind == Check::Case::verified || m.check().kind == Check::Case::failed; });
}

} // namespace

TEST(ConnectProviderPage, PastedKeyIsCheckedOnceAfterThePause) {
    FakeAIServer server;
    Hosts hosts(server);
    const auto curated = AIProviderKind(AIProviderKind::openAI).curatedModels();
    // An unknown id comes first and the curated models follow in reverse, so a choice of
    // curated[0] cannot come from the order of the reply.
    server.on("GET", "/v1/models", modelList({"zz-other", curated[1].id, curated[0].id}));

    ConnectProviderModel m(AIProviderKind::openAI, "sk-proj-pasted");
    QElapsedTimer clock;
    // Started before the model, so the elapsed time covers the whole pause and can be compared
    // with checkDelayMs as a lower bound.
    clock.start();
    m.start();
    EXPECT_EQ(m.check().kind, Check::Case::checking);
    EXPECT_EQ(m.statusText(), QString::fromUtf8("Checking connection…"));
    ASSERT_TRUE(settles(m));
    EXPECT_GE(clock.elapsed(), ConnectProviderModel::checkDelayMs);
    // The count covers the whole reply, including the id that is not curated.
    EXPECT_EQ(m.statusText(), QString::fromUtf8("Key works · 3 models available"));
    EXPECT_EQ(m.model(), curated[0].id);
    EXPECT_TRUE(m.showsRecommendedNote());
    EXPECT_EQ(m.modelChoice(), ConnectProviderModel::ModelChoice::segmented);
    EXPECT_TRUE(m.segmentLabels()[0].startsWith(QString::fromUtf8("Fast · ")));
    EXPECT_TRUE(m.segmentLabels()[1].startsWith(QString::fromUtf8("Quality · ")));
    ASSERT_TRUE(m.canConnect());
    const auto requests = server.requests("/v1/models");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-proj-pasted");

    // Whitespace around a pasted key must not reach the saved one: connection() returns the
    // stripped text.
    m.setAPIKey("  sk-proj-pasted \n");
    ASSERT_TRUE(settles(m));
    const auto [entry, key] = m.connection();
    EXPECT_EQ(key, "sk-proj-pasted");
    EXPECT_EQ(entry.name, "OpenAI");
    EXPECT_EQ(entry.defaultModel, curated[0].id);
    EXPECT_EQ(entry.models.size(), 3);
    EXPECT_TRUE(entry.isActive);
    EXPECT_EQ(entry.id.size(), 36);
}

TEST(ConnectProviderPage, TypingMakesOneRequestAfterTheLastKeystroke) {
    FakeAIServer server;
    Hosts hosts(server);
    server.on("GET", "/v1/models", modelList({"m"}));
    ConnectProviderModel m(AIProviderKind::groq, QString());
    // Hosts has no override for this kind, so the address is set on the model directly, before
    // start().
    m.setEndpointURL(server.baseURL() + "/v1");
    m.start();
    EXPECT_EQ(m.check().kind, Check::Case::idle);
    EXPECT_EQ(m.statusText(), "Create a key on console.groq.com, then paste it here.");
    QString key;
    // Each keystroke has to restart the pause. The five keys arrive 100 ms apart, and a check that
    // did not wait for the last one would send a partial key such as "gsk".
    for (const char* piece : {"g", "s", "k", "_", "1"}) {
        key += QLatin1String(piece);
        m.setAPIKey(key);
        QTest::qWait(100);
    }
    ASSERT_TRUE(settles(m));
    // Gives a surplus request time to arrive before the requests are counted.
    QTest::qWait(100);
    ASSERT_EQ(server.requests("/v1/models").size(), 1);
    EXPECT_EQ(server.requests("/v1/models")[0].header("Authorization"), "Bearer gsk_1");

    // Clearing the key returns to the hint at once and empties the list, without a request.
    m.setAPIKey(QString());
    EXPECT_EQ(m.check().kind, Check::Case::idle);
    EXPECT_TRUE(m.models().isEmpty());
    EXPECT_EQ(m.model(), "m"); // the chosen model stays
    // A check left over from the cleared key would show up here as a second request.
    QTest::qWait(600);
    EXPECT_EQ(server.requests("/v1/models").size(), 1);
}

TEST(ConnectProviderPage, FailuresShowInTheStatusLine) {
    struct Case {
        const char* label;
        AIProviderKind kind;
        FakeAIServer::Script answer;
        QString message;
    };
    // Both 401 and 403 mean a bad key. An empty list fails although the request itself succeeded,
    // and for Ollama a server error gives its own advice instead of a general message.
    const QList<Case> cases{
        {"unauthorized", AIProviderKind::openAI, FakeAIServer::Script::statusOnly(401), "Invalid API key."},
        {"forbidden", AIProviderKind::openAI, FakeAIServer::Script::statusOnly(403), "Invalid API key."},
        {"empty list", AIProviderKind::openAI, modelList({}), "No models were returned by this provider."},
        {"ollama down", AIProviderKind::ollama, FakeAIServer::Script::statusOnly(500), "Ollama isn't running. Start it, then try again."},
    };
    for (const Case& c : cases) {
        // A new server for each case keeps scripts and recorded requests apart, and the new Hosts
        // then points the overrides at its address.
        FakeAIServer server;
        Hosts hosts(server);
        server.on("GET", "/v1/models", c.answer);
        ConnectProviderModel m(c.kind, "sk-key");
        m.start();
        if (c.kind == AIProviderKind::ollama) {
            EXPECT_EQ(m.statusText(), QString::fromUtf8("Looking for Ollama…")) << c.label;
        }
        ASSERT_TRUE(settles(m)) << c.label;
        EXPECT_EQ(m.check(), (Check{Check::Case::failed, c.message})) << c.label;
        EXPECT_FALSE(m.canConnect()) << c.label;
    }
}

TEST(ConnectProviderPage, OpenRouterVerifiesTheKeyFirst) {
    FakeAIServer server;
    Hosts hosts(server);
    server.on("GET", "/api/v1/key", FakeAIServer::Script::statusOnly(401));
    // The model list would answer even for the bad key, so only the key request can fail this
    // check, and the list must not be requested after that.
    server.on("GET", "/api/v1/models", modelList({"a/b"}));
    ConnectProviderModel m(AIProviderKind::openRouter, "sk-or-bad");
    m.start();
    ASSERT_TRUE(settles(m));
    EXPECT_EQ(m.check().message, "Invalid API key.");
    EXPECT_TRUE(server.requests("/api/v1/models").isEmpty());

    // Any successful reply accepts the key, whatever its body holds. The single list request
    // counted below therefore belongs to the second check.
    server.on("GET", "/api/v1/key", modelList({}));
    m.setAPIKey("sk-or-good");
    ASSERT_TRUE(settles(m));
    EXPECT_EQ(m.check().kind, Check::Case::verified);
    EXPECT_EQ(server.requests("/api/v1/models").size(), 1);
}

TEST(ConnectProviderPage, CustomConnectsOnlyOnceItsServerAnswered) {
    // An address where nothing listens: a loopback port taken and given back.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe releases it, so connections to
    // that address are refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/v1").arg(probe.serverPort());
    probe.close();
    FakeAIServer listing, noList;
    listing.on("GET", "/v1/models", modelList({"local-model"}));
    // A 404 still proves that a server is there. Such a provider can be connected with a model
    // name typed by hand.
    noList.on("GET", "/v1/models", FakeAIServer::Script::statusOnly(404));

    ConnectProviderModel m(AIProviderKind::custom, QString());
    EXPECT_EQ(m.title(), "Add Custom Provider");
    EXPECT_EQ(m.keyFieldLabel(), "API Key (Optional)");
    m.start();
    // Name and model are filled in first, so in the loop below only the outcome of the check
    // decides canConnect().
    m.setName(" LM Studio ");
    m.setModel(" local-model ");
    struct Case {
        QString endpoint;
        bool canConnect;
    };
    // The refused address comes again at the end to show that a success is not carried over from
    // the previous address.
    for (const Case& c : {Case{refused, false}, Case{listing.baseURL() + "/v1", true}, Case{noList.baseURL() + "/v1", true},
                          Case{refused, false}}) {
        m.setEndpointURL(c.endpoint);
        EXPECT_FALSE(m.canConnect()) << "not before the check ends: " << c.endpoint.toStdString();
        ASSERT_TRUE(settles(m)) << c.endpoint.toStdString();
        EXPECT_EQ(m.canConnect(), c.canConnect) << c.endpoint.toStdString();
    }
    m.setEndpointURL(listing.baseURL() + "/v1");
    ASSERT_TRUE(settles(m));
    EXPECT_EQ(m.modelChoice(), ConnectProviderModel::ModelChoice::picker);
    // A verified server is not enough, since a model is required too. The padded name set next
    // counts as one.
    m.setModel(QString());
    EXPECT_FALSE(m.canConnect());
    m.setModel(" local-model ");
    EXPECT_TRUE(m.canConnect());
    // A key of blanks only counts as no key, and the provider still connects because its key is
    // optional.
    m.setAPIKey("   ");
    ASSERT_TRUE(settles(m));
    const auto [entry, key] = m.connection();
    EXPECT_EQ(entry.name, "LM Studio");
    EXPECT_EQ(entry.models, QStringList{"local-model"});
    EXPECT_TRUE(key.isEmpty());
}

namespace {

// An edit page over one entry held by the test, with its key saves recorded.
struct EditFixture {
    // The entry is stored before the model is built, because the first callback reads it back and
    // the second assigns to providers[0], which must exist. The callbacks capture this, so the
    // fixture has to stay where it was created.
    explicit EditFixture(AIProviderEntry e) {
        config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.providers = {e}; });
        id = e.id;
        model = std::make_unique<EditProviderModel>(config, account, EditProviderModel::Binding{
            [this] { return config.config().aiProcessing.providers.value(0); },
            [this](const AIProviderEntry& changed) { config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.providers[0] = changed; }); },
            [this] { return savedKey; },
            [this](const QString& key) { saves.append(key); savedKey = key; },
        });
    }
    // Declaration order matters: each member uses ones above it, and the model, declared last, is
    // destroyed before everything its callbacks touch.
    TemporaryAppFolder folder;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    KeychainManager keychain{store};
    ConfigManager config{folder.path()};
    ChatGPTSession session{&keychain};
    ChatGPTAccount account{session, config};
    QString id;
    // Tests may set this directly to stand for a key that is already stored, which leaves saves
    // untouched.
    QString savedKey;
    QStringList saves;
    std::unique_ptr<EditProviderModel> model;
};

} // namespace

TEST(EditProviderPage, TestConnectionTexts) {
    FakeAIServer server;
    Hosts hosts(server);
    // No list is scripted at OpenRouter's models path: its test asks only whether the key is
    // accepted, so the text has no model count.
    server.on("GET", "/api/v1/key", modelList({}));
    server.on("GET", "/v1/models", modelList({"only-one"}));

    EditFixture router({"r", "OpenRouter", AIEndpoints::openRouterAPIBase(), {"a/b"}, "a/b", true});
    router.savedKey = "sk-or-1";
    router.model->startTest();
    ASSERT_TRUE(waitUntil([&] { return router.model->testResult().has_value(); }));
    EXPECT_EQ(*router.model->testResult(), (EditProviderModel::TestResult{true, "Connected, API key accepted"}));

    EditFixture custom({"c", "Mine", server.baseURL() + "/v1", {"x"}, "x", true});
    custom.savedKey = "k";
    custom.model->startTest();
    ASSERT_TRUE(waitUntil([&] { return custom.model->testResult().has_value(); }));
    EXPECT_EQ(custom.model->testResult()->message, "Connected, 1 model available");
    EXPECT_EQ(custom.config.config().aiProcessing.providers[0].models, QStringList{"x"}); // a test only counts
}

TEST(EditProviderPage, EditingTheKeyDropsARunningTestAndSavesTheStrippedKey) {
    FakeAIServer server;
    FakeAIServer::Script slow = modelList({"x"});
    // The delay keeps the first test in flight while the key changes. The 700 ms wait further down
    // outlasts it, so a late reply would have had time to set a result.
    slow.stallMs = 400;
    server.on("GET", "/v1/models", slow);
    EditFixture f({"c", "Mine", server.baseURL() + "/v1", {"x"}, "x", true});
    f.model->start();
    f.model->saveDraftKey("key-one");
    f.model->startTest();
    EXPECT_TRUE(f.model->isTesting());
    f.model->saveDraftKey("key-two ");
    EXPECT_FALSE(f.model->isTesting());
    QTest::qWait(700);
    EXPECT_FALSE(f.model->testResult().has_value());
    EXPECT_EQ(f.saves, (QStringList{"key-one", "key-two"}));
    EXPECT_EQ(f.model->keyText(), "key-two "); // the field keeps what was typed

    // Clearing the key asks for the stored key to be removed.
    f.model->saveDraftKey("");
    EXPECT_EQ(f.saves.last(), "");
    EXPECT_FALSE(f.model->hasKey());
}

TEST(EditProviderPage, OpenRouterLoadsItsModelsWhenShown) {
    FakeAIServer server;
    Hosts hosts(server);
    const QString curated = AIProviderKind(AIProviderKind::openRouter).curatedModels().first().id;
    server.on("GET", "/api/v1/models", modelList({"z/last", curated}));
    // The entry's model is missing from the reply, so the default has to move. It goes to the
    // curated model even though "z/last" is listed first.
    EditFixture f({"r", "OpenRouter", AIEndpoints::openRouterAPIBase(), {"old/model"}, "old/model", true});
    f.savedKey = "sk-or-1";
    ASSERT_TRUE(f.model->autoFetchModels());
    f.model->start();
    QTest::qWait(200);
    EXPECT_TRUE(server.requests("/api/v1/models").isEmpty()); // still waiting out the pause
    ASSERT_TRUE(waitUntil([&] { return f.config.config().aiProcessing.providers[0].models.size() == 2; }));
    EXPECT_EQ(f.config.config().aiProcessing.providers[0].defaultModel, curated);

    // A failed fetch keeps the entry and says why.
    server.on("GET", "/api/v1/models", FakeAIServer::Script::statusOnly(429));
    f.model->fetchModels();
    ASSERT_TRUE(waitUntil([&] { return f.model->fetchError().has_value(); }));
    EXPECT_EQ(*f.model->fetchError(), "Could not fetch models: Rate limited. Please try again later.");
    EXPECT_EQ(f.config.config().aiProcessing.providers[0].models.size(), 2);
}

TEST(EditProviderPage, UseThisModelEnablesAndSelects) {
    EditFixture f({"g", "Groq", AIProviderKind(AIProviderKind::groq).endpointURL(), {"m"}, "m", false});
    EXPECT_FALSE(f.model->isActiveModel());
    // One call does both: it switches the inactive entry on and makes it the default provider.
    f.model->useThisModel();
    EXPECT_TRUE(f.config.config().aiProcessing.providers[0].isActive);
    EXPECT_EQ(f.config.config().aiProcessing.defaultProviderId, QString("g"));
    EXPECT_TRUE(f.model->isActiveModel());
    // An OpenRouter entry moved to another address is treated as a custom provider.
    EditFixture moved({"r", "OR", "http://127.0.0.1:9/api/v1", {}, "", true});
    // The kind follows from the endpoint and not from the id or name. The path here looks like
    // OpenRouter's, but the host differs, so models are not loaded automatically either.
    EXPECT_EQ(moved.model->kind(), AIProviderKind::custom);
    EXPECT_FALSE(moved.model->autoFetchModels());
    EXPECT_EQ(moved.model->subtitle(), "Any OpenAI-compatible endpoint.");
}
