/*
 * Checks jsonLine, which turns a JSON value into one newline-terminated line of bytes, and nowMs.
 * The expected bytes are spelled out in full, so key order, escaping and number format are all
 * pinned down. A value that JSON cannot represent must give an empty optional.
 */
#include "pennet-helper/Output.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace pennet;

namespace {

TEST(HelperJsonLine, SortsKeysAtEveryDepthAndKeepsSlashes) {
    const QJsonObject value{
        {"text", "go"},
        {"t1", 20},
        {"t0", 10},
        {"path", "/tmp/a.mov"},
        {"nested", QJsonObject{{"b", true}, {"a", QJsonArray{QJsonObject{{"z", 1}, {"y", false}}}}}},
    };
    EXPECT_EQ(jsonLine(value), std::optional<QByteArray>(
                                   R"({"nested":{"a":[{"y":false,"z":1}],"b":true},"path":"/tmp/a.mov","t0":10,"t1":20,"text":"go"})"
                                   "\n"));
}

// Whole doubles lose their fraction, so 3.0 becomes 3, and 8,000,000,000 needs more than 32 bits
// yet is written without an exponent.
TEST(HelperJsonLine, WritesEscapesUtf8AndWholeNumbers) {
    const QJsonObject value{
        {"qr", QString::fromUtf8(" \u2580\u2584\u2588\n \u00c4\"\\\t")},
        {"samples", qint64(8'000'000'000)},
        {"durationMs", 10000},
        {"progress", 0.4},
        {"double", 3.0},
        {"bell", QString(QChar(7))},
    };
    const auto line = jsonLine(value);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, QByteArray(R"({"bell":"\u0007","double":3,"durationMs":10000,"progress":0.4,"qr":")") +
                         QByteArray(" \xe2\x96\x80\xe2\x96\x84\xe2\x96\x88\\n \xc3\x84\\\"\\\\\\t") +
                         R"(","samples":8000000000})" + "\n");
    // The newline inside "qr" is escaped as backslash-n, so the terminator is the one raw newline
    // and a reader can split the output on it.
    EXPECT_EQ(line->count('\n'), 1);
}

TEST(HelperJsonLine, ArraysAreOneLineAndNumbersJsonCannotHoldAreSkipped) {
    EXPECT_EQ(jsonLine(QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{}}), std::optional<QByteArray>("[{\"id\":\"a\"},{}]\n"));
    EXPECT_EQ(jsonLine(QJsonArray{}), std::optional<QByteArray>("[]\n"));
    EXPECT_FALSE(jsonLine(QJsonObject{{"x", std::nan("")}}).has_value());
    // The infinity sits in an object in an array in an object, so the check has to look below the
    // top level.
    EXPECT_FALSE(jsonLine(QJsonObject{{"a", QJsonArray{QJsonObject{{"x", std::numeric_limits<double>::infinity()}}}}}).has_value());
}

TEST(HelperClock, IsWallClockMilliseconds) {
    // The two direct clock readings bracket the call, so the test needs no fixed time.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = nowMs();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after + 1); // rounding may lift it by one
}

} // namespace
