/*
 * Pins the JSON form of the feedback records from both sides. One set of sample payloads is
 * encoded and compared with literal JSON, sent through encodeBody and back through Json::decode,
 * and checked against the payload schema. Tables of hand-written JSON then fix which bodies the
 * decoder accepts and which it refuses. The tests pick samples by position, so the order inside
 * builtPayloads is part of what they rely on.
 */
#include "FeedbackTestSupport.h"

#include "Support/FeedbackPayloadSchema.h"
#include "VododoziZer/Protocol.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace VododoziZer;
using FeedbackTest::anchor;
using FeedbackTest::parseJson;
using FeedbackTest::printed;

namespace {

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time. The schema test passes this folder to the schema helper.
const QString testsFolder = QStringLiteral(QUORLIN_TESTS_FOLDER);

FeedbackPayload::Context context() { return {QStringLiteral("Quorlin/1.0 (1) VododoziZer/0.3.0 (Linux; PC)"), std::nullopt}; }

FeedbackPage page(QList<Mark> marks, std::optional<QString> screenshot = std::nullopt) {
    return {QStringLiteral("Settings"), QStringLiteral("Settings — General"), {1440, 900}, std::move(marks), std::move(screenshot)};
}

// Holds a value that is already encoded, so one table can mix whole payloads, pages and single
// marks.
struct EncodeCase {
    const char* name;
    QJsonValue encoded;
    const char* expected;
};

// Payloads that the encode cases build; the schema test checks every one of them.
QList<FeedbackPayload> builtPayloads() {
    // Add new marks and payloads at the end. Other tests reach into payloads[1] by index: mark 2
    // must stay the arrow with a bend and mark 3 the text with a box, since std::get throws on
    // another shape. The schema test likewise expects a rect as the first mark on the second page
    // of payloads[2].
    const Mark rect{QStringLiteral("m1-1"), MarkColor::red, Mark::Rect{anchor("#save", 0, 0), anchor("#save", 1, 1)}};
    const Mark straight{QStringLiteral("m1-2"), MarkColor::green, Mark::Arrow{anchor("window", 0.1, 0.2), anchor("button[1]"), std::nullopt}};
    const Mark bent{QStringLiteral("m1-3"), MarkColor::red, Mark::Arrow{anchor("a"), anchor("b"), Bend{0.5, -0.25}}};
    const Mark text{QStringLiteral("m1-4"), MarkColor::red, Mark::Text{anchor("list > cell"), QStringLiteral("Too small / unreadable"), TextBox{-12.5, 3.1, std::nullopt}}};
    const Mark bare{QStringLiteral("m1-5"), MarkColor::green, Mark::Text{anchor("x"), QString(), std::nullopt}};
    return {
        FeedbackPayload(QString(), {}, context()),
        FeedbackPayload(QStringLiteral("Make it bigger"), {page({rect, straight, bent, text, bare}, QStringLiteral("data:image/jpeg;base64,/9j/"))},
                        {QStringLiteral("ua"), QMap<QString, QString>{{QStringLiteral("app"), QStringLiteral("Quorlin")}}},
                        FeedbackPayload::FollowUp{12}, QStringLiteral("sonnet"), Platform::web),
        FeedbackPayload(QStringLiteral("two pages"), {page({}), page({rect})}, context(), FeedbackPayload::FollowUp{0}),
    };
}

} // namespace

