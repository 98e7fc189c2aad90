// Settings changes take effect in the order the engine received them, whichever of their workers ends first.
#include "ondel/Engine.h"

#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <optional>

namespace {

QJsonObject settingsSet(const char* key, const char* value) {
    return {{"command", "settings-set"}, {"key", key}, {"value", value}};
}

QJsonValue valueIn(const QJsonArray& settings, const QString& key) {
    for (const QJsonValue& setting : settings)
        if (setting["key"].toString() == key) return setting["value"];
    return {};
}

// Two changes of one setting, each from a connection of its own, the first one's worker slower than the second's:
// the second answer came first and the first change, applied after it, put the older value in force and on disk.
// The test runs in a process of its own, where the global pool has no other work: its active threads tell when the
// second worker's hand-back is on its way to the main thread.
TEST(OndelSettingsOrder, TheLastChangeReceivedStaysWhicheverWorkerEndsFirst) {
    if (!ChildTestRun::runsInOwnProcess({})) return;
    const struct {
        const char* label;
        const char* key;
        const char* first;
        const char* second;
        const char* firstAnswer;
    } cases[] = {
        {"two retentions", "history_retention", "week", "day", "ok"},
        {"two microphones (checked against the server's)", "microphone", "microphone", "system-default", "ok"},
        {"a refused change before a good one", "history_retention", "year", "day", "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir data;
        QSemaphore firstMayEnd;
        std::atomic<int> asked{0};
        ondel::Engine engine({.dataFolder = data.path(),
                              .helper = QStringLiteral("/nonexistent/pennet-helper"),
                              .soundServer = "unix:/nonexistent/quorlin-test-sound",
                              .microphones = [&]() -> std::optional<QStringList> {
                                  if (asked.fetch_add(1) == 0) firstMayEnd.acquire();
                                  return QStringList{QStringLiteral("microphone")};
                              }});
        std::optional<QJsonObject> first;
        std::optional<QJsonObject> second;
        engine.handle(settingsSet(c.key, c.first), [&](const QJsonObject& answer) { first = answer; });
        engine.handle(settingsSet(c.key, c.second), [&](const QJsonObject& answer) { second = answer; });

        // The second worker is done (only the first holds a pool thread) and its hand-back delivered.
        ASSERT_TRUE(waitUntil([&] { return asked == 2 && QThreadPool::globalInstance()->activeThreadCount() == 1; }, 30000));
        QCoreApplication::processEvents();
        firstMayEnd.release();
        ASSERT_TRUE(waitUntil([&] { return first && second; }, 30000));
        EXPECT_EQ((*first)["status"].toString(), QString::fromLatin1(c.firstAnswer)) << QJsonDocument(*first).toJson().toStdString();
        EXPECT_EQ((*second)["status"].toString(), u"ok") << QJsonDocument(*second).toJson().toStdString();

        std::optional<QJsonObject> described;
        engine.handle({{"command", "settings-get"}}, [&](const QJsonObject& answer) { described = answer; });
        ASSERT_TRUE(waitUntil([&] { return described.has_value(); }, 30000));
        const QJsonValue inForce = valueIn((*described)["settings"].toArray(), c.key);
        EXPECT_EQ(inForce.toString(), QString::fromLatin1(c.second)) << "in force";
        const QJsonObject stored = QJsonDocument::fromJson(readFileBytes(data.filePath("settings.json"))).object();
        EXPECT_EQ(stored[c.key].toString(), QString::fromLatin1(c.second)) << "stored";
    }
}

} // namespace
