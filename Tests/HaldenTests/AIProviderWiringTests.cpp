/*
 * Checks how provider entries in the configuration become working AI clients, through the
 * coordinator's default client, its resolver for actions and its factory by id, and covers palette
 * chat, built-in actions and the clipboard history fallback. Requests end at a local fake server
 * and keys come from a fake secret store, so a completion runs from config.json through to the
 * HTTP request. Platform services live in a shared registry: they are set before a coordinator is
 * built and reset after it has stopped. Configuration changes take effect in a reload pass, which
 * some tests call directly and others wait for.
 */
#include "AITextProcessing/AIRequestLog.h"
#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/BuiltInActions.h"
#include "ClipboardManager/ClipboardManagerModule.h"
#include "CommandPalette/CommandPaletteModule.h"
#include "Halden/Coordinator/AIWiring.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/ChatGPTCredentials.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformRegistry.h"

#include "Support/AITestSupport.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/FakeAIServer.h"
#include "Support/FakePanelWindowing.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeSecretStore.h"
#include "Support/HeadlessStart.h"
#include "Support/SecretWait.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Initialised before the tests run, so the host keys they set go to isolated user defaults. The
// fixture mentions it only to mark it as used.
const bool isolated = (isolateUserDefaults(), true);

using Result = std::expected<QString, AIFailure>;

// Builds the entry as raw JSON, so the tests also cover reading it from the file. The name is the
// id in upper case, and the default model is the only one listed.
QJsonObject providerJson(const QString& id, const QString& endpoint, bool active, const QString& model) {
    return {{"id", id}, {"name", id.toUpper()}, {"endpointURL", endpoint}, {"models", QJsonArray{model}},
            {"defaultModel", model}, {"isActive", active}};
}