// Values are compared as parsed JSON, so key order and spacing do not matter, but a missing key,
// an additional key or a null in place of an absent key fails the case.
TEST(FeedbackProtocol, EncodesExactlyTheKeysOfEachRecord) {
    const QList<FeedbackPayload> payloads = builtPayloads();
    // The first expected text needs the longer raw-string delimiter: its user agent ends in a
    // parenthesis followed by a quote, which would close a plain raw string early.
    const EncodeCase cases[] = {
        {"constructor payload: v is 1, optional keys absent, empty note and pages", payloads[0].toJson(),
         R"j({"v":1,"note":"","pages":[],"context":{"userAgent":"Quorlin/1.0 (1) VododoziZer/0.3.0 (Linux; PC)"}})j"},
        {"rect: id, color, kind, a, b", payloads[1].pages[0].marks[0].toJson(),
         R"({"id":"m1-1","color":"red","kind":"rect","a":{"selector":"#save","fx":0,"fy":0},"b":{"selector":"#save","fx":1,"fy":1}})"},
        {"straight arrow has no bend key", payloads[1].pages[0].marks[1].toJson(),
         R"({"id":"m1-2","color":"green","kind":"arrow","from":{"selector":"window","fx":0.1,"fy":0.2},"to":{"selector":"button[1]","fx":0.5,"fy":0.5}})"},
        {"bent arrow", payloads[1].pages[0].marks[2].toJson(),
         R"({"id":"m1-3","color":"red","kind":"arrow","from":{"selector":"a","fx":0.5,"fy":0.5},"to":{"selector":"b","fx":0.5,"fy":0.5},"bend":{"x":0.5,"y":-0.25}})"},
        {"text with a box without width", payloads[1].pages[0].marks[3].toJson(),
         R"({"id":"m1-4","color":"red","kind":"text","at":{"selector":"list > cell","fx":0.5,"fy":0.5},"text":"Too small / unreadable","box":{"dx":-12.5,"dy":3.1}})"},
        {"text without a box", payloads[1].pages[0].marks[4].toJson(),
         R"({"id":"m1-5","color":"green","kind":"text","at":{"selector":"x","fx":0.5,"fy":0.5},"text":""})"},
        {"page without screenshot", payloads[2].pages[0].toJson(),
         R"({"route":"Settings","title":"Settings — General","viewport":{"w":1440,"h":900},"marks":[]})"},
        {"follow-up 0, model, platform, app context", [&] {
             // The pages are taken out so that this case compares the top-level keys alone; the
             // marks of this payload have cases of their own above.
             QJsonObject o = payloads[1].toJson().toObject();
             o.remove(QStringLiteral("pages"));
             return QJsonValue(o);
         }(),
         R"({"v":1,"note":"Make it bigger","context":{"userAgent":"ua","app":{"app":"Quorlin"}},"followUpOf":{"pr":12},"model":"sonnet","platform":"web"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoded, parseJson(c.expected)) << printed(c.encoded);
    }
}

// Searches the raw bytes, because a parser reads an escaped slash and a plain one as the same
// character and a comparison of parsed values would miss the difference.
TEST(FeedbackProtocol, BodiesKeepSlashesAndRefuseNonFiniteNumbers) {
    const QList<FeedbackPayload> payloads = builtPayloads();
    const auto body = encodeBody(payloads[1]);
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(body->contains(R"("text":"Too small / unreadable")")) << body->toStdString();
    EXPECT_TRUE(body->contains("data:image/jpeg;base64,/9j/"));
    EXPECT_FALSE(body->contains("\\/"));
    EXPECT_FALSE(body->contains('\n')) << "compact";

    // Qt's JSON writer turns NaN and the infinities into null without reporting an error, so
    // encodeBody has to catch them itself or a number would silently change into null on the way
    // out.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        // Each round starts from a fresh copy, so the only bad number in the payload is the one
        // set on the next line.
        FeedbackPayload p = payloads[1];
        std::get<Mark::Arrow>(p.pages[0].marks[2].shape).bend->y = bad;
        const auto failed = encodeBody(p);
        // The streamed text reads the body, which exists exactly when this assertion fails;
        // GoogleTest does not evaluate it otherwise.
        ASSERT_FALSE(failed.has_value()) << "encoded " << failed->toStdString();
        // The error names the place by its path with indexes from zero, so the third mark on the
        // first page is pages[0].marks[2].
        EXPECT_TRUE(failed.error().message.contains(QStringLiteral("pages[0].marks[2].bend.y"))) << failed.error().message.toStdString();
    }
}

// The tables show one set of rules for the three record types. A required key that is missing,
// null or of the wrong type refuses the whole record, an optional key may be null, and a key that
// the record does not use is ignored.
TEST(FeedbackProtocol, DecodesAndRefusesBodiesByTheStrictRules) {
    struct Case {
        const char* name;
        const char* json;
        bool decodes;
    };
    // The stray from key holds an anchor without fx and fy, so that case also shows that an unused
    // key is not even decoded. Kind and colour are closed sets: circle and blue refuse the mark.
    // The string "1" is not converted to a number for the bend.
    const Case marks[] = {
        {"rect with a stray from key", R"({"id":"m","color":"red","kind":"rect","a":{"selector":"s","fx":0,"fy":0},"b":{"selector":"s","fx":1,"fy":1},"from":{"selector":"x"}})", true},
        {"rect without b", R"({"id":"m","color":"red","kind":"rect","a":{"selector":"s","fx":0,"fy":0}})", false},
        {"unknown kind", R"({"id":"m","color":"red","kind":"circle","a":{"selector":"s","fx":0,"fy":0},"b":{"selector":"s","fx":1,"fy":1}})", false},
        {"unknown colour", R"({"id":"m","color":"blue","kind":"rect","a":{"selector":"s","fx":0,"fy":0},"b":{"selector":"s","fx":1,"fy":1}})", false},
        {"null id", R"({"id":null,"color":"red","kind":"text","at":{"selector":"s","fx":0,"fy":0},"text":"t"})", false},
        {"text with a null box", R"({"id":"m","color":"red","kind":"text","at":{"selector":"s","fx":0,"fy":0},"text":"t","box":null})", true},
        {"arrow with a mistyped bend", R"({"id":"m","color":"red","kind":"arrow","from":{"selector":"s","fx":0,"fy":0},"to":{"selector":"s","fx":0,"fy":0},"bend":{"x":"1","y":0}})", false},
    };
    for (const auto& c : marks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Json::decode<Mark>(c.json).has_value(), c.decodes);
    }

    // Whole numbers are judged by value and not by spelling: 1.0 is accepted as 1, while 1.5 is
    // refused rather than rounded. One wrong element, the 2 among the model choices, refuses the
    // whole config although models itself may be left out.
    const Case configs[] = {
        {"minimal, null user", R"({"v":2,"project":"p","locale":"fr","user":null,"can":{"submit":true,"review":false,"chooseModel":false},"screenshots":false})", true},
        {"without can", R"({"v":1,"project":"p","locale":"en","screenshots":true})", false},
        {"without screenshots", R"({"v":1,"project":"p","locale":"en","can":{"submit":true,"review":false,"chooseModel":false}})", false},
        {"can without chooseModel", R"({"v":1,"project":"p","locale":"en","can":{"submit":true,"review":false},"screenshots":true})", false},
        {"non-integral version", R"({"v":1.5,"project":"p","locale":"en","can":{"submit":true,"review":false,"chooseModel":false},"screenshots":true})", false},
        {"integral version written with a fraction", R"({"v":1.0,"project":"p","locale":"en","can":{"submit":true,"review":false,"chooseModel":false},"screenshots":true})", true},
        {"models with a number among the choices", R"({"v":1,"project":"p","locale":"en","can":{"submit":true,"review":true,"chooseModel":true},"models":{"default":"a","choices":["a",2]},"screenshots":true})", false},
    };
    for (const auto& c : configs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Json::decode<ClientConfig>(c.json).has_value(), c.decodes);
    }

    // Status is open text, unlike a mark's kind or colour, so a word this client does not know
    // still decodes. A fault deep inside the optional changes, here a route without its note,
    // refuses the whole pull request instead of dropping that part.
    const Case prs[] = {
        {"unknown status word kept", R"({"pr":7,"feedbackId":"f","status":"pondering","round":1,"unseen":false})", true},
        {"without unseen", R"({"pr":7,"feedbackId":"f","status":"ready","round":1})", false},
        {"round 2.5", R"({"pr":7,"feedbackId":"f","status":"ready","round":2.5,"unseen":true})", false},
        {"changes with a route missing its note", R"({"pr":7,"feedbackId":"f","status":"ready","round":1,"unseen":true,"changes":{"summary":"s","routes":[{"path":"p"}]}})", false},
    };
    for (const auto& c : prs) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Json::decode<OpenPR>(c.json).has_value(), c.decodes);
    }
}

