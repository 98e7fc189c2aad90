/*
 * Tests the currency words, the query parser and the rate service, the latter against local HTTP
 * peers instead of the real one. The fixture joins a fake server, a clock that tests move by hand
 * and the service that uses both; a test sets the server's answer, asks for a rate, spins until
 * the callback has run and then checks the result and the request count. Further tests cover a
 * closed port and answers that are too large, with services of their own.
 */
#include "CommandPalette/Tools/CurrencyAlias.h"
#include "CommandPalette/Tools/CurrencyService.h"

#include "FakeFrankfurter.h"
#include "Support/ExpectedLog.h"
#include "Support/OversizedAnswerPeer.h"
#include "Support/TestFolders.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CurrencyServiceTest : public ::testing::Test {
protected:
    // The clock is read through this on every call, so assigning to now ages the cached rates
    // without waiting.
    CurrencyServiceTest() : service(server.address(), [this] { return now; }) {}

    // Asks for a rate and waits for the answer.
    std::optional<double> rate(const QString& from, const QString& to) {
        // A separate flag is needed because an empty rate is a valid answer and cannot signal that
        // the callback is still to come.
        bool answered = false;
        std::optional<double> result;
        service.rate(from, to, [&](std::optional<double> r) {
            result = r;
            answered = true;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return result;
    }

    // Declaration order matters: the service takes the server's address and a clock reading now,
    // so both are built before it and destroyed after it.
    FakeFrankfurter server;
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
    CurrencyService service;
};

} // namespace

TEST(CurrencyAlias, ResolvesWordsSymbolsAndCodes) {
    // Surrounding blanks and letter case are ignored. Three letters that match no alias pass as a
    // code, so "xyz" gives XYZ, but "us" is too short, "12a" has digits and "bitcoin" is too long
    // to be a code.
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {" Dollars ", "USD"}, {"€", "EUR"},  {"Dänische Krone", "DKK"}, {"xyz", "XYZ"},  {"£", "GBP"},
        {"złoty", "PLN"},     {"\tyen", "JPY"}, {"us", std::nullopt},   {"12a", std::nullopt},
        {"bitcoin", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, code] : cases) {
        const auto expected = code ? std::optional<QString>(QString::fromLatin1(*code)) : std::nullopt;
        EXPECT_EQ(CurrencyAlias::resolve(QString::fromUtf8(text)), expected) << text;
    }
}

TEST(CurrencyQuery, ParsesAmountAndBothCurrencies) {
    const auto query = CurrencyQuery::parse(QStringLiteral("  100 USD to eur "));
    ASSERT_TRUE(query);
    EXPECT_DOUBLE_EQ(query->amount, 100);
    EXPECT_EQ(query->from, QStringLiteral("USD"));
    EXPECT_EQ(query->to, QStringLiteral("EUR"));

    // Covers the decimal comma, a currency name of two words, "in" as the separator and a symbol
    // as the target.
    const auto comma = CurrencyQuery::parse(QStringLiteral("2,5 swiss franc in €"));
    ASSERT_TRUE(comma);
    EXPECT_DOUBLE_EQ(comma->amount, 2.5);
    EXPECT_EQ(comma->from, QStringLiteral("CHF"));
    EXPECT_EQ(comma->to, QStringLiteral("EUR"));

    // The amount needs a blank after it here: "100usd" is refused, unlike "14miles" in the unit
    // conversions.
    for (const char* text : {"100usd to eur", "usd to eur", "100 usd to", "100 bitcoin to eur", "abc usd to eur", "100 usd"})
        EXPECT_FALSE(CurrencyQuery::parse(QString::fromUtf8(text))) << text;
}

TEST_F(CurrencyServiceTest, RatesAgainstTheEuro) {
    // The server quotes units per euro, so other pairs are quotients: USD to JPY is 165 / 1.1 =
    // 150.
    EXPECT_DOUBLE_EQ(*rate(QStringLiteral("EUR"), QStringLiteral("USD")), 1.1);
    EXPECT_DOUBLE_EQ(*rate(QStringLiteral("usd"), QStringLiteral("eur")), 1 / 1.1);
    EXPECT_DOUBLE_EQ(*rate(QStringLiteral("USD"), QStringLiteral("JPY")), 165.0 / 1.1);
    EXPECT_EQ(rate(QStringLiteral("USD"), QStringLiteral("ABC")), std::nullopt);
    EXPECT_EQ(rate(QStringLiteral("ABC"), QStringLiteral("USD")), std::nullopt);
    // Five questions cost one request, as one answer holds the whole table; a code missing from it
    // does not cause another fetch.
    EXPECT_EQ(server.requests, 1);
}

