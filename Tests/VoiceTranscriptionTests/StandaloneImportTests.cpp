#include "VoiceTranscription/Ondel/OndelEngine.h"
#include "VoiceTranscription/Ondel/StandaloneOndelImport.h"

#include "OndelTestSupport.h"

#include "Platform/Linux/ProcProcessTable.h"

#include "Support/FakeOndelEngine.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"
#include "Support/StandInOndelEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sys/xattr.h>

#include <gtest/gtest.h>

namespace {

using Summary = StandaloneOndelImport::Summary;
using Outcome = std::expected<Summary, StandaloneOndelImport::Failure>;

// A temporary home whose data folder holds the standalone engine's files; the supervised engine is a sleeping
// stand-in that notes each launch, reached through the fake engine's control port.
struct StandaloneFixture : ::testing::Test {
    QTemporaryDir home;
    QString source = home.filePath(".local/share/ondel");
    FakeOndelEngine fake;
    OndelClient client{fake.discoveryFile()};
    std::unique_ptr<OndelEngine> engine;
    LogCapture log{QStringLiteral("com.quorlin.VoiceTranscription")};
    QObject context;

    void SetUp() override {
        qputenv("XDG_DATA_HOME", home.filePath(".local/share").toUtf8());
        QDir().mkpath(source);
        const QByteArray body = QStringLiteral("#!/bin/sh\necho launch >> '%1'\nexec sleep 300\n").arg(launchFile()).toUtf8();
        engine = std::make_unique<OndelEngine>(standInOndelEngineOptions(home.filePath("ondel"), home.filePath("Ondel"), client, body));
    }
    void TearDown() override {
        engine.reset();
        qunsetenv("XDG_DATA_HOME");
    }
    QString launchFile() const { return home.filePath("launches"); }
    int launches() const { return int(readFileBytes(launchFile()).count("launch")); }
    QString models() const { return engine->folder() + "/models"; }
    void settings(const QJsonObject& o) { writeFileBytes(source + "/settings.json", QJsonDocument(o).toJson()); }
    void model(const QString& name, const QByteArray& bytes = "weights") {
        QDir().mkpath(QFileInfo(source + "/models/" + name).path());
        writeFileBytes(source + "/models/" + name, bytes);
    }
    Outcome run() {
        std::optional<Outcome> outcome;
        StandaloneOndelImport::run(*engine, &context, [&](Outcome o) { outcome = o; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 20000));
        return outcome.value_or(std::unexpected(StandaloneOndelImport::Failure{"no answer"}));
    }
    QStringList sentKeys() const {
        QStringList keys;
        for (const QJsonObject& body : fake.commands())
            if (body.value("command") == "settings-set") keys.append(body.value("key").toString());
        return keys;
    }
};

TEST_F(StandaloneFixture, WithoutSettingsThereIsNothingToImport) {
    EXPECT_EQ(StandaloneOndelImport::sourceDirectory(), source);
    EXPECT_FALSE(StandaloneOndelImport::isAvailable());
    const Outcome outcome = run();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_TRUE(outcome.error().description.startsWith("Couldn't read")) << outcome.error().description.toStdString();
    EXPECT_TRUE(fake.commands().isEmpty());

    writeFileBytes(source + "/settings.json", "[1, 2]");
    EXPECT_TRUE(StandaloneOndelImport::isAvailable());
    EXPECT_EQ(run().error().description, "The voice engine sent an unreadable reply");
    writeFileBytes(source + "/settings.json", "{ not json");
    EXPECT_TRUE(run().error().description.contains("is not JSON"));
}

TEST_F(StandaloneFixture, VocabularyAndSettingsAreSentAndARefusedSettingIsSkipped) {
    settings(QJsonObject{
        {"vocabulary", QJsonArray{QJsonObject{{"term", "  GitHub "}, {"sounds_like", QJsonArray{" get hub", ""}}},
                                  QJsonObject{{"term", "   "}}, QJsonObject{{"sounds_like", QJsonArray{"x"}}},
                                  QJsonObject{{"term", "Qt"}}}},
        {"sound_effects", true},
        {"sound_effect_volume", 0.5},
        {"indicator_position", "bottom"},
        {"recording_duck_volume", QJsonValue::Null},
        {"labs", QJsonObject{{"filler_words", false}, {"spoken_symbols", QJsonArray{"comma"}}}},
        {"dictation_processing", 3},
        {"microphone", "USB Mic"},
        {"unrelated", "ignored"},
    });
    fake.script("settings-set", {FakeOndelEngine::json({{"status", "ok"}}), FakeOndelEngine::json({{"status", "ok"}}),
                                 FakeOndelEngine::json({{"status", "ok"}}),
                                 FakeOndelEngine::json({{"status", "error"}, {"code", "invalid-value"}, {"message", "Bad position"}}),
                                 FakeOndelEngine::json({{"status", "ok"}})});
    const Outcome outcome = run();
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description.toStdString();
    EXPECT_EQ(*outcome, (Summary{2, 5, 0})) << "six settings present, one refused";
    EXPECT_EQ(compactJson(fake.commands()[0]), R"({"command":"vocabulary-add","sounds_like":[" get hub",""],"term":"GitHub","version":4})")
        << "spellings exactly as stored";
    EXPECT_EQ(compactJson(fake.commands()[1]), R"({"command":"vocabulary-add","sounds_like":[],"term":"Qt","version":4})");
    EXPECT_EQ(sentKeys(), (QStringList{"sound_effects", "sound_effect_volume", "microphone", "indicator_position",
                                       "labs.filler_words", "labs.spoken_symbols"}));
    EXPECT_EQ(fake.commands().last().value("value").toString(), R"(["comma"])");
    EXPECT_TRUE(log.contains("Setting indicator_position refused (invalid-value): Bad position"));
    EXPECT_EQ(engine->state(), OndelEngine::State::stopped()) << "no model copied: no restart";
}

TEST_F(StandaloneFixture, ARefusedTermOrAStoppedEngineEndsTheImport) {
    settings(QJsonObject{{"vocabulary", QJsonArray{QJsonObject{{"term", "GitHub"}}}}, {"sound_effects", true}});
    fake.refuse("vocabulary-add", "invalid-value", "Terms need letters");
    EXPECT_EQ(run().error().description, "Terms need letters");
    EXPECT_TRUE(sentKeys().isEmpty());

    fake.removeDiscovery();
    EXPECT_EQ(run().error().description, OndelClientError::notRunning().description()) << "the first command fails";

    settings(QJsonObject{});
    model("base.gguf");
    const Outcome nothingToSend = run();
    ASSERT_TRUE(nothingToSend.has_value()) << "without vocabulary and settings the copy still runs";
    EXPECT_EQ(nothingToSend->models, 1);
}

TEST_F(StandaloneFixture, ModelsAreClonedUnderATemporaryNameAndOnlyGgufFilesCountAndRestart) {
    settings(QJsonObject{{"sound_effects", true}});
    model("small.gguf", QByteArray(100000, 's'));
    model("large.gguf", "large weights");
    model("tokenizer.json", "{}");
    model("download.gguf.partial", "half");
    model(".DS_Store", "hidden");
    model("sphinx_en_us/mdef", "sphinx model folder");
    QDir().mkpath(models());
    writeFileBytes(models() + "/large.gguf", "already there");
    writeFileBytes(models() + "/.importing-small.gguf", "a leftover of an interrupted import");
    QFile::setPermissions(source + "/models/small.gguf", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    {
        QFile file(source + "/models/small.gguf");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const bool attributes = ::setxattr(QFile::encodeName(source + "/models/small.gguf").constData(), "user.quorlin.test", "42", 2, 0) == 0;
    ASSERT_TRUE(engine->state().kind == OndelEngine::State::Kind::stopped);
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return engine->state().isRunning(); }, 10000));
    ASSERT_EQ(launches(), 1);

