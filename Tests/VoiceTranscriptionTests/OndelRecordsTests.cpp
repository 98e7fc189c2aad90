/*
 * Checks how the engine's JSON replies are turned into records, using JSON written into the tests,
 * so no engine has to run. Settings, models, vocabulary and status are read tolerantly: a field
 * that is missing or of the wrong type gets a default, and a list element without its key field is
 * dropped. Model choices are read strictly, and one bad field rejects the whole reply. The helpers
 * turn text into Qt's JSON types and wrap a single choice in a complete reply, so that a test can
 * spoil one field at a time.
 */
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse, or whose root is not an object, gives an empty object and no error. A
// slip in a literal therefore shows up as missing fields.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// The root of a JSON document is an object or an array here, so a bare value is wrapped and taken
// out again: true becomes [true], and at(0) returns the boolean.
QJsonValue parseValue(const char* json) {
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

TEST(OndelSettingValue, WireTexts) {
    // Strings lose their quotes, while arrays and objects become compact JSON with sorted keys.
    // Numbers of up to 15 digits are written in full and 1e15 switches to an exponent; negative
    // zero loses its sign.
    const struct {
        const char* json; // inside an array; "" for a missing value
        OndelSettingValue::Kind kind;
        const char* wire;
    } cases[] = {
        {"true", OndelSettingValue::Kind::boolean, "on"},
        {"false", OndelSettingValue::Kind::boolean, "off"},
        {"1", OndelSettingValue::Kind::number, "1"},
        {"3", OndelSettingValue::Kind::number, "3"},
        {"-2", OndelSettingValue::Kind::number, "-2"},
        {"-0.0", OndelSettingValue::Kind::number, "0"},
        {"0.5", OndelSettingValue::Kind::number, "0.5"},
        {"0.75", OndelSettingValue::Kind::number, "0.75"},
        {"0.1", OndelSettingValue::Kind::number, "0.1"},
        {"999999999999999", OndelSettingValue::Kind::number, "999999999999999"},
        {"1e15", OndelSettingValue::Kind::number, "1e+15"},
        {"\"classic\"", OndelSettingValue::Kind::string, "classic"},
        {"{\"b\":1,\"a\":[1,2]}", OndelSettingValue::Kind::other, "{\"a\":[1,2],\"b\":1}"},
        {"[\"x/y\"]", OndelSettingValue::Kind::other, "[\"x/y\"]"},
        {"null", OndelSettingValue::Kind::null, "none"},
        {"", OndelSettingValue::Kind::null, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // An empty text stands for a field that is absent. Qt reports that as Undefined, which is
        // distinct from null, and both must end up as the null kind.
        const OndelSettingValue value = OndelSettingValue::fromJson(*c.json ? parseValue(c.json) : QJsonValue(QJsonValue::Undefined));
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.wireString(), QString::fromUtf8(c.wire));
        // The text must give back the same double. For -0.0 the text is "0", and the check holds
        // because the two zeros compare equal.
        if (value.kind == OndelSettingValue::Kind::number) {
            EXPECT_EQ(value.wireString().toDouble(), value.number) << "reads back";
        }
    }
}

TEST(OndelReplies, SettingsAreReadTolerantly) {
    const auto settings = OndelReplies::settings(parse(R"({"settings":[
        {"key":"sounds","kind":"bool","value":true},
        {"key":"theme","value":"classic"},
        {"key":"volume","kind":"number","value":0.5,"choices":["a",2],"writable":1,"about":"Loudness"},
        {"key":"mic","kind":"choice","choices":["default","usb"],"writable":true}]})"));
    ASSERT_EQ(settings.size(), 3) << "the element without a kind is dropped, the others keep their order";
    EXPECT_EQ(settings[0], (OndelSetting{"sounds", "bool", OndelSettingValue::boolean(true), {}, false, {}}));
    EXPECT_EQ(settings[0].value.wireString(), "on");
    // One number among the choices empties the whole list of choices, but the setting itself
    // stays. The flag writable accepts 1 as true.
    EXPECT_EQ(settings[1], (OndelSetting{"volume", "number", OndelSettingValue::fromNumber(0.5), {}, true, "Loudness"}));
    // A missing value becomes none and does not drop the setting.
    EXPECT_EQ(settings[2], (OndelSetting{"mic", "choice", OndelSettingValue::none(), {"default", "usb"}, true, {}}));

    // An object that lacks its kind costs only itself, as above; an element that is no object at
    // all makes the whole list unusable.
    EXPECT_TRUE(OndelReplies::settings(parse(R"({"settings":[{"key":"a","kind":"bool"},3]})")).isEmpty())
        << "one element that is not an object empties the list";
    EXPECT_TRUE(OndelReplies::settings(parse(R"({"settings":{"key":"a","kind":"bool"}})")).isEmpty());
}

