/*
 * Pins how the display and feedback sections are read from JSON, written back and turned into
 * derived values. The display tests decode literal text and compare fields, then check that unset
 * optional values leave no key and that one malformed value rejects the entire section. The
 * feedback tests follow a base URL to its origin (scheme, host and port), and from there to the
 * handler URL and the stored credential, both of which yield something only when origins match.
 * Case tables feed the parameterised suites. One fixture changes process-wide state, the default
 * locale, and puts it back afterwards.
 */
#include "SectionTesting.h"

#include "HaldenCore/Sections/BetterDisplayConfig.h"
#include "HaldenCore/Sections/FeedbackConfig.h"

#include <QLocale>

using namespace SectionTesting;

namespace {

// An empty list is a stored choice: `[]` stays empty, while a missing key and null both give the
// three built-in profiles. A decoder that tested for emptiness instead of absence would bring
// deleted profiles back.
TEST(BetterDisplayConfig, ProfilesDefaultOnlyWhenAbsentOrNull) {
    const BetterDisplayConfig empty = decoded<BetterDisplayConfig>("{}");
    EXPECT_FALSE(empty.enabled);
    EXPECT_FALSE(empty.schedulingEnabled);
    EXPECT_TRUE(empty.schedules.isEmpty());
    // Has to stop the test on a mismatch, because the next lines index the list up to 2.
    ASSERT_EQ(empty.profiles.size(), 3);
    EXPECT_EQ(empty.profiles[0].id, "day");
    EXPECT_EQ(empty.profiles[1].id, "evening");
    EXPECT_EQ(empty.profiles[2].id, "night");
    EXPECT_EQ(decoded<BetterDisplayConfig>(R"({"profiles": null})").profiles, DisplayProfile::defaults());
    EXPECT_TRUE(decoded<BetterDisplayConfig>(R"({"profiles": []})").profiles.isEmpty());
}

TEST(BetterDisplayConfig, BuiltInProfiles) {
    const QList<DisplayProfile> p = DisplayProfile::defaults();
    EXPECT_EQ(p[0].brightness, 0.8);
    // The field is optional, so this passes only if false is actually held; an unset value does
    // not equal false.
    EXPECT_EQ(p[0].nightShift, false);
    EXPECT_EQ(p[0].darkMode, false);
    EXPECT_EQ(p[1].temperature, 4500.0);
    EXPECT_EQ(p[1].nightShiftValue, 0.5);
    EXPECT_EQ(p[2].brightness, 0.3);
    EXPECT_EQ(p[2].temperature, 3500.0);
    EXPECT_EQ(p[2].nightShiftValue, 0.8);
    EXPECT_EQ(p[2].iconName, "moon.stars");
    // Only what a profile holds is written.
    EXPECT_EQ(sortedKeys(p[0].toJson()), QStringList({"brightness", "darkMode", "iconName", "id", "name", "nightShift"}));
    for (const DisplayProfile& profile : p) {
        const QJsonObject o = profile.toJson().toObject();
        // Comparing two booleans covers both directions: the key must be there for "evening" and
        // "night" and must be missing for "day".
        EXPECT_EQ(o.contains("temperature"), profile.id != "day");
        EXPECT_EQ(o.contains("nightShiftValue"), profile.id != "day");
        for (const char* never : {"contrast", "gain", "gamma", "trueTone"}) EXPECT_FALSE(o.contains(never)) << never;
    }
}

TEST(DisplayProfile, MinimalProfileRoundTrips) {
    const DisplayProfile p = decoded<DisplayProfile>(R"({"id":"x","name":"X","iconName":"sun.min"})");
    // Each operand asks whether the optional holds a value, not what the value is, so even a held
    // false or 0 would fail here.
    EXPECT_FALSE(p.brightness || p.temperature || p.contrast || p.gain || p.gamma || p.nightShift || p.nightShiftValue ||
                 p.darkMode || p.trueTone);
    EXPECT_EQ(sortedKeys(p.toJson()), QStringList({"iconName", "id", "name"}));

    DisplayProfile full = p;
    full.contrast = 0.55;
    full.gain = 1;
    full.gamma = 2.2;
    // False differs from unset: it has to be written and come back as false, not vanish like the
    // fields left empty.
    full.trueTone = false;
    EXPECT_EQ(throughFile(full).value(), full);
}

TEST(BetterDisplayConfig, SchedulesSurvive) {
    BetterDisplayConfig c;
    c.enabled = true;
    c.schedulingEnabled = true;
    // The second entry refers to a profile id, "gone", that no built-in profile has. It must still
    // survive, so loading does not check schedules against the profiles.
    c.schedules = {DisplayScheduleEntry{"E1", "night", 22, 15, "", true}, DisplayScheduleEntry{"E2", "gone", 7, 0, "DELL U2720Q", false}};
    EXPECT_EQ(throughFile(c).value(), c);
}

class DisplayFailure : public ::testing::TestWithParam<const char*> {};

// A single bad value deep inside a list fails the whole section; neither the entry nor the field
// is skipped or replaced by a default.
TEST_P(DisplayFailure, FailsTheSection) { EXPECT_FALSE(decodes<BetterDisplayConfig>(GetParam())); }

// The inputs either lack a required key, set it to null or use the wrong type. Nothing is
// converted: "0.5" is not a number, 1 and 0 are not booleans, 7.5 is not an hour and {} is not a
// list.
INSTANTIATE_TEST_SUITE_P(Inputs, DisplayFailure, ::testing::Values(
    R"({"profiles": [{"id":"x","name":"X"}]})",
    R"({"profiles": [{"id":"x","name":"X","iconName":null}]})",
    R"({"profiles": [{"id":"x","name":"X","iconName":"i","brightness":"0.5"}]})",
    R"({"profiles": [{"id":"x","name":"X","iconName":"i","nightShift":1}]})",
    R"({"schedules": [{"id":"e","profileId":"day","hour":7,"minute":0,"displayName":""}]})",
    R"({"schedules": [{"id":"e","profileId":"day","hour":7.5,"minute":0,"displayName":"","isEnabled":true}]})",
    R"({"schedules": [{"id":"e","profileId":"day","hour":7,"minute":null,"displayName":"","isEnabled":true}]})",
    R"({"schedules": {}})",
    R"({"enabled": "on"})",
    R"({"schedulingEnabled": 0})"), CaseLabel());

// The flag is required, as an entry without it fails the section above, but an explicit false is a
// valid value and must not be mistaken for a missing one.
TEST(DisplayScheduleEntry, AcceptsDisabledEntry) {
    const DisplayScheduleEntry e = decoded<DisplayScheduleEntry>(
        R"({"id":"e","profileId":"day","hour":7,"minute":0,"displayName":"","isEnabled":false})");
    EXPECT_FALSE(e.isEnabled);
}

struct TimeCase {
    qint64 hour;
    qint64 minute;
    qint64 minutes;
    const char* text;
};

// The expected texts carry AM and PM, which depend on the default locale, so the fixture fixes US
// English to give the same result on any machine.
class ScheduleTime : public ::testing::TestWithParam<TimeCase> {
protected:
    void SetUp() override {
        // Must come before setDefault: QLocale() copies the current default, and read later it
        // would only return the test's own locale.
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The default locale is shared by the whole process, so leaving it changed would affect tests
    // that run afterwards.
    void TearDown() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

// The minutes are hour * 60 + minute without wrapping at a day: 19:30 gives 1170, and hour 25 with
// minute 5 gives 1505.
TEST_P(ScheduleTime, MinutesAndText) {
    const DisplayScheduleEntry e{"e", "day", GetParam().hour, GetParam().minute, "", true};
    EXPECT_EQ(e.minutesSinceMidnight(), GetParam().minutes);
    EXPECT_EQ(e.timeString(), GetParam().text);
}

// Out-of-range parts are neither refused nor carried over: 8 and 75 give 555 minutes, yet the text
// stays "8:75" and does not become 9:15.
INSTANTIATE_TEST_SUITE_P(Cases, ScheduleTime, ::testing::Values(
    TimeCase{7, 5, 425, "7:05 AM"},
    TimeCase{19, 30, 1170, "7:30 PM"},
    TimeCase{0, 0, 0, "12:00 AM"},
    TimeCase{12, 9, 729, "12:09 PM"},
    TimeCase{25, 5, 1505, "25:05"}, // not a time of day: digits only
    TimeCase{8, 75, 555, "8:75"}), CaseLabel());

// --- feedback -----------------------------------------------------------------------------------

TEST(FeedbackConfig, SectionCoding) {
    EXPECT_EQ(decoded<FeedbackConfig>("{}").baseURL, "");
    // The base URL is written even when empty, unlike the optional fields of a display profile.
    EXPECT_EQ(FeedbackConfig{}.toJson().toObject(), (QJsonObject{{"baseURL", ""}}));
    EXPECT_EQ(FeedbackConfig::credentialKey(), "feedback.credential");
    EXPECT_EQ(FeedbackConfig::legacyKeys(), QStringList({"feedback.token", "feedback.token.origin"}));
}

struct OriginCase {
    const char* url;
    std::optional<QString> origin;
};

class FeedbackOrigin : public ::testing::TestWithParam<OriginCase> {};

// An origin is a normal form that can be compared as plain text: surrounding blanks and the path
// are dropped, scheme and host are lower-cased, and the port is always spelled out.
TEST_P(FeedbackOrigin, OfTheBaseURL) {
    EXPECT_EQ(FeedbackConfig{QString::fromUtf8(GetParam().url)}.origin(), GetParam().origin) << GetParam().url;
}

// A missing port is filled in from the scheme, 443 for https and 80 for http, so a URL with and
// without ":443" gives the same origin. Other schemes, and a bare host without a scheme, give
// none.
INSTANTIATE_TEST_SUITE_P(Cases, FeedbackOrigin, ::testing::Values(
    OriginCase{"https://fb.example.com", "https://fb.example.com:443"},
    OriginCase{"  https://fb.example.com/base \n", "https://fb.example.com:443"},
    OriginCase{"HTTPS://FB.Example.COM/Path", "https://fb.example.com:443"},
    OriginCase{"http://fb.example.com", "http://fb.example.com:80"},
    OriginCase{"https://fb.example.com:443", "https://fb.example.com:443"},
    OriginCase{"http://localhost:8080/x", "http://localhost:8080"},
    OriginCase{"file:///tmp/feedback", std::nullopt},
    OriginCase{"ftp://fb.example.com", std::nullopt},
    OriginCase{"fb.example.com", std::nullopt},
    OriginCase{"", std::nullopt},
    OriginCase{"   ", std::nullopt}), CaseLabel());

TEST(FeedbackConfig, OriginOfNoURL) { EXPECT_FALSE(FeedbackConfig::origin(std::nullopt)); }

struct HandlerCase {
    const char* base;
    std::optional<QString> tokenOrigin;
    std::optional<QString> handler;
};

class FeedbackHandler : public ::testing::TestWithParam<HandlerCase> {};

// A handler exists only if the token's origin equals that of the base URL and the connection is
// https or stays on this machine.
TEST_P(FeedbackHandler, OnlyForTheTokensOrigin) {
    const std::optional<QUrl> url = FeedbackConfig{QString::fromUtf8(GetParam().base)}.handlerURL(GetParam().tokenOrigin);
    // Compares the address as text, so a doubled or missing slash shows up too.
    EXPECT_EQ(url ? std::optional(url->toString()) : std::nullopt, GetParam().handler) << GetParam().base;
}

INSTANTIATE_TEST_SUITE_P(Cases, FeedbackHandler, ::testing::Values(
    HandlerCase{" https://fb.example.com/base ", "https://fb.example.com:443", "https://fb.example.com/base/api/feedback"},
    HandlerCase{"https://fb.example.com", "https://fb.example.com:443", "https://fb.example.com/api/feedback"},
    HandlerCase{"https://fb.example.com/base/", "https://fb.example.com:443", "https://fb.example.com/base/api/feedback"},
    HandlerCase{"https://fb.example.com:8443", "https://fb.example.com:8443", "https://fb.example.com:8443/api/feedback"},
    HandlerCase{"https://fb.example.com", "http://fb.example.com:443", std::nullopt},  // scheme differs
    HandlerCase{"https://fb.example.com", "https://fb.example.com:8443", std::nullopt}, // port differs
    HandlerCase{"https://fb.example.com", std::nullopt, std::nullopt},
    HandlerCase{"", "https://fb.example.com:443", std::nullopt},
    HandlerCase{"http://127.0.0.1:3000", "http://127.0.0.1:3000", "http://127.0.0.1:3000/api/feedback"},
    HandlerCase{"http://localhost:3000", "http://localhost:3000", "http://localhost:3000/api/feedback"},
    // The token would travel unencrypted to another machine.
    HandlerCase{"http://fb.example.com", "http://fb.example.com:80", std::nullopt},
    HandlerCase{"http://192.168.1.20:3000", "http://192.168.1.20:3000", std::nullopt}), CaseLabel());

TEST(FeedbackCredential, KeychainText) {
    const FeedbackConfig::Credential c{"https://fb.example.com:443", "s3cret"};
    EXPECT_EQ(c.keychainValue(), R"({"origin":"https://fb.example.com:443","token":"s3cret"})");
    EXPECT_EQ(FeedbackConfig::Credential::fromKeychainValue(c.keychainValue()), c);

    using Cred = FeedbackConfig::Credential;
    // Unusable stored text gives an empty result: nothing stored, an empty or missing field, text
    // that is not JSON, or an array. Unknown extra keys are ignored.
    EXPECT_FALSE(Cred::fromKeychainValue(std::nullopt));
    EXPECT_FALSE(Cred::fromKeychainValue(QString(R"({"origin":"https://a:443","token":""})")));
    EXPECT_FALSE(Cred::fromKeychainValue(QString(R"({"origin":"","token":"t"})")));
    EXPECT_FALSE(Cred::fromKeychainValue(QString(R"({"token":"t"})")));
    EXPECT_FALSE(Cred::fromKeychainValue(QString("s3cret")));
    EXPECT_FALSE(Cred::fromKeychainValue(QString(R"(["https://a:443","t"])")));
    EXPECT_EQ(Cred::fromKeychainValue(QString(R"({"origin":"https://a:443","token":"t","extra":1})")),
              (Cred{"https://a:443", "t"}));
    // Decoding directly still reports a missing field.
    EXPECT_FALSE(decodes<Cred>(R"({"origin":"https://a:443"})"));
    EXPECT_FALSE(decodes<Cred>(R"({"origin":"https://a:443","token":null})"));
}

TEST(FeedbackCredential, TokenOnlyForItsOrigin) {
    const FeedbackConfig::Credential c{"https://fb.example.com:443", "t"};
    // The target is reduced to its origin before comparing, so host case, an implied port 443 and
    // the path make no difference.
    EXPECT_EQ(c.tokenFor(QUrl("https://FB.example.com/api/feedback")), "t");
    EXPECT_EQ(c.tokenFor(QUrl("https://fb.example.com:443/x")), "t");
    // This line and the next two each change one part of the origin: port, scheme, then host. One
    // difference is enough to withhold the token.
    EXPECT_FALSE(c.tokenFor(QUrl("https://fb.example.com:8443/x")));
    EXPECT_FALSE(c.tokenFor(QUrl("http://fb.example.com:443/x")));
    EXPECT_FALSE(c.tokenFor(QUrl("https://other.example.com/x")));
    EXPECT_FALSE(c.tokenFor(std::nullopt));

    const FeedbackConfig::Credential local{"http://localhost:3000", "t"};
    EXPECT_EQ(local.tokenFor(QUrl("http://localhost:3000/api/feedback")), "t");
    // Here the origins match, as http implies port 80, but the token is still withheld because the
    // host is remote and the connection unencrypted.
    const FeedbackConfig::Credential plain{"http://fb.example.com:80", "t"};
    EXPECT_FALSE(plain.tokenFor(QUrl("http://fb.example.com/api/feedback")));
}

} // namespace
