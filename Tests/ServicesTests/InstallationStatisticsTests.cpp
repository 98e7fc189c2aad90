/*
 * Runs InstallationStatistics against a small HTTP server inside the test process and checks what
 * is sent, when, and what is stored afterwards. StatisticsPeer answers on its own threads, records
 * requests under a mutex and takes the status and delay of its answer from atomics the test sets.
 * The fixture gives each test a fresh peer and settings file, so a test starts without identifier
 * or last success. reportIfDue takes the time as an argument, so a day can pass without waiting;
 * settled() then waits for the request to end before results are compared.
 */
#include "HaldenCore/Services/InstallationStatistics.h"

#include "Support/OversizedAnswerPeer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// The statistics server: records each report and answers with the status it is told.
class StatisticsPeer {
public:
    struct Report {
        std::string method, path, contentType, userAgent, body;
    };

    StatisticsPeer() {
        m_server.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The lock covers the recording but not the delay below, so reports() can already
                // see a request whose answer is still held back; the cancelling test depends on
                // that.
                std::lock_guard lock(m_mutex);
                m_reports.push_back({request.method, request.path, request.get_header_value("Content-Type"),
                                     request.get_header_value("User-Agent"), request.body});
            }
            if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
            response.status = status;
        });
        m_server.set_keep_alive_max_count(1);
        // Binding before the thread starts means m_port is set before a test can build an address
        // from it; the loop below holds the constructor back until the server runs.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StatisticsPeer() {
        m_server.stop();
        m_thread.join();
    }
    QUrl baseUrl(const QString& path = {}) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }
    // Hands out a copy taken under the lock, because the server's threads may append to the vector
    // while the test reads.
    std::vector<Report> reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }
    size_t count() { return reports().size(); }

    // Atomic because the test changes them while server threads read them. 204 is the answer that
    // counts as success, so a test that leaves status alone gets a successful report.
    std::atomic<int> status{204};
    std::atomic<int> delayMs{0};

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<Report> m_reports;
};

class InstallationStatisticsTest : public ::testing::Test {
protected:
    // For base, nullopt selects the peer's address, while an empty QUrl is passed on as it is and
    // stands for no server; for version, nullopt itself is passed on and means none.
    std::unique_ptr<InstallationStatistics> make(std::optional<QString> version = QStringLiteral("1.4.2"),
                                                 std::optional<QUrl> base = std::nullopt) {
        return std::make_unique<InstallationStatistics>(defaults, version, base.value_or(peer.baseUrl()));
    }
    // Also true at once when nothing was started, so callers check the peer's count or the stored
    // keys as well to tell a finished report from one that was not sent.
    bool settled(InstallationStatistics& statistics) {
        return waitUntil([&] { return !statistics.hasRequestInFlight(); }, 5000);
    }

    StatisticsPeer peer;
    // Declared before defaults, which takes a path inside it; members are destroyed in reverse, so
    // the folder outlives the settings object.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
};

TEST_F(InstallationStatisticsTest, FirstStartSendsOneAnonymousReportAndRemembersIt) {
    auto statistics = make();
    EXPECT_TRUE(statistics->isEnabled());
    statistics->reportIfDue(now);
    ASSERT_TRUE(settled(*statistics));

    const auto reports = peer.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].method, "POST");
    EXPECT_EQ(reports[0].path, "/api/statistics/installation");
    EXPECT_EQ(reports[0].contentType, "application/json");
    EXPECT_EQ(reports[0].userAgent, "Quorlin");
    const QString id = defaults.value(InstallationStatistics::idKey).toString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(id).hasMatch());
    EXPECT_EQ(QByteArray::fromStdString(reports[0].body),
              QStringLiteral("{\"installationId\":\"%1\",\"version\":\"1.4.2\"}").arg(id).toUtf8());
    // The stored time is the one handed to reportIfDue, not the moment the answer arrived, which
    // makes the day limit below exact: 86399 seconds is one short of 24 × 3600 = 86400.
    EXPECT_EQ(defaults.value(InstallationStatistics::lastSuccessKey).toDateTime(), now);

    // Within a day nothing more; after a day the same identifier again.
    statistics->reportIfDue(now.addSecs(86399));
    EXPECT_FALSE(statistics->hasRequestInFlight());
    statistics->reportIfDue(now.addSecs(86400));
    ASSERT_TRUE(settled(*statistics));
    ASSERT_EQ(peer.count(), 2u);
    EXPECT_TRUE(QByteArray::fromStdString(peer.reports()[1].body).contains(id.toUtf8()));
}

TEST_F(InstallationStatisticsTest, OnlyNoContentCountsAsSuccess) {
    peer.status = 200;
    auto statistics = make();
    statistics->reportIfDue(now);
    ASSERT_TRUE(settled(*statistics));
    EXPECT_FALSE(defaults.contains(InstallationStatistics::lastSuccessKey));
    statistics->reportIfDue(now.addSecs(3600)); // the next hourly check sends again
    ASSERT_TRUE(settled(*statistics));
    EXPECT_EQ(peer.count(), 2u);
}