TEST_F(CurrencyServiceTest, EqualCodesNeedNoRequest) {
    // A fetch would now fail, so a rate of 1 can come only from comparing the codes, which ignores
    // case.
    server.answer(500, "");
    EXPECT_EQ(rate(QStringLiteral("usd"), QStringLiteral("USD")), 1.0);
    EXPECT_EQ(rate(QStringLiteral("Chf"), QStringLiteral("cHF")), 1.0);
    // Gives a stray background request time to reach the server before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(server.requests, 0);
}

TEST_F(CurrencyServiceTest, ConcurrentCallsShareOneRequest) {
    int answers = 0;
    std::optional<double> first;
    std::optional<double> second;
    service.rate(QStringLiteral("EUR"), QStringLiteral("USD"), [&](std::optional<double> r) { first = r; ++answers; });
    // Asked before the first answer has been waited for, so this call has to join the fetch under
    // way and still get its own rate from the shared table.
    service.rate(QStringLiteral("EUR"), QStringLiteral("JPY"), [&](std::optional<double> r) { second = r; ++answers; });
    ASSERT_TRUE(waitUntil([&] { return answers == 2; }));
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(first, 1.1);
    EXPECT_EQ(second, 165.0);
}

TEST_F(CurrencyServiceTest, CachedForAnHourThenFetchedAgainKeepingOldRatesOnFailure) {
    const ExpectedLog badStatus(QStringLiteral("com.quorlin.app.CurrencyService"),
                                QStringLiteral("Frankfurter API returned"));
    EXPECT_EQ(rate(QStringLiteral("EUR"), QStringLiteral("USD")), 1.1);
    // One second short of an hour: the cached 1.1 must win although the server already offers 1.2.
    now = now.addSecs(3599);
    server.answer(200, R"({"base":"EUR","date":"2026-12-18","rates":{"USD":1.2}})");
    EXPECT_EQ(rate(QStringLiteral("EUR"), QStringLiteral("USD")), 1.1);
    EXPECT_EQ(server.requests, 1);

    // The age is now exactly 3600 s, which already counts as stale.
    now = now.addSecs(1);
    EXPECT_EQ(rate(QStringLiteral("EUR"), QStringLiteral("USD")), 1.2);
    EXPECT_EQ(server.requests, 2);

    // Counted from the second fetch, not the first, because a successful fetch restarts the hour.
    now = now.addSecs(3600);
    server.answer(503, "down");
    EXPECT_EQ(rate(QStringLiteral("EUR"), QStringLiteral("USD")), 1.2);
    EXPECT_EQ(server.requests, 3);
    // the failure left the cache stale, so the next call asks again
    EXPECT_EQ(rate(QStringLiteral("EUR"), QStringLiteral("USD")), 1.2);
    EXPECT_EQ(server.requests, 4);
}

