/*
 * Exercises the JSON layer from both directions: text or a QJsonValue is decoded into C++ values,
 * and values are encoded and compared with the expected JSON. A small record with its own decode
 * and encode functions stands in for application types, and a table of inputs drives it through
 * missing, null, mistyped and out-of-range fields. The later tests go through single value types,
 * tagged unions, nested error paths and file writing. Failures come back as a result holding a
 * kind, a path and a message, except where a decoding step throws CodingError directly.
 */
#include "HaldenCore/Json/JsonCoding.h"

#include "Support/TestFolders.h"

#include "Support/CaseLabel.h"

#include <gtest/gtest.h>

#include <QFile>

using Json::CodingError;

namespace {

enum class Colour { red, darkBlue };
} // namespace

// The unnamed namespace is closed before this and reopened after it, because a template may only
// be specialised in a namespace that encloses it. It must also stand before the first use of
// Colour in Sample's decoding.
template <> struct Json::EnumTraits<Colour> {
    static constexpr std::string_view name = "Colour";
    // The array size is kept by hand: a 3 here with two rows would compile and add a
    // value-initialised entry, red with an empty name.
    static constexpr std::array<std::pair<Colour, std::string_view>, 2> cases{{{Colour::red, "red"}, {Colour::darkBlue, "dark-blue"}}};
};

namespace {

// The round-trip test fills this by position, so reordering the members changes what that test
// builds.
struct Sample {
    QString name;                // required
    int count = 7;               // optional with default
    std::optional<QString> note; // optional, left out when none
    Colour colour = Colour::red;
    QList<quint8> levels;