TEST(OndelReplies, ModelFlagsTakeOnlyBooleansAndOneOrZero) {
    const auto models = OndelReplies::models(parse(R"({"models":[
        {"id":"base"},
        {"id":"one","installed":1,"selected":0},
        {"id":"two","installed":2,"selected":"yes"},
        {"name":"no id"},
        {"id":"full","name":"Full","installed":true,"selected":true,"languages":["en","de"],"size":"1.5 GB"}]})"));
    // Five elements go in, and the one without an id is dropped.
    ASSERT_EQ(models.size(), 4);
    // Without a name the id serves as the name.
    EXPECT_EQ(models[0], (OndelModel{"base", "base", false, false, {}, {}}));
    EXPECT_TRUE(models[1].installed);
    EXPECT_FALSE(models[1].selected);
    // Neither 2 nor "yes" counts as true: a flag is set by true or 1 and by nothing looser.
    EXPECT_FALSE(models[2].installed);
    EXPECT_FALSE(models[2].selected);
    EXPECT_EQ(models[3], (OndelModel{"full", "Full", true, true, {"en", "de"}, "1.5 GB"}));
}

TEST(OndelReplies, VocabularyTermsKeepOnlyTextForms) {
    const auto terms = OndelReplies::vocabulary(parse(R"({"entries":[
        {"term":"GitHub","sounds_like":["get hub","git hub"]},
        {"term":"Qt","sounds_like":["cute",3]},
        {"sounds_like":["x"]}]})"));
    // A list with one element that is not text is emptied as a whole, yet its term is kept. The
    // entry without a term is dropped.
    EXPECT_EQ(terms, (QList<OndelVocabularyTerm>{{"GitHub", {"get hub", "git hub"}}, {"Qt", {}}}));
}

TEST(OndelReplies, StatusDefaultsAndNestedRecords) {
    const OndelStatus bare = OndelReplies::status(parse(R"({"status":"status"})"));
    EXPECT_EQ(bare.captureState, "unknown");
    EXPECT_EQ(bare.meetingState, "idle");
    EXPECT_EQ(bare.appVersion, "");
    EXPECT_FALSE(bare.model);
    EXPECT_FALSE(bare.permissions);

    const OndelStatus emptyModel = OndelReplies::status(parse(R"({"model":{},"capture":{"state":3},"meeting":"recording"})"));
    // An empty model object still counts as a model, with default fields. That differs from a
    // missing model, which leaves the optional empty.
    ASSERT_TRUE(emptyModel.model);
    EXPECT_EQ(*emptyModel.model, OndelStatus::Model{});
    EXPECT_EQ(emptyModel.captureState, "unknown");
    EXPECT_FALSE(emptyModel.captureRecording);
    EXPECT_EQ(emptyModel.meetingState, "idle") << "a meeting that is not an object is missing";

    EXPECT_FALSE(OndelReplies::status(parse(R"({"model":"large"})")).model);

    const OndelStatus recording = OndelReplies::status(parse(R"({"capture":{"state":"recording","recording":"/v/Capture.recording.mkv"}})"));
    EXPECT_EQ(recording.captureState, "recording");
    EXPECT_EQ(recording.captureRecording, QString("/v/Capture.recording.mkv"));
    // A path that is not text is treated as absent; the number is not turned into a string.
    EXPECT_FALSE(OndelReplies::status(parse(R"({"capture":{"state":"recording","recording":7}})")).captureRecording);

    const OndelStatus full = OndelReplies::status(parse(R"({"app_version":"2.1","capture":{"state":"unavailable"},
        "meeting":{"state":"starting"},
        "model":{"id":"large","name":"Large","language":"de","installed":1,"preparing":"downloading","downloaded_bytes":2.9,"error":"disk"},
        "permissions":{"ready":true,"microphone":"ready","accessibility":"unavailable","transcription_model":0}})"));
    EXPECT_EQ(full.appVersion, "2.1");
    EXPECT_EQ(full.captureState, "unavailable");
    EXPECT_EQ(full.meetingState, "starting");
    // The 1 for installed reads as true, and 2.9 bytes are cut to 2.
    EXPECT_EQ(*full.model, (OndelStatus::Model{"large", "Large", "de", true, QString("downloading"), 2, QString("disk")}));
    EXPECT_EQ(*full.permissions, (OndelStatus::Permissions{true, "ready", "unavailable", false}));

    // The fraction is cut toward zero; rounding down would give -8.
    EXPECT_EQ(OndelReplies::status(parse(R"({"model":{"downloaded_bytes":-7.8}})")).model->downloadedBytes, -7);
    // Digits inside a string are not converted, so the default of 0 remains.
    EXPECT_EQ(OndelReplies::status(parse(R"({"model":{"downloaded_bytes":"12"}})")).model->downloadedBytes, 0);
}