// Decoding must also keep the right values: absent and null optional keys end up empty, nested
// lists keep their content, and each sample payload survives a round trip unchanged.
TEST(FeedbackProtocol, DecodedRecordsHoldWhatTheServerSent) {
    // Version 2 and the additional key are there on purpose: neither may stop the config from
    // loading.
    const auto config = Json::decode<ClientConfig>(
        R"({"v":2,"project":"quorlin","locale":"fr","user":null,"can":{"submit":true,"review":false,"chooseModel":true},"screenshots":false,"extra":[1]})");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->v, 2) << "carried, not checked";
    EXPECT_FALSE(config->user.has_value());
    EXPECT_FALSE(config->models.has_value());
    EXPECT_FALSE(config->maskSelector.has_value());
    EXPECT_FALSE(config->baseUrl.has_value());
    EXPECT_TRUE(config->can.submit);
    EXPECT_TRUE(config->can.chooseModel);

    const auto pr = Json::decode<OpenPR>(
        R"({"pr":9,"feedbackId":"f-1","status":"pondering","round":3,"unseen":true,"previewUrl":"https://p/9","changes":{"summary":"Bigger","tier":"small","routes":[{"path":"Settings","note":"n","via":[{"from":"Home","selector":"#open"}]}]}})");
    ASSERT_TRUE(pr.has_value());
    EXPECT_EQ(pr->id(), 9);
    EXPECT_EQ(pr->status, QStringLiteral("pondering"));
    ASSERT_TRUE(pr->changes.has_value());
    ASSERT_EQ(pr->changes->routes.size(), 1);
    // The via list is optional inside each route, so its presence is asserted before it is read.
    ASSERT_TRUE(pr->changes->routes[0].via.has_value());
    EXPECT_EQ(pr->changes->routes[0].via->at(0).selector, QStringLiteral("#open"));

    // The samples include an empty note, absent options, a follow-up to 0 and a box without a
    // width, so the round trip also covers values that are easily mistaken for missing ones.
    for (const FeedbackPayload& p : builtPayloads()) {
        const auto body = encodeBody(p);
        ASSERT_TRUE(body.has_value());
        const auto back = Json::decode<FeedbackPayload>(*body);
        ASSERT_TRUE(back.has_value()) << back.error().description().toStdString();
        EXPECT_EQ(*back, p);
        EXPECT_EQ(qHash(*back), qHash(p)) << "equal records hash alike";
    }
    // Guards against a comparison that stops too early: changing dy from 3.1 to 3.2, inside an
    // optional box inside one mark's shape, has to make the payloads unequal.
    FeedbackPayload other = builtPayloads()[1];
    std::get<Mark::Text>(other.pages[0].marks[3].shape).box->dy = 3.2;
    EXPECT_NE(other, builtPayloads()[1]);
}

