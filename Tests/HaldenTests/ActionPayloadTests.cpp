#include "HaldenCore/Palette/ActionPayload.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace ActionPayload;

TEST(ActionPayload, SplitsAtMostOnceAndDropsEmptyParts) {
    struct Case {
        QString payload;
        QStringList parts;
    };
    const QList<Case> cases{
        {"", {}},
        {"...", {}},
        {"90", {"90"}},
        {"300.Tea.time", {"300", "Tea.time"}},
        {"..300.Tea", {"300", "Tea"}},
        {"300.", {"300"}},
        {"a.b.c", {"a", "b.c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitOnce(c.payload, '.'), c.parts) << c.payload.toStdString();
    EXPECT_EQ(splitOnce("/repo\nFix bug\nmore", '\n'), (QStringList{"/repo", "Fix bug\nmore"}));
}

TEST(ActionPayload, TimerRequestsTakeDigitsOnlyAndRefuseNegativeCounts) {
    EXPECT_EQ(timerRequest("90"), (TimerRequest{90, "90s"}));
    EXPECT_EQ(timerRequest("300.Tea.time"), (TimerRequest{300, "Tea.time"}));
    EXPECT_EQ(timerRequest("+5"), (TimerRequest{5, "5s"}));
    EXPECT_EQ(timerRequest("10800000000000000.Long"), (TimerRequest{10'800'000'000'000'000, "Long"})); // 64-bit counts
    for (const char* refused : {"", "abc", "-5", "-5.Tea", "5s", " 5", "+", "9223372036854775808", "1e3"})
        EXPECT_FALSE(timerRequest(refused).has_value()) << refused;
}

TEST(ActionPayload, WhatsAppAddressesEncodeThePhoneNumber) {
    const QUrl app = whatsAppAppURL("+49 170&text=hi");
    EXPECT_EQ(app.scheme(), "whatsapp");
    EXPECT_EQ(app.host(), "send");
    EXPECT_EQ(QUrlQuery(app).queryItems(QUrl::FullyDecoded),
              (QList<std::pair<QString, QString>>{{"phone", "+49 170&text=hi"}}));
    EXPECT_EQ(app.toString(QUrl::FullyEncoded), "whatsapp://send?phone=%2B49%20170%26text%3Dhi");

    const QUrl web = whatsAppWebURL("12345");
    EXPECT_EQ(web.scheme(), "https");
    EXPECT_EQ(web.path(), "/send");
    EXPECT_EQ(QUrlQuery(web).queryItemValue("phone"), "12345");
}

TEST(ActionPayload, AfterRecognisesPlainPrefixes) {
    EXPECT_EQ(after("calculator.copy.42", "calculator.copy."), "42");
    EXPECT_EQ(after("calculator.copy.", "calculator.copy."), "");
    EXPECT_FALSE(after("calculator.cop", "calculator.copy.").has_value());
}