TEST_F(CurrencyServiceTest, AFailedFetchSaysWhyAndKeepsTheLastRatesWithTheirDate) {
    const ExpectedLog currencyFetchFailed(QStringLiteral("com.quorlin.app.CurrencyService"),
                                          QStringLiteral("Currency fetch failed"));
    const ExpectedLog badStatus(QStringLiteral("com.quorlin.app.CurrencyService"),
                                QStringLiteral("Frankfurter API returned"));
    // Like the fixture's rate, but returns the whole answer, with the date of the rates and the
    // error.
    auto convert = [&](const QString& from, const QString& to) {
        bool answered = false;
        CurrencyService::Answer result;
        service.convert(from, to, [&](const CurrencyService::Answer& a) {
            result = a;
            answered = true;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return result;
    };
    // Nothing has been fetched yet, so the failure has no older rates to fall back on and carries
    // the reason alone.
    server.answer(503, "down");
    const CurrencyService::Answer none = convert("EUR", "USD");
    EXPECT_EQ(none.rate, std::nullopt);
    EXPECT_EQ(none.ratesDate, std::nullopt);
    EXPECT_EQ(none.error, "the rate service answered HTTP 503");

    server.answer(200, R"({"base":"EUR","date":"2026-12-16","rates":{"USD":1.2}})");
    const CurrencyService::Answer fresh = convert("EUR", "USD");
    EXPECT_EQ(fresh.rate, 1.2);
    // The date is given only with rates kept past a failed refresh; a fresh answer leaves it
    // empty.
    EXPECT_EQ(fresh.ratesDate, std::nullopt);
    EXPECT_EQ(fresh.error, std::nullopt);

    now = now.addSecs(3600);
    server.answer(200, "not json");
    const CurrencyService::Answer stale = convert("EUR", "USD");
    EXPECT_EQ(stale.rate, 1.2);
    // This is the date from the last good body, not that of the test clock, which stands at 17
    // December.
    EXPECT_EQ(stale.ratesDate, QDate(2026, 12, 16));
    ASSERT_TRUE(stale.error);
    EXPECT_TRUE(stale.error->startsWith("the rate service's answer could not be read")) << stale.error->toStdString();
}

TEST_F(CurrencyServiceTest, UndecodableRepliesGiveNoRate) {
    const ExpectedLog currencyFetchFailed(QStringLiteral("com.quorlin.app.CurrencyService"),
                                          QStringLiteral("Currency fetch failed"));
    // These all arrive with status 200, so the refusal must come from decoding. In the fourth the
    // rate is a string, which is not converted to a number.
    const char* const bodies[] = {
        R"({"base":"EUR","rates":{"USD":1.1}})",                  // no "date"
        R"({"date":"2026-12-17","rates":{"USD":1.1}})",           // no "base"
        R"({"base":"EUR","date":"2026-12-17","rates":[1.1]})",    // rates not an object
        R"({"base":"EUR","date":"2026-12-17","rates":{"USD":"1.1"}})",
        "not json",
    };
    int expectedRequests = 0;
    for (const char* body : bodies) {
        server.answer(200, body);
        EXPECT_EQ(rate(QStringLiteral("EUR"), QStringLiteral("USD")), std::nullopt) << body;
        EXPECT_EQ(server.requests, ++expectedRequests) << "every call after a failure asks again";
    }
}

TEST(CurrencyServiceOffline, NoServerGivesNoRateAndTriesAgain) {
    const ExpectedLog currencyFetchFailed(QStringLiteral("com.quorlin.app.CurrencyService"),
                                          QStringLiteral("Currency fetch failed"));
    // Listening on a port and closing it again yields an address where a connection is refused at
    // once instead of timing out.
    QTcpServer probe; // a port that was free a moment ago and now has no listener
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    CurrencyService service(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool answered = false;
        // Starts with a value so that the empty result below must have been written by the
        // callback.
        std::optional<double> result = 0.0;
        service.rate(QStringLiteral("EUR"), QStringLiteral("USD"), [&](std::optional<double> r) {
            result = r;
            answered = true;
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        EXPECT_EQ(result, std::nullopt);
    }
    // The reason is the transport's own.
    bool answered = false;
    CurrencyService::Answer answer;
    service.convert(QStringLiteral("EUR"), QStringLiteral("USD"), [&](const CurrencyService::Answer& a) {
        answer = a;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_TRUE(answer.error);
    // Compared loosely, since the wording belongs to the network layer and not to the service.
    EXPECT_TRUE(answer.error->contains("refused", Qt::CaseInsensitive)) << answer.error->toStdString();
}

// An answer past the limit (1 MiB unless the service is given another) fails the fetch with a clear reason.
TEST(CurrencyServiceOversized, AnAnswerPastTheLimitFailsTheFetch) {
    const ExpectedLog currencyFetchFailed(QStringLiteral("com.quorlin.app.CurrencyService"),
                                          QStringLiteral("Currency fetch failed"));
    using Shape = OversizedAnswerPeer::Shape;
    // A limit of 0 means the service keeps its default. The second case declares 128 KiB against a
    // limit of 64 KiB, and the message has to name the limit in force.
    const struct { const char* name; OversizedAnswerPeer::Answer answer; qint64 limit; const char* error; } cases[] = {
        {"endless", {Shape::endless}, 0, "the rate service's answer could not be read (The answer is larger than 1 MiB.)"},
        {"declared past the limit", {Shape::declaredLength, 128 * 1024}, 64 * 1024,
         "the rate service's answer could not be read (The answer is larger than 64 KiB.)"},
        // Refusals too, which Qt's own client keeps whole before handing any of it over.
        {"endless 401", {Shape::endless, 0, 401}, 0, "the rate service's answer could not be read (The answer is larger than 1 MiB.)"},
        {"endless 407", {Shape::endless, 0, 407}, 0, "the rate service's answer could not be read (The answer is larger than 1 MiB.)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer and service for every case, so neither cached rates nor a changed limit carry
        // over.
        OversizedAnswerPeer peer(c.answer);
        CurrencyService service(peer.url());
        if (c.limit) service.setMaxAnswerBytes(c.limit);
        // The optional doubles as the flag that the callback has run, as even a failed fetch
        // delivers an answer.
        std::optional<CurrencyService::Answer> answer;
        service.convert(QStringLiteral("EUR"), QStringLiteral("USD"), [&](const CurrencyService::Answer& a) { answer = a; });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 15000));
        EXPECT_EQ(answer->rate, std::nullopt);
        EXPECT_EQ(answer->error, QString::fromUtf8(c.error));
        if (c.answer.shape == Shape::endless) {
            // Reporting the error is not enough: the client must also drop the connection, or the
            // peer would go on sending.
            EXPECT_TRUE(peer.waitForHangUp());
            // The bound is 32 MiB, well above the 1 MiB limit, because the peer also counts bytes
            // that were still in socket buffers when the client stopped.
            EXPECT_LT(peer.bytesSent(), qint64(32) << 20); // stopped near the limit, not at the peer's 128 MiB
        }
    }
}