    // Only the name is demanded; read() works on a member that already holds its default, so an
    // absent key leaves count at 7 and colour at red.
    static Sample fromJson(const Json::Value& v) {
        const Json::Object o = v.object();
        Sample s;
        s.name = o.required<QString>("name");
        o.read("count", s.count);
        s.note = o.optional<QString>("note");
        o.read("colour", s.colour);
        o.read("levels", s.levels);
        return s;
    }
    QJsonValue toJson() const {
        return Json::Writer().set("name", name).set("count", count).set("note", note).set("colour", colour).set("levels", levels);
    }
    // Compares all five members, so a field dropped by either conversion makes the round trip fail
    // once its value differs from the default.
    bool operator==(const Sample&) const = default;
};

// A row with ok set to true leaves kind and path at their defaults, and the test does not look at
// them.
struct DecodeCase {
    const char* json;
    bool ok;
    CodingError::Kind kind = CodingError::Kind::dataCorrupted;
    const char* path = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase; failures then show the JSON text instead of the struct's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.json; }

class SampleDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SampleDecoding, FollowsTheKeyConventions) {
    const DecodeCase c = GetParam();
    auto result = Json::decode<Sample>(QByteArray(c.json));
    // Has to be an ASSERT: if decoding succeeds where failure was expected, the error() calls
    // below would have no error to read. The message asks for the error only when there is one,
    // for the same reason.
    ASSERT_EQ(result.has_value(), c.ok) << c.json << (result ? "" : qPrintable(result.error().description()));
    if (!c.ok) {
        EXPECT_EQ(result.error().kind, c.kind) << c.json;
        EXPECT_EQ(result.error().path, QString::fromUtf8(c.path)) << c.json;
    }
}

// The rows separate a wrong JSON type from a right type with an unusable value. For count, "2" and
// true are typeMismatch, while 2.5 and 3000000000, above the int maximum of 2147483647, are
// dataCorrupted; 2.0 passes as a whole number. Array positions in paths count from zero, so 256 in
// [1,256] is reported at levels[1]. An error in the document itself has an empty path.
INSTANTIATE_TEST_SUITE_P(Cases, SampleDecoding, ::testing::Values(
    DecodeCase{R"({"name":"a"})", true},
    DecodeCase{R"({"name":"a","count":null,"note":null,"unknown":[1,2]})", true},
    DecodeCase{R"({"name":"a","count":2.0})", true},
    DecodeCase{R"({"count":1})", false, CodingError::Kind::keyNotFound, "name"},
    DecodeCase{R"({"name":null})", false, CodingError::Kind::valueNotFound, "name"},
    DecodeCase{R"({"name":3})", false, CodingError::Kind::typeMismatch, "name"},
    DecodeCase{R"({"name":"a","count":2.5})", false, CodingError::Kind::dataCorrupted, "count"},
    DecodeCase{R"({"name":"a","count":"2"})", false, CodingError::Kind::typeMismatch, "count"},
    DecodeCase{R"({"name":"a","count":true})", false, CodingError::Kind::typeMismatch, "count"},
    DecodeCase{R"({"name":"a","count":3000000000})", false, CodingError::Kind::dataCorrupted, "count"},
    DecodeCase{R"({"name":"a","colour":"Red"})", false, CodingError::Kind::dataCorrupted, "colour"},
    DecodeCase{R"({"name":"a","colour":"dark-blue"})", true},
    DecodeCase{R"({"name":"a","levels":[1,256]})", false, CodingError::Kind::dataCorrupted, "levels[1]"},
    DecodeCase{R"({"name":"a","levels":[1,-1]})", false, CodingError::Kind::dataCorrupted, "levels[1]"},
    DecodeCase{R"({"name":"a","levels":{}})", false, CodingError::Kind::typeMismatch, "levels"},
    DecodeCase{R"(["name"])", false, CodingError::Kind::typeMismatch, ""},
    DecodeCase{R"({oops)", false, CodingError::Kind::dataCorrupted, ""}), CaseLabel());

TEST(JsonCoding, RecordRoundTripLeavesOutEmptyOptionals) {
    Sample s{"x", 3, std::nullopt, Colour::darkBlue, {1, 2}};
    const QJsonObject written = s.toJson().toObject();
    // An empty optional must leave no key at all, which a written null would break.
    EXPECT_FALSE(written.contains("note"));
    EXPECT_EQ(written.value("colour").toString(), "dark-blue");
    auto back = Json::decodeValue<Sample>(written);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    s.note = "n";
    EXPECT_EQ(Json::decodeValue<Sample>(s.toJson())->note, std::optional<QString>("n"));
}

TEST(JsonCoding, FlagsAcceptOnlyBooleans) {
    EXPECT_EQ(Json::decodeValue<bool>(QJsonValue(true)).value(), true);
    EXPECT_FALSE(Json::decodeValue<bool>(QJsonValue(1)).has_value());
    EXPECT_FALSE(Json::decodeValue<bool>(QJsonValue("true")).has_value());
}

// Tests the edges of each width: 65535 is the largest quint16, so 65536 and -1 must be refused
// rather than wrapped. 1 shifted left by 40 needs more than 32 bits, which shows that the value
// does not pass through an int.
TEST(JsonCoding, IntegerWidths) {
    EXPECT_EQ(Json::decodeValue<quint16>(QJsonValue(65535)).value(), 65535);
    EXPECT_FALSE(Json::decodeValue<quint16>(QJsonValue(65536)).has_value());
    EXPECT_FALSE(Json::decodeValue<quint16>(QJsonValue(-1)).has_value());
    EXPECT_EQ(Json::decodeValue<qint64>(QJsonValue(qint64(1) << 40)).value(), qint64(1) << 40);
    EXPECT_EQ(Json::decodeValue<int>(QJsonValue(-2.0)).value(), -2);
    EXPECT_EQ(Json::decodeValue<double>(QJsonValue(2)).value(), 2.0);
}

TEST(JsonCoding, Base64IsStrictAndPadded) {
    EXPECT_EQ(Json::decodeValue<QByteArray>(QJsonValue("aGk=")).value(), QByteArray("hi"));
    // In order: padding missing, a character outside the alphabet, a trailing line break, and a
    // non-ASCII character. A lenient decoder that skips bad characters would let some of these
    // through.
    for (const char* bad : {"aGk", "a$k=", "aGk=\n", "é==="})
        EXPECT_FALSE(Json::decodeValue<QByteArray>(QJsonValue(QString::fromUtf8(bad))).has_value()) << bad;
    EXPECT_EQ(Json::encode(QByteArray("hi")).toString(), "aGk=");
}

// Dates travel as seconds since the start of 2001 in UTC, with fractions: one day and 500 ms is
// 86400.5. Earlier dates are negative, and -978307200 lands on the Unix epoch.
TEST(JsonCoding, DatesCountFrom2001) {
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Json::encode(reference).toDouble(), 0.0);
    const QDateTime later = reference.addSecs(86400).addMSecs(500);
    EXPECT_DOUBLE_EQ(Json::encode(later).toDouble(), 86400.5);
    EXPECT_EQ(Json::decodeValue<QDateTime>(QJsonValue(86400.5)).value(), later);
    EXPECT_EQ(Json::decodeValue<QDateTime>(QJsonValue(-978307200.0)).value().toSecsSinceEpoch(), 0);
    EXPECT_FALSE(Json::decodeValue<QDateTime>(QJsonValue("2001-01-01")).has_value());
}