// A chat completion reply with a single choice. The content is passed on unchanged, so tests can
// add markers or blanks that the client is expected to remove.
FakeAIServer::Script completion(const QString& content) {
    FakeAIServer::Script s;
    const QJsonObject reply{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", content}}}}}}};
    s.pieces = {QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString()};
    return s;
}

// An environment that opens, copies and records nothing outside the test.
ModuleCoordinator::Environment quietEnvironment() {
    ModuleCoordinator::Environment env;
    env.openURL = [](const QUrl&) { return true; };
    env.hasSchemeHandler = [](const QString&) { return false; };
    env.copyText = [](const QString&) {};
    env.recordEvent = [](const QString&) {};
    return env;
}

// A coordinator without feature modules over a config.json written as a file, with a fake keyring.
struct AIWiringFixture {
    // The order is fixed: the secret store is registered before the coordinator exists, and the
    // file is written before ConfigManager is created on its folder. The coordinator is built but
    // not started, so a test can still add keys and server scripts first.
    explicit AIWiringFixture(const QJsonObject& aiSection) {
        (void)isolated;
        PlatformRegistry::shared().set<SecretStore>(store);
        writeFileBytes(folder.file("config.json"), QJsonDocument(QJsonObject{{"aiProcessing", aiSection}}).toJson());
        config = std::make_unique<ConfigManager>(folder.path());
        const ModuleCoordinator::Environment env = quietEnvironment();
        coordinator = std::make_unique<ModuleCoordinator>(*config, [](const QString&) { return nullptr; }, env);
    }
    // The request log is static and outlives the fixture. It is switched off and its pending
    // writes are awaited here, while the folder they go to still exists, and the store is
    // unregistered only after the coordinator has stopped using it.
    ~AIWiringFixture() {
        coordinator->stop();
        AIRequestLog::setEnabled(false);
        AIRequestLog::waitForPendingWrites();
        PlatformRegistry::shared().reset<SecretStore>();
    }
    // Turns the callback interface into a return value, either the text or an AIFailure. The
    // prompt and input are fixed because the tests look only at the reply and the request.
    Result complete(const std::shared_ptr<AIProvider>& provider) {
        return *awaitResult<Result>([&](auto done) { provider->complete("Sys", "Text", done); });
    }

    FakeAIServer server;
    TemporaryAppFolder folder;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<ModuleCoordinator> coordinator;
};

TEST(AIProviderWiring, ConfiguredEntryWithItsKeyServesTheActionsAndIsLogged) {
    FakeAIServer peer;
    const QString endpoint = peer.baseURL() + "/v1";
    // The inactive entry comes first and no default is named, so the coordinator has to pass over
    // it and choose "groq-1".
    AIWiringFixture f({{"providers", QJsonArray{providerJson("off", endpoint, false, "m0"),
                                                providerJson("groq-1", endpoint, true, "llama")}},
                       {"logRequests", true}});
    // Keys are filed under the service name and the entry's id, so this id must match the one in
    // the configuration.
    f.store->items.insert({KeychainManager::serviceName, "groq-1"}, "gsk_secret");
    // The client removes the output tags, so the caller and the log both see just "fixed".
    peer.on("POST", "/v1/chat/completions", completion("<output>fixed</output>"));
    startHeadless([&] { f.coordinator->start(); });

    ASSERT_TRUE(f.coordinator->aiProviders.provider);
    EXPECT_EQ(f.complete(f.coordinator->aiProviders.provider), Result("fixed"));
    const auto sent = peer.requests("/v1/chat/completions");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer gsk_secret");
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object()["model"].toString(), "llama");
    // Log lines are written in the background, and reading the file without this wait could miss
    // the entry.
    AIRequestLog::waitForPendingWrites();
    const QByteArray log = readFileBytes(f.folder.file("ai-requests.jsonl"));
    EXPECT_TRUE(log.contains("\"model\":\"llama\"") && log.contains("\"output\":\"fixed\"")) << log.constData();
    // The key travels in the request header but must never be written to the log.
    EXPECT_FALSE(log.contains("gsk_secret"));

    // An action overriding with an inactive entry falls back to the default entry with its own model.
    CustomAIAction action;
    action.providerOverrideId = "off";
    action.modelOverride = "other-model";
    auto forAction = f.coordinator->aiProviders.providerResolver(action);
    ASSERT_TRUE(forAction);
    EXPECT_EQ(forAction->model(), "other-model");
    // Unlike the resolver, the factory has no fallback: an inactive id gives no client, while an
    // active one accepts whichever model is asked for.
    EXPECT_FALSE(f.coordinator->aiProviders.providerFactory("off", "x"));
    ASSERT_TRUE(f.coordinator->aiProviders.providerFactory("groq-1", "y"));

    // Logging off and the default entry switched off: nothing reaches it any more, through any slot.
    f.config->updateConfig([](HaldenConfig& c) {
        c.aiProcessing.logRequests = false;
        // Index 1 is "groq-1", the only active entry, so nothing is left to fall back to.
        c.aiProcessing.providers[1].isActive = false;
    });
    // Runs the pass directly instead of waiting for the debounced one that the change scheduled.
    f.coordinator->runConfigReloadPass();
    EXPECT_FALSE(AIRequestLog::isEnabled());
    EXPECT_FALSE(f.coordinator->aiProviders.provider);
    EXPECT_FALSE(f.coordinator->aiProviders.providerResolver(CustomAIAction()));
    // This action was served by the default entry a moment ago. With that entry off, its override
    // has no fallback left.
    EXPECT_FALSE(f.coordinator->aiProviders.providerResolver(action));
    EXPECT_FALSE(f.coordinator->aiProviders.providerFactory("groq-1", "y"));
}