    const Outcome outcome = run();
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description.toStdString();
    EXPECT_EQ(outcome->models, 1) << "large.gguf was there already";
    EXPECT_EQ(readFileBytes(models() + "/small.gguf"), QByteArray(100000, 's'));
    EXPECT_EQ(readFileBytes(models() + "/large.gguf"), "already there") << "never replaced";
    EXPECT_EQ(readFileBytes(models() + "/tokenizer.json"), "{}");
    EXPECT_EQ(readFileBytes(models() + "/sphinx_en_us/mdef"), "sphinx model folder") << "folders are copied whole";
    EXPECT_FALSE(QFileInfo::exists(models() + "/download.gguf.partial"));
    EXPECT_FALSE(QFileInfo::exists(models() + "/.DS_Store"));
    EXPECT_FALSE(QFileInfo::exists(models() + "/.importing-small.gguf"));
    const QFileInfo copy(models() + "/small.gguf");
    EXPECT_EQ(copy.permissions(), QFileInfo(source + "/models/small.gguf").permissions());
    EXPECT_EQ(copy.lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    if (attributes) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(QFile::encodeName(models() + "/small.gguf").constData(), "user.quorlin.test", value, sizeof value), 2);
        EXPECT_STREQ(value, "42");
    }
    ASSERT_TRUE(waitUntil([&] { return launches() == 2 && engine->state().isRunning(); }, 10000)) << "stopped and started once";
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(launches(), 2);

    model("more.gguf");
    model("another.gguf");
    const Outcome second = run();
    EXPECT_EQ(second->models, 2) << "a second import copies only what is new";
}

TEST(StandaloneOndelImportPaths, SettingValuesFollowDottedPathsThroughObjectsOnly) {
    const QJsonObject settings = QJsonDocument::fromJson(R"({"labs":{"filler_words":true,"spoken_symbols":null},
        "dictation_processing":{"modes":{"b":1,"a":[2]}},"vocabulary_boost":"high","microphone":{"name":3}})").object();
    const struct {
        const char* key;
        std::optional<QString> wire;
    } cases[] = {
        {"labs.filler_words", QString("on")},
        {"labs.spoken_symbols", std::nullopt},
        {"labs.vocabulary_biasing", std::nullopt},
        {"dictation_processing.modes", QString(R"({"a":[2],"b":1})")},
        {"vocabulary_boost", QString("high")},
        {"vocabulary_boost.level", std::nullopt},
        {"labs..filler_words", QString("on")},
        {"sound_theme", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto value = StandaloneOndelImport::settingValue(c.key, settings);
        EXPECT_EQ(value.has_value(), c.wire.has_value());
        if (value && c.wire) {
            EXPECT_EQ(value->wireString(), *c.wire);
        }
    }
    EXPECT_EQ(StandaloneOndelImport::settingKeys().size(), 15);
    EXPECT_TRUE(StandaloneOndelImport::vocabulary(QJsonObject{{"vocabulary", QJsonArray{QJsonObject{{"term", "a"}}, 3}}}).isEmpty())
        << "a list with anything but objects is empty";
}

} // namespace