TEST(JsonCoding, UuidsAreStrictAndWrittenUpperCase) {
    const QString upper = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    EXPECT_TRUE(Json::parseUuid(upper).has_value());
    EXPECT_TRUE(Json::parseUuid(upper.toLower()).has_value());
    // Braces, one character too few, one too many, no dashes, and nothing at all. QUuid itself
    // reads the braced form, so parseUuid has to be stricter than that.
    for (const QString& bad : {"{" + upper + "}", upper.left(35), upper + "0", QString("E621E1F8C36C495A93FC0C247A3E6E5F"), QString("")})
        EXPECT_FALSE(Json::parseUuid(bad).has_value()) << bad.toStdString();
    // Parsed from lower case and written in upper case, so the letter case of the input is not
    // preserved.
    EXPECT_EQ(Json::encode(*Json::parseUuid(upper.toLower())).toString(), upper);
    const QString fresh = Json::newUuidText();
    EXPECT_EQ(fresh.size(), 36);
    EXPECT_EQ(fresh, fresh.toUpper());
}

TEST(JsonCoding, TaggedUnionsNeedExactlyOneCase) {
    // Turns the thrown CodingError into text so that success and failure can be compared alike.
    // The parse result is dereferenced unchecked, so the inputs must be valid JSON.
    auto decode = [](const char* json) -> QString {
        try {
            auto [key, payload] = Json::decodeTagged(Json::Value(*Json::parse(json)), {"a", "b"});
            return key;
        } catch (const CodingError& e) {
            return "error: " + e.message;
        }
    };
    EXPECT_EQ(decode(R"({"a":{}})"), "a");
    // Only keys from the given list are counted: "other" is ignored here, whereas "a" with "b"
    // makes two and an empty object makes none.
    EXPECT_EQ(decode(R"({"b":{},"other":1})"), "b");
    EXPECT_EQ(decode(R"({"a":{},"b":{}})"), "error: Invalid number of keys found, expected one.");
    EXPECT_EQ(decode(R"({})"), "error: Invalid number of keys found, expected one.");
    EXPECT_TRUE(decode(R"("a")").startsWith("error: Expected an object"));
}

TEST(JsonCoding, MapsAndNestedPaths) {
    auto r = Json::decodeValue<QMap<QString, QList<int>>>(*Json::parse(R"({"x":[1,2],"y":[3,"4"]})"));
    ASSERT_FALSE(r);
    // The path joins the map key and the list index; the string "4" is the second element under
    // "y".
    EXPECT_EQ(r.error().path, "y[1]");
}

TEST(JsonCoding, PrettyPrintedSortedAndAtomic) {
    TemporaryAppFolder folder;
    QJsonObject o{{"zeta", 1}, {"alpha", QJsonObject{{"b", 2}, {"a", 1}}}};
    const QByteArray bytes = Json::prettyPrinted(o);
    EXPECT_LT(bytes.indexOf("alpha"), bytes.indexOf("zeta"));
    // The quotes are part of the search, so that the first letter of "alpha" is not taken for the
    // key "a".
    EXPECT_LT(bytes.indexOf("\"a\""), bytes.indexOf("\"b\""));
    EXPECT_TRUE(bytes.contains('\n'));
    EXPECT_EQ(Json::compact(o), QByteArray(R"({"alpha":{"a":1,"b":2},"zeta":1})"));

    const QString path = folder.file("nested/dir/file.json");
    // The test does not create nested/dir, so the write has to make the parent folders itself.
    ASSERT_TRUE(Json::writeFileAtomically(path, bytes));
    EXPECT_EQ(readFileBytes(path), bytes);
    // The second text is shorter than the first; any bytes left over from the old content would
    // show in the comparison.
    ASSERT_TRUE(Json::writeFileAtomically(path, "{}"));
    EXPECT_EQ(readFileBytes(path), QByteArray("{}"));

    // A folder where the file should be cannot be written, and says so.
    QDir().mkpath(folder.file("blocked.json"));
    auto failed = Json::writeFileAtomically(folder.file("blocked.json"), "{}");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().description().contains("blocked.json"));
}

// A bare number or string is a whole document, and space around it is allowed. Empty input and a
// second value after the first are errors.
TEST(JsonCoding, ParseAcceptsAnyTopLevelValue) {
    EXPECT_EQ(Json::parse("3")->toInt(), 3);
    EXPECT_EQ(Json::parse(" \"x\" ")->toString(), "x");
    EXPECT_FALSE(Json::parse("").has_value());
    EXPECT_FALSE(Json::parse("[1] [2]").has_value());
}

} // namespace