// A switched-off or removed entry gets no text: the resolver follows the configuration even before the reload
// pass, and the default client is rebuilt by it.
TEST(AIProviderWiring, SwitchedOffOrRemovedEntryGetsNothing) {
    FakeAIServer peer;
    const QString endpoint = peer.baseURL() + "/v1";
    // Both entries are active and "a" is named as default, so each case below can take away one of
    // them or both.
    AIWiringFixture f({{"providers", QJsonArray{providerJson("a", endpoint, true, "m-a"),
                                                providerJson("b", endpoint, true, "m-b")}},
                       {"defaultProviderId", "a"}});
    f.store->items.insert({KeychainManager::serviceName, "a"}, "key-a");
    f.store->items.insert({KeychainManager::serviceName, "b"}, "key-b");
    startHeadless([&] { f.coordinator->start(); });
    CustomAIAction plain;
    CustomAIAction toB;
    toB.providerOverrideId = "b";
    ASSERT_TRUE(f.coordinator->aiProviders.providerResolver(plain));
    ASSERT_TRUE(f.coordinator->aiProviders.providerResolver(toB));

    // plainServed is the expectation for an action without an override, and also for the default
    // client after the reload. overrideServed is the one for an action that asks for "b".
    struct Case {
        const char* what;
        std::function<void(AIProcessingConfig&)> change;
        bool plainServed, overrideServed;
    };
    // A named default that is off or gone is not replaced by another active entry: with "a" off,
    // plain actions get nothing although "b" still works. The other way round, with "b" off, an
    // action asking for "b" is served by "a".
    const Case cases[] = {
        {"default switched off", [](AIProcessingConfig& ai) { ai.providers[0].isActive = false; }, false, true},
        {"override switched off, default serves it",
         [](AIProcessingConfig& ai) { ai.providers[1].isActive = false; }, true, true},
        {"default removed", [](AIProcessingConfig& ai) { ai.providers.removeFirst(); }, false, true},
        {"all switched off",
         [](AIProcessingConfig& ai) { for (auto& p : ai.providers) p.isActive = false; }, false, false},
        {"all removed", [](AIProcessingConfig& ai) { ai.providers.clear(); }, false, false},
    };
    // A copy of the starting state. Each case changes its own copy of it, so removals do not add
    // up from case to case.
    const HaldenConfig original = f.config->config();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HaldenConfig changed = original;
        c.change(changed.aiProcessing);
        f.config->setConfig(changed);
        // Before the debounced reload runs.
        const auto forPlain = f.coordinator->aiProviders.providerResolver(plain);
        const auto forB = f.coordinator->aiProviders.providerResolver(toB);
        EXPECT_EQ(bool(forPlain), c.plainServed);
        EXPECT_EQ(bool(forB), c.overrideServed);
        if (forPlain) {
            EXPECT_EQ(forPlain->model(), "m-a");
        }
        f.coordinator->runConfigReloadPass();
        EXPECT_EQ(bool(f.coordinator->aiProviders.provider), c.plainServed);
        // Puts both entries back and reloads, so the next case again starts with a default client
        // built for "a".
        f.config->setConfig(original);
        f.coordinator->runConfigReloadPass();
    }
    // Resolving, rebuilding and dropping clients must not contact the provider. Only a completion
    // would, and none is made here.
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST(AIProviderWiring, ChatGPTEntryUsesTheStoredAccountAndRefreshesItsToken) {
    FakeAIServer peer;
    // Both hosts are redirected, the one for completions and the one for tokens, before the
    // fixture loads an entry that points at the same server.
    UserDefaults::shared().setValue(AIEndpoints::openAIHostKey, peer.baseURL());
    UserDefaults::shared().setValue(AIEndpoints::chatGPTAuthHostKey, peer.baseURL());
    AIWiringFixture f({{"providers", QJsonArray{providerJson("chatgpt", peer.baseURL() + "/v1", true, "gpt-6-luna")}}});
    // The record a previous run left in the keyring, its access token expired.
    ChatGPTCredentials c = ChatGPTCredentials::fresh();
    c.clientId = "client-1";
    c.accessToken = "old";
    c.refreshToken = "RT";
    // Five seconds in the past makes the stored access token expired, so the first completion has
    // to fetch a new one.
    c.expiresAt = QDateTime::currentDateTimeUtc().addSecs(-5);
    // The account record has its own name in the keyring, separate from the entry's id, and has to
    // be there before the coordinator starts.
    f.store->items.insert({KeychainManager::serviceName, ChatGPTSession::keychainAccount},
                          QString::fromUtf8(Json::compact(c.toJson())));
    FakeAIServer::Script token;
    token.pieces = {R"({"access_token":"fresh","expires_in":3600})"};
    peer.on("POST", "/api/accounts/oauth/token", token);
    FakeAIServer::Script answer;
    answer.contentType = "text/event-stream";
    // The text arrives in a delta event and the completed event ends the answer. A blank line
    // closes each event, and the output tags are stripped as they are for chat completions.
    answer.pieces = {"data: {\"type\":\"response.output_text.delta\",\"delta\":\"<output>hi</output>\"}\n\n",
                     "data: {\"type\":\"response.completed\",\"response\":{}}\n\n"};
    peer.on("POST", "/v1/responses", answer);
    startHeadless([&] { f.coordinator->start(); });

    ASSERT_TRUE(f.coordinator->aiProviders.provider);
    EXPECT_EQ(f.complete(f.coordinator->aiProviders.provider), Result("hi"));
    // The completion already carries the new token, which shows that the refresh came first and
    // that the expired one was not sent. One token request is enough for it.
    EXPECT_EQ(peer.requests("/v1/responses").value(0).header("Authorization"), "Bearer fresh");
    EXPECT_EQ(peer.requests("/api/accounts/oauth/token").size(), 1);
    ASSERT_TRUE(awaitKeyringWorker()); // the refreshed record is written there
    const auto stored = Json::decode<ChatGPTCredentials>(
        f.store->items.value({KeychainManager::serviceName, ChatGPTSession::keychainAccount}).toUtf8());
    ASSERT_TRUE(stored);
    // The new token must also reach the keyring, or the next run would start from the expired one
    // again.
    EXPECT_EQ(stored->accessToken, "fresh");
    UserDefaults::shared().remove(AIEndpoints::openAIHostKey);
    UserDefaults::shared().remove(AIEndpoints::chatGPTAuthHostKey);
}