// A complete, valid choice that the tests below copy and alter. Its wait_ms is null, while role
// and error_rate are absent, so both forms of a missing optional occur.
constexpr const char* choice = R"({"id":"large","name":"Large","recommended":true,"blurb":"Best","wait_ms":null,
    "languages":{"count":99,"label":"99 languages"},"reads_vocabulary":false,"state":"in-use","size":"3 GB"})";

// Supplies the fields the reply needs around its list, so that acceptance or rejection depends on
// the element passed in.
QJsonObject choicesWith(const QJsonObject& element) {
    return QJsonObject{{"status", "model-choices"}, {"language", "en"}, {"language_name", "English"},
                       {"choices", QJsonArray{element}}, {"more", 4}};
}

TEST(OndelReplies, ModelChoicesDecodeStrictly) {
    const auto decoded = OndelReplies::modelChoices(choicesWith(parse(choice)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->languageName, "English");
    EXPECT_EQ(decoded->more, 4);
    ASSERT_EQ(decoded->choices.size(), 1);
    const auto& c = decoded->choices.first();
    // Null and absent both leave the optional empty and do not reject the choice.
    EXPECT_FALSE(c.waitMs) << "null";
    EXPECT_FALSE(c.role) << "missing";
    EXPECT_FALSE(c.errorRate);
    EXPECT_EQ(c.state, OndelModelChoices::Choice::State::inUse);
    EXPECT_EQ(c.languages, (OndelModelChoices::Choice::Languages{99, "99 languages"}));

    // Fills in the three optionals, to show that they are read when present.
    QJsonObject withOptionals = parse(choice);
    withOptionals.insert("role", "Most accurate");
    withOptionals.insert("wait_ms", 420);
    withOptionals.insert("error_rate", QJsonObject{{"label", "1 in 20"}, {"one_in", 20}});
    const auto full = OndelReplies::modelChoices(choicesWith(withOptionals));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->choices.first().role, "Most accurate");
    EXPECT_EQ(full->choices.first().waitMs, 420);
    EXPECT_EQ(full->choices.first().errorRate, (OndelModelChoices::Choice::ErrorRate{"1 in 20", 20}));

    // Each change spoils one thing in a choice that is otherwise valid. The rules are tighter than
    // for the other replies: 1 is no boolean here, although a model's installed flag accepts it,
    // and 2.5 is refused, although downloaded_bytes would be cut to a whole number.
    const struct {
        const char* label;
        std::function<void(QJsonObject&)> change;
    } rejected[] = {
        {"no blurb", [](QJsonObject& o) { o.remove("blurb"); }},
        {"unknown state", [](QJsonObject& o) { o.insert("state", "installed"); }},
        {"state of another case", [](QJsonObject& o) { o.insert("state", "In-Use"); }},
        {"fractional wait", [](QJsonObject& o) { o.insert("wait_ms", 2.5); }},
        {"flag as number", [](QJsonObject& o) { o.insert("recommended", 1); }},
        {"languages without label", [](QJsonObject& o) { o.insert("languages", QJsonObject{{"count", 1}}); }},
        {"error rate without one_in", [](QJsonObject& o) { o.insert("error_rate", QJsonObject{{"label", "x"}}); }},
    };
    for (const auto& r : rejected) {
        SCOPED_TRACE(r.label);
        // Parsed again for each case, so the changes do not add up.
        QJsonObject element = parse(choice);
        r.change(element);
        EXPECT_FALSE(OndelReplies::modelChoices(choicesWith(element)));
    }
    // The same strictness holds for the fields around the list, not just for those inside a
    // choice.
    QJsonObject noMore = choicesWith(parse(choice));
    noMore.remove("more");
    EXPECT_FALSE(OndelReplies::modelChoices(noMore));
}

TEST(OndelReplies, ModelChoicesWriteTheirFieldNames) {
    const auto decoded = OndelReplies::modelChoices(choicesWith(parse(choice)));
    ASSERT_TRUE(decoded);
    // The names written differ from the names read: language_name comes in and languageName goes
    // out, so this output is not a reply the decoder could take back.
    const QJsonObject written = decoded->toJson().toObject();
    EXPECT_EQ(written.value("languageName").toString(), "English");
    const QJsonObject element = written.value("choices").toArray().at(0).toObject();
    // The state is written with the same text it was read from, not as the number of the enum
    // value.
    EXPECT_EQ(element.value("state").toString(), "in-use");
    // The value is false here, so the type is checked: toBool() would return false for a missing
    // field too.
    EXPECT_TRUE(element.value("readsVocabulary").isBool());
    EXPECT_FALSE(element.contains("waitMs")) << "absent optionals are left out";
    EXPECT_FALSE(element.contains("role"));
}

} // namespace