// The server's answer is not kept: an endless one ends the report at once, unsuccessful, and the client hangs up;
// a refusal (401, 407) too, which Qt's own client keeps whole before handing any of it over.
TEST_F(InstallationStatisticsTest, AnEndlessAnswerEndsTheReport) {
    for (const int status : {200, 401, 407}) {
        SCOPED_TRACE(status);
        OversizedAnswerPeer::Answer shape;
        shape.status = status;
        OversizedAnswerPeer endless(shape);
        auto statistics = make(QStringLiteral("1.4.2"), endless.url());
        statistics->reportIfDue(now);
        ASSERT_TRUE(settled(*statistics));
        EXPECT_EQ(endless.requestCount(), 1);
        EXPECT_FALSE(defaults.contains(InstallationStatistics::lastSuccessKey));
        EXPECT_TRUE(endless.waitForHangUp());
        // 32 << 20 is 33,554,432 bytes, or 32 MiB, a quarter of what the peer would send, which
        // leaves room for data already in socket buffers.
        EXPECT_LT(endless.bytesSent(), qint64(32) << 20); // stopped near the limit, not at the peer's 128 MiB
    }
}

TEST_F(InstallationStatisticsTest, OneRequestAtATimeAndSwitchingOffCancelsIt) {
    peer.delayMs = 400;
    auto statistics = make();
    statistics->reportIfDue(now);
    statistics->reportIfDue(now);
    ASSERT_TRUE(statistics->hasRequestInFlight());
    // Waiting for the arrival gives the later count its meaning: the one request has reached the
    // peer, so a count still at 1 shows that nothing was sent again.
    ASSERT_TRUE(waitUntil([&] { return peer.count() == 1; }));
    statistics->setEnabled(false);
    EXPECT_FALSE(statistics->hasRequestInFlight());
    // 600 ms outlasts the 400 ms delay, so an answer that still got through would have been
    // handled by now.
    QTest::qWait(600);
    EXPECT_EQ(peer.count(), 1u);
    EXPECT_FALSE(defaults.contains(InstallationStatistics::lastSuccessKey)) << "a cancelled report records nothing";
    EXPECT_EQ(defaults.value(InstallationStatistics::enabledKey).toBool(), false);

    // Switching on again reports at once when due.
    peer.delayMs = 0;
    statistics->setEnabled(true);
    ASSERT_TRUE(settled(*statistics));
    EXPECT_EQ(peer.count(), 2u);
}

TEST_F(InstallationStatisticsTest, StopCancelsAndStartIsIdempotent) {
    auto statistics = make();
    statistics->start();
    EXPECT_TRUE(statistics->isStarted());
    statistics->start(); // no second report
    statistics->stop();
    EXPECT_FALSE(statistics->isStarted());
    EXPECT_FALSE(statistics->hasRequestInFlight());
    QTest::qWait(200);
    // Zero or one, as stop() may cancel the request before or after it reaches the peer.
    EXPECT_LE(peer.count(), 1u);
    EXPECT_FALSE(defaults.contains(InstallationStatistics::lastSuccessKey));
}

TEST_F(InstallationStatisticsTest, NothingIsSentWithoutAddressVersionOrConsent) {
    struct Case {
        const char* name;
        std::optional<QString> version;
        QUrl base;
        bool enabled;
    };
    const QList<Case> cases = {
        {"no server address", QStringLiteral("1.0"), QUrl(), true},
        {"no version", std::nullopt, peer.baseUrl(), true},
        {"switched off", QStringLiteral("1.0"), peer.baseUrl(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setValue(InstallationStatistics::enabledKey, c.enabled);
        auto statistics = make(c.version, c.base);
        statistics->reportIfDue(now);
        EXPECT_FALSE(statistics->hasRequestInFlight());
        // No identifier is created unless a report goes out; the cases share the settings file, so
        // one created in an earlier case would show up here too.
        EXPECT_FALSE(defaults.contains(InstallationStatistics::idKey));
    }
    QTest::qWait(100);
    EXPECT_EQ(peer.count(), 0u);
    EXPECT_TRUE(InstallationStatistics::configuredBaseUrl().isEmpty()) << "the build names no server by default";
}

TEST_F(InstallationStatisticsTest, StoredStateIsReadBack) {
    defaults.setValue(InstallationStatistics::enabledKey, QStringLiteral("maybe"));
    EXPECT_TRUE(make()->isEnabled()) << "a value that is not a flag means on";
    defaults.setValue(InstallationStatistics::enabledKey, false);
    EXPECT_FALSE(make()->isEnabled());
    defaults.remove(InstallationStatistics::enabledKey);

    // A clock set back before the last success sends nothing; a last success that is not a date counts as none.
    defaults.setValue(InstallationStatistics::lastSuccessKey, now.addSecs(3600));
    auto statistics = make();
    statistics->reportIfDue(now);
    EXPECT_FALSE(statistics->hasRequestInFlight());
    // The same object is used on, so this also shows that the stored date and identifier are
    // looked up for a report and not just on construction.
    defaults.setValue(InstallationStatistics::lastSuccessKey, QStringLiteral("yesterday"));
    defaults.setValue(InstallationStatistics::idKey, QStringLiteral("kept-id"));
    statistics->reportIfDue(now);
    ASSERT_TRUE(settled(*statistics));
    ASSERT_EQ(peer.count(), 1u);
    EXPECT_TRUE(peer.reports()[0].body.find("\"kept-id\"") != std::string::npos);

    QSignalSpy changed(statistics.get(), &InstallationStatistics::isEnabledChanged);
    statistics->setEnabled(false);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(InstallationStatisticsTest, BaseAddressWithAPathKeepsIt) {
    // The trailing slash must not double up and /stats must survive: /stats/ plus
    // api/statistics/installation gives the path expected below. Resolving an absolute path
    // against the base would drop /stats.
    auto statistics = make(QStringLiteral("2.0"), peer.baseUrl("/stats/"));
    statistics->reportIfDue(now);
    ASSERT_TRUE(settled(*statistics));
    ASSERT_EQ(peer.count(), 1u);
    EXPECT_EQ(peer.reports()[0].path, "/stats/api/statistics/installation");
}

} // namespace