TEST(AIProviderWiring, PaletteChatUsesTheChosenEntryModelAndPrompt) {
    FakeAIServer peer;
    peer.on("POST", "/v1/chat/completions", completion("  the reply  "));
    AIProcessingConfig config;
    config.providers = {AIProviderEntry{"a", "A", peer.baseURL() + "/v1", {"m1"}, "m1", true}};
    config.paletteChatSystemPrompt = "Be helpful.";
    // The override takes precedence over the entry's own default, "m1".
    config.paletteChatModelOverride = QString("m-chat");
    const PaletteChatFunction chat = AIWiring::paletteChat(config);
    ASSERT_TRUE(chat);
    // The outer optional tells whether the callback has run, and the inner one whether it brought
    // a text.
    std::optional<std::pair<std::optional<QString>, QString>> answer;
    chat({AIChatMessage("user", "hi"), AIChatMessage("assistant", "hello"), AIChatMessage("user", "more")},
         [&](std::optional<QString> text, QString error) { answer = {text, error}; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // Blanks around the reply are trimmed before it is handed over.
    EXPECT_EQ(answer->first, std::optional<QString>("the reply"));
    const QJsonObject sent = QJsonDocument::fromJson(peer.requests().last().body).object();
    EXPECT_EQ(sent["model"].toString(), "m-chat");
    // The system prompt is put in front of the conversation, so three chat messages become four.
    EXPECT_EQ(sent["messages"].toArray().size(), 4);
    EXPECT_EQ(sent["messages"][0]["content"].toString(), "Be helpful.");

    config.providers[0].endpointURL = "not a url";
    EXPECT_FALSE(AIWiring::paletteChat(config));
    // The endpoint is made valid again, so the empty function below can only come from the switch
    // being off.
    config.providers[0].endpointURL = peer.baseURL() + "/v1";
    config.enabled = false;
    EXPECT_FALSE(AIWiring::paletteChat(config));
}

// The palette's AI rows name their keys only while the keys are taken: without a provider a hint would name a key
// that reaches the focused program.
TEST(AIProviderWiring, BuiltInActionsAreSeededRegisteredAndOfferedInThePalette) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    PlatformRegistry::shared().set<Pasteboard>(std::make_shared<FakePasteboard>());
    const ModuleCoordinator::Environment env = quietEnvironment();
    // Just two modules are created: the AI module as in the application, and the palette by hand,
    // so that its catalogue, windows and panel are fakes. Other ids get nullptr.
    ModuleCoordinator coordinator(
        config,
        [&](const QString& id) -> std::shared_ptr<HaldenModule> {
            if (id == "aiTextProcessing") return ModuleCoordinator::standardModules()(id);
            if (id != CommandPaletteModule::moduleId) return nullptr;
            auto model = std::make_unique<PaletteViewModel>([&] { return config.config(); },
                                                            std::make_unique<FrecencyTracker>(QString(), nullptr), QString());
            CommandPaletteModule::Services services{std::make_shared<FakeApplicationCatalogue>(),
                                                    std::make_shared<FakeApplicationWindows>(),
                                                    std::make_shared<FakePanelWindowing>(), [](const QUrl&) {}};
            return std::make_shared<CommandPaletteModule>(std::move(model), services);
        },
        env);
    // Has to be set before start(), which uses it to fill the empty list of custom actions.
    coordinator.builtInAIActions = &AIWiring::builtInTemplates;
    startHeadless([&] { coordinator.start(); });
    ASSERT_TRUE(coordinator.moduleAs<AITextProcessingModule>(QStringLiteral("aiTextProcessing")));
    ASSERT_TRUE(coordinator.commandPaletteModule);
    PaletteViewModel& palette = coordinator.commandPaletteModule->viewModel();
    // The AI rows' hints by action, as the palette gathers the items when it opens.
    auto aiHints = [&] {
        // allItems() holds what the last refresh gathered, so hints read without this call could
        // be out of date.
        palette.onRefreshItems();
        QMap<QString, std::optional<QString>> hints;
        for (const CommandItem& item : palette.allItems())
            if (item.category == CommandItem::Category::ai) hints.insert(item.actionId, item.shortcutHint);
        return hints;
    };
    // The configuration started without actions. Starting the coordinator stored the eleven
    // templates in it and gave the same number to the module.
    EXPECT_EQ(config.config().aiProcessing.customActions.size(), 11);
    EXPECT_EQ(coordinator.moduleAs<AITextProcessingModule>(QStringLiteral("aiTextProcessing"))->customActions.size(), 11);
    QStringList ids;
    for (const CommandItem& item : coordinator.gatherAllItems()) ids << item.id;
    EXPECT_TRUE(ids.contains("palette.ai.correct"));
    EXPECT_TRUE(ids.contains("palette.ai.terminalCommands"));

    // Without a provider no action can answer: none of their keys is taken (nor shown by the cheat sheet, which
    // lists the registered bindings).
    auto aiBindings = [&] {
        int count = 0;
        // The comparison adds 1 for each binding that belongs to the AI module and 0 for the rest.
        for (const ShortcutBinding& b : coordinator.shortcutRegistry().bindings()) count += b.moduleId == "aiTextProcessing";
        return count;
    };
    EXPECT_EQ(aiBindings(), 0);
    // The module itself offers no shortcuts, so the empty registry is not just a matter of when
    // registration runs.
    EXPECT_TRUE(coordinator.moduleAs<AITextProcessingModule>(QStringLiteral("aiTextProcessing"))->registerShortcuts().isEmpty());
    // The rows are still offered without a provider, and only their hints are missing.
    ASSERT_EQ(aiHints().size(), 11);
    for (const auto& hint : aiHints()) EXPECT_EQ(hint, std::nullopt);
    // The slash narrows the results to the AI actions. Their rows are checked as well, since they
    // are what the user sees.
    palette.handleSearchInput(QStringLiteral("/"));
    ASSERT_EQ(palette.results().size(), 11);
    for (const CommandItem& row : palette.results()) EXPECT_EQ(row.shortcutHint, std::nullopt) << row.title.toStdString();
    // A provider added: the next reload takes the keys; switched off again, they are given back.
    AIProviderEntry entry;
    // The entry relies on being active by default. Its address is never contacted, because the
    // test runs no action.
    entry.id = "p";
    entry.name = "P";
    entry.endpointURL = "http://127.0.0.1:9/v1";
    entry.defaultModel = "m";
    config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.providers = {entry}; });
    // Waits for the scheduled reload instead of calling it, so this also covers a configuration
    // change triggering the pass on its own.
    ASSERT_TRUE(waitUntil([&] { return aiBindings() == 11; }));
    EXPECT_TRUE(coordinator.shortcutRegistry().bindings().contains("ai.correct"));
    const auto taken = aiHints();
    // The hint has to be the text of the binding that was registered, so the palette and the
    // registry cannot disagree.
    EXPECT_EQ(taken.value("ai.correct"), coordinator.shortcutRegistry().bindings().value("ai.correct").shortcutHintString());
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) EXPECT_TRUE(it.value() && !it.value()->isEmpty()) << it.key().toStdString();
    config.updateConfig([](HaldenConfig& c) { c.aiProcessing.providers[0].isActive = false; });
    ASSERT_TRUE(waitUntil([&] { return aiBindings() == 0; }));
    for (const auto& hint : aiHints()) EXPECT_EQ(hint, std::nullopt);
    coordinator.stop();
    PlatformRegistry::shared().reset<Pasteboard>();
}