TEST(FeedbackProtocol, EveryBuiltPayloadFitsTheSchema) {
    // The reason for the skip shows up in the test output; GTEST_SKIP returns from the test, so
    // none of the checks below run without the schema tools.
    if (const QString why = FeedbackPayloadSchema::unavailable(testsFolder); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    QList<QByteArray> bodies;
    for (const FeedbackPayload& p : builtPayloads()) bodies.append(*encodeBody(p));
    EXPECT_EQ(FeedbackPayloadSchema::violations(testsFolder, bodies), QString());

    // The schema is not vacuous: a null optional key and a rect with an arrow's key are refused.
    QJsonObject withNull = builtPayloads()[0].toJson().toObject();
    // The decoder takes null for an absent optional key, but the schema does not, so encoders have
    // to leave the key out.
    withNull.insert(QStringLiteral("model"), QJsonValue::Null);
    QJsonObject mixed = builtPayloads()[2].toJson().toObject();
    // Qt's JSON containers hand out copies, so the change is made on the innermost object and each
    // level is put back into its parent: mark, marks, page, pages. Leaving out one of these steps
    // would keep the payload valid, and the check below would fail.
    QJsonArray pages = mixed.value(QStringLiteral("pages")).toArray();
    QJsonObject secondPage = pages[1].toObject();
    QJsonArray marks = secondPage.value(QStringLiteral("marks")).toArray();
    QJsonObject rect = marks[0].toObject();
    rect.insert(QStringLiteral("from"), anchor("x").toJson());
    marks[0] = rect;
    secondPage.insert(QStringLiteral("marks"), marks);
    pages[1] = secondPage;
    mixed.insert(QStringLiteral("pages"), pages);
    // The bodies are checked one per call, so a refusal of one cannot hide that the other was
    // accepted. They are encoded from plain JSON, because the typed records cannot hold a null key
    // or a rect with a from anchor.
    for (const QJsonObject& bad : {withNull, mixed}) {
        const QString report = FeedbackPayloadSchema::violations(testsFolder, {*encodeBody(QJsonValue(bad))});
        EXPECT_TRUE(report.contains(QStringLiteral("failed 1"))) << report.toStdString();
    }
}
