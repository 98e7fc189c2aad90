// Pressing "Correct Text"'s shortcut over text selected in another program, through the coordinator, the real
// hot keys, clipboard and key posting, and a provider entry of config.json with its key in the keyring.
#include "AITextProcessing/AIErrorPanel.h"
#include "AITextProcessing/BuiltInActions.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Platform.h"

#include "Support/FakeAIServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/OpenboxSession.h"
#include "Support/TestFolders.h"
#include "X11Desktop.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Covers the whole path: faked keys reach the hot key, the module reads the selection, the request
// goes to a local HTTP server, and the answer is pasted into the target, which prints it. The
// backends, the keyring entry and the config file must all be in place before the coordinator
// starts.
TEST(AIShortcutEndToEnd, CorrectTextShortcutReplacesTheSelectionInAnotherProgram) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    OpenboxSession wm;
    ASSERT_TRUE(wm.start());

    FakeAIServer peer;
    FakeAIServer::Script reply;
    // In the raw string \n stays a JSON escape, so the decoded content is "The text" between
    // output tags on lines of their own. The target must end up with "The text" alone, without
    // tags or line breaks.
    reply.pieces = {R"({"choices":[{"message":{"content":"<output>\nThe text\n</output>"}}]})"};
    peer.on("POST", "/v1/chat/completions", reply);

    installX11PlatformBackends(PlatformRegistry::shared());
    auto pasteboard = std::make_shared<QtPasteboard>();
    // Registered after the X11 backends, so that the module and the checks below use this same
    // clipboard object.
    PlatformRegistry::shared().set<Pasteboard>(pasteboard);
    auto keyring = std::make_shared<FakeSecretStore>();
    // Stored under the same id as the provider entry in config.json, which is how the key finds
    // its way into the Authorization header checked below.
    keyring->items.insert({KeychainManager::serviceName, "groq-1"}, "gsk_test");
    PlatformRegistry::shared().set<SecretStore>(keyring);

    TemporaryAppFolder folder;
    const QJsonObject entry{{"id", "groq-1"}, {"name", "Groq"}, {"endpointURL", peer.baseURL() + "/v1"},
                            {"models", QJsonArray{"llama"}}, {"defaultModel", "llama"}, {"isActive", true}};
    writeFileBytes(folder.file("config.json"),
                   QJsonDocument(QJsonObject{{"aiProcessing", QJsonObject{{"providers", QJsonArray{entry}}}}}).toJson());
    ConfigManager config(folder.path());
    ModuleCoordinator coordinator(
        config,
        [](const QString& id) -> std::shared_ptr<HaldenModule> {
            // Returns null for every other id, so only the module under test is created.
            return id == "aiTextProcessing" ? ModuleCoordinator::standardModules()(id) : nullptr;
        },
        ModuleCoordinator::Environment::standard());
    coordinator.builtInAIActions = &AIWiring::builtInTemplates;
    coordinator.start();

    // Differs from the selected text, so the request body shows which one was sent and the final
    // clipboard check shows a real restore.
    pasteboard->setPlainText("my clipboard");
    QProcess target;
    target.start(QStringLiteral(AI_TARGET_APP), {QStringLiteral("teh text")});
    ASSERT_TRUE(target.waitForStarted(5000));
    auto windows = PlatformRegistry::shared().get<ActiveWindowInfo>();
    ASSERT_TRUE(waitUntil([&] {
        auto active = windows->activeWindow();
        return active && *active && (*active)->className.contains(QLatin1String("AITargetApp"), Qt::CaseInsensitive);
    }, 5000));
    QTest::qWait(300);

    // Ctrl+Alt+R as a person presses it: from outside this process's main thread, which the action keeps busy
    // until the shortcut's key is up.
    auto person = std::async(std::launch::async, [] {
        // Modifiers go down before the letter. The letter is held for 120 ms, and the modifiers
        // stay down 60 ms longer, so the action begins while they are still pressed.
        X11Desktop::fakeKeys({X11Desktop::controlL, X11Desktop::altL, X11Desktop::letterR}, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        X11Desktop::fakeKeys({X11Desktop::letterR}, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        X11Desktop::fakeKeys({X11Desktop::altL, X11Desktop::controlL}, false);
    });

    QByteArray output;
    EXPECT_TRUE(waitUntil([&] {
        output += target.readAllStandardOutput();
        // The newline makes this match a complete line, not the beginning of a longer text.
        return output.contains("TEXT:The text\n");
    }, 8000)) << output.constData();
    const auto sent = peer.requests("/v1/chat/completions");
    // One press must lead to exactly one request.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer gsk_test");
    EXPECT_TRUE(sent[0].body.contains("teh text"));
    EXPECT_TRUE(waitUntil([&] { return pasteboard->plainText() == "my clipboard"; }, 3000));
    EXPECT_FALSE(AIErrorPanel::shared().isShown());

    // Makes sure the faked keys are all released before the coordinator and the window manager go
    // away.
    person.wait();
    coordinator.stop();
    target.kill();
    target.waitForFinished(2000);
    wm.stop();
    // The registry is shared by the whole process, so these backends would otherwise remain for
    // later tests.
    PlatformRegistry::shared().clear();
}

} // namespace