// With nothing selected and no clipboard text, the AI actions read the newest text entry of the history.
TEST(AIProviderWiring, ActionsFallBackToTheNewestTextOfTheClipboardHistory) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    PlatformRegistry::shared().set<Pasteboard>(std::make_shared<FakePasteboard>());
    const ModuleCoordinator::Environment env = quietEnvironment();
    ModuleCoordinator coordinator(
        config,
        [](const QString& id) -> std::shared_ptr<HaldenModule> {
            // The history module is needed besides the AI module, because the coordinator connects
            // the two at start.
            const bool wanted = id == "aiTextProcessing" || id == ClipboardManagerModule::moduleId;
            return wanted ? ModuleCoordinator::standardModules()(id) : nullptr;
        },
        env);
    startHeadless([&] { coordinator.start(); });
    ASSERT_TRUE(coordinator.moduleAs<AITextProcessingModule>(QStringLiteral("aiTextProcessing")) && coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId));
    // Fetched once and called after each change below, so it has to look at the store on every
    // call and not keep an earlier answer.
    const auto fallback = coordinator.moduleAs<AITextProcessingModule>(QStringLiteral("aiTextProcessing"))->clipboardFallbackProvider;
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback(), std::nullopt);

    ClipboardStore& store = coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId)->store();
    // Stamps each entry with the current time, so a later call adds a newer entry. The preview
    // text is cut to the first 20 bytes.
    auto add = [&](ClipboardContentType type, const QByteArray& data) {
        store.add(ClipboardEntry(QUuid::createUuid(), type, QString::fromUtf8(data.left(20)), data, std::nullopt,
                                 std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc(), false, false));
    };
    // An image alone gives no text, the same result as an empty history.
    add(ClipboardContentType::image, "\x89PNG");
    EXPECT_EQ(fallback(), std::nullopt);
    add(ClipboardContentType::plainText, "older words");
    add(ClipboardContentType::fileURL, "file:///tmp/a.txt");
    add(ClipboardContentType::image, "\x89PNG again");
    // The image and the file address are newer but are passed over, so the older plain text is
    // found.
    EXPECT_EQ(fallback(), std::optional<QString>("older words"));
    // Rich text counts as text, but its markup must not reach the action, so only the readable
    // words are expected.
    add(ClipboardContentType::richText, "{\\rtf1\\ansi rich \\b words\\b0}");
    EXPECT_EQ(fallback(), std::optional<QString>("rich words"));
    // The byte 0xff cannot occur in UTF-8. The newest text entry alone decides: if it cannot be
    // read, there is no fallback, and the older "rich words" is not used instead.
    add(ClipboardContentType::plainText, "\xff\xfe not UTF-8");
    EXPECT_EQ(fallback(), std::nullopt);

    // The modules stop before the pasteboard they may be using is taken out of the registry.
    coordinator.stop();
    PlatformRegistry::shared().reset<Pasteboard>();
}

} // namespace
