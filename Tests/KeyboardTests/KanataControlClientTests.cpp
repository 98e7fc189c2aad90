/*
 * Runs the control client and the layer listener over real local connections to a fake peer that
 * plays a script or sends lines on demand. The client tests make a blocking call, then compare its
 * result and, in part, the line the peer received. The listener tests gather callbacks in a locked
 * list, because they arrive from another thread, and wait until the list has the expected length.
 * Timeouts and pauses run in real time, so the limits on elapsed time are wide.
 */
#include "HaldenCore/Keyboard/KanataControlClient.h"
#include "HaldenCore/Keyboard/KanataLayerListener.h"
#include "Support/FakeKanataPeer.h"
#include "Support/TestFolders.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using Peer = FakeKanataPeer;
using RK = KanataReloadError::Kind;

namespace {

// A port with nobody listening: bound once, then released.
quint16 closedPort() {
    QTcpServer server;
    // Port 0 lets the system pick a free port. Its number has to be read before close(), because a
    // server that isn't listening reports 0.
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

TEST(KanataControlClient, ReloadReplies) {
    struct Case {
        const char* name;
        QList<Peer::Step> script;
        std::optional<KanataReloadError> expected; // none: success
    };
    // Replies are judged line by line. Layer events, blank lines, text that isn't JSON and arrays
    // are passed over until an answer comes. The split case cuts "LayerChange" and
    // "ConfigFileReload" in two, so pieces must be joined across reads before they are parsed. A
    // timeout_ms field beats ok being true, and a last line without a line feed still counts once
    // the peer hangs up.
    const Case cases[] = {
        {"config file reload", {Peer::awaitLine(), Peer::send("{\"ConfigFileReload\":{}}\n")}, std::nullopt},
        {"ok result", {Peer::awaitLine(), Peer::send("{\"ReloadResult\":{\"ok\":true}}\n")}, std::nullopt},
        {"ok false", {Peer::awaitLine(), Peer::send("{\"ReloadResult\":{\"ok\":false}}\n")},
         KanataReloadError::rejected("the new config didn't load")},
        {"timeout wins over ok", {Peer::awaitLine(), Peer::send("{\"ReloadResult\":{\"ok\":true,\"timeout_ms\":500}}\n")},
         KanataReloadError::of(RK::timedOut)},
        {"events before the reply, split and merged lines",
         {Peer::awaitLine(), Peer::send("{\"LayerChange\":{\"new\":\"nav\"}}\n{\"Layer"), Peer::pause(30),
          Peer::send("Change\":{\"new\":\"base\"}}\n\nnot json\n[1,2]\n{\"Config"), Peer::pause(30),
          Peer::send("FileReload\":{}}\n")},
         std::nullopt},
        {"last line without line feed", {Peer::awaitLine(), Peer::send("{\"ConfigFileReload\":{}}"), Peer::hangUp()}, std::nullopt},
        {"error without msg", {Peer::awaitLine(), Peer::send("{\"status\":\"Error\"}\n")}, KanataReloadError::rejected("unknown error")},
        {"empty Error object is no error",
         {Peer::awaitLine(), Peer::send("{\"Error\":{}}\n{\"Error\":{\"msg\":\"bad\"}}\n")}, KanataReloadError::rejected("bad")},
        {"hang up without answer", {Peer::awaitLine(), Peer::hangUp()}, KanataReloadError::of(RK::invalidResponse)},
    };
    for (const Case& c : cases) {
        // A new peer for each case, so that the first received line belongs to this reload.
        Peer peer;
        peer.setScript(c.script);
        const auto result = KanataControlClient::reload(peer.port());
        if (c.expected) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), *c.expected) << c.name;
        } else {
            EXPECT_TRUE(result) << c.name << ": " << (result ? "" : result.error().description().toStdString());
        }
        // value(0) gives a default value when nothing was received, so a missing request shows up
        // as a failed comparison and not as a crash.
        EXPECT_EQ(peer.receivedLines().value(0), "{\"Reload\":{}}") << c.name;
    }
}

TEST(KanataControlClient, Descriptions) {
    EXPECT_EQ(KanataReloadError::rejected("the new config didn't load").description(),
              "Kanata rejected the reload: the new config didn't load");
    EXPECT_EQ(KanataReloadError::of(RK::timedOut).description(), "Kanata didn't finish reloading in time.");
    EXPECT_EQ(KanataReloadError::of(RK::invalidResponse).description(), "Kanata didn't confirm the reload.");
}

TEST(KanataControlClient, NobodyListeningNamesThePortAsked) {
    const quint16 port = closedPort();
    // Both commands have to report the port they were given, which helps when the service uses a
    // port other than the usual one.
    for (const auto& result : {KanataControlClient::reload(port), KanataControlClient::changeLayer("x", port)}) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().description(), QString("Kanata isn't listening on localhost:%1.").arg(port));
    }
    const auto layer = KanataControlClient::currentLayerName(port);
    ASSERT_FALSE(layer);
    EXPECT_EQ(layer.error(), KanataReloadError::unavailable(port));
}

TEST(KanataControlClient, CurrentLayerName) {
    {
        Peer peer;
        // The layer event comes first and carries a name too. Taking it for the answer would
        // return "x" instead of "typing-mode".
        peer.setScript({Peer::awaitLine(), Peer::send("{\"LayerChange\":{\"new\":\"x\"}}\n{\"CurrentLayerName\":{\"name\":\"typing-mode\"}}\n")});
        EXPECT_EQ(KanataControlClient::currentLayerName(peer.port()), QString("typing-mode"));
        EXPECT_EQ(peer.receivedLines().value(0), "{\"RequestCurrentLayerName\":{}}");
    }
    {
        Peer peer;
        peer.setScript({Peer::awaitLine(), Peer::send("{\"Error\":{\"msg\":\"no\"}}\n")});
        EXPECT_EQ(KanataControlClient::currentLayerName(peer.port()).error(), KanataReloadError::rejected("no"));
    }
    {
        Peer peer;
        // An answer without a name is not accepted as an empty layer name; once the peer hangs up,
        // the call ends as an invalid response.
        peer.setScript({Peer::awaitLine(), Peer::send("{\"CurrentLayerName\":{}}\n"), Peer::hangUp()});
        EXPECT_EQ(KanataControlClient::currentLayerName(peer.port()).error(), KanataReloadError::of(RK::invalidResponse));
    }
    {
        Peer peer; // answers nothing: the 2 s limit
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(KanataControlClient::currentLayerName(peer.port()).error(), KanataReloadError::of(RK::timedOut));
        // The lower limit sits a little under 2 s to allow for timer inaccuracy, the upper one
        // leaves room for a slow machine.
        EXPECT_GE(timer.elapsed(), 1900);
        EXPECT_LT(timer.elapsed(), 4000);
    }
}

TEST(KanataControlClient, ChangeLayer) {
    // Quotes in a layer name must be escaped, or the name would end the JSON string early and the
    // command would be unreadable.
    EXPECT_EQ(KanataControlClient::changeLayerCommand("nav \"x\""), "{\"ChangeLayer\":{\"new\":\"nav \\\"x\\\"\"}}");
    {
        Peer peer; // holds the connection open without a word: success after about 0.3 s
        peer.setScript({Peer::awaitLine(), Peer::pause(700)});
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(KanataControlClient::changeLayer("nav", peer.port()));
        // Silence is taken as success, so the call has to wait long enough for an error to arrive.
        // The lower limit shows that it does not return at once, the upper one that it doesn't
        // wait for a full timeout.
        EXPECT_GE(timer.elapsed(), 250);
        EXPECT_LT(timer.elapsed(), 1500);
        EXPECT_EQ(peer.receivedLines().value(0), "{\"ChangeLayer\":{\"new\":\"nav\"}}");
    }
    {
        Peer peer;
        // A layer event does not end the wait as success: the error after it still has to be
        // noticed. Here the message stands beside the status and not inside an Error object.
        peer.setScript({Peer::awaitLine(), Peer::send("{\"LayerChange\":{\"new\":\"a\"}}\n{\"status\":\"Error\",\"msg\":\"no layer nav\"}\n")});
        EXPECT_EQ(KanataControlClient::changeLayer("nav", peer.port()).error(), KanataReloadError::rejected("no layer nav"));
    }
    {
        Peer peer;
        peer.setScript({Peer::awaitLine(), Peer::hangUp()});
        // Hanging up without a word counts as success here, while the same silence makes a reload
        // fail with invalidResponse.
        EXPECT_TRUE(KanataControlClient::changeLayer("nav", peer.port()));
    }
}

namespace {

// Gathers the listener's callbacks for the test thread. The lock guards both sides, and all()
// returns a copy, so a caller can compare the values while new ones come in.
struct Reports {
    std::mutex mutex;
    QList<std::optional<QString>> values;
    void add(const std::optional<QString>& value) {
        std::lock_guard guard(mutex);
        values.append(value);
    }
    QList<std::optional<QString>> all() {
        std::lock_guard guard(mutex);
        return values;
    }
};

} // namespace

TEST(KanataLayerListener, ReportsChangesOnceAndNoLayerWhenTheConnectionEnds) {
    Peer peer;
    peer.setScript({});
    Reports reports;
    // The callback refers to the list, which is declared first and so outlives the listener. The
    // port is handed over as a function, not as a number.
    KanataLayerListener listener([&](const std::optional<QString>& layer) { reports.add(layer); },
                                 [port = peer.port()] { return port; });
    listener.start();
    // Waits for the connection, since lines pushed earlier would have nobody to go to.
    ASSERT_TRUE(waitUntil([&] { return peer.openConnections() == 1; }));
    peer.push("{\"LayerChange\":{\"new\":\"nav\"}}\n{\"LayerChange\":{\"new\":\"nav\"}}\n{\"CurrentLayerName\":{\"name\":\"q\"}}\n");
    peer.push("{\"LayerChange\":{\"new\":\"base\"}}\n");
    // Four lines make two reports: the repeated "nav" is dropped and the CurrentLayerName answer
    // is not treated as a change.
    ASSERT_TRUE(waitUntil([&] { return reports.all().size() == 2; }));
    peer.hangUpAll();
    ASSERT_TRUE(waitUntil([&] { return reports.all().size() == 3; }));
    EXPECT_EQ(reports.all(), (QList<std::optional<QString>>{QString("nav"), QString("base"), std::nullopt}));

    // It comes back after its pause and reports the same name again after the loss.
    ASSERT_TRUE(waitUntil([&] { return peer.openConnections() == 1; }, 8000));
    // "base" was also the last name before the loss. It must be reported again because the empty
    // report in between told the receiver that there is no layer.
    peer.push("{\"LayerChange\":{\"new\":\"base\"}}\n");
    ASSERT_TRUE(waitUntil([&] { return reports.all().size() == 4; }));
    EXPECT_EQ(reports.all().last(), QString("base"));
    listener.stop();
}

TEST(KanataLayerListener, WithoutKanataReportsNoLayerOnce) {
    Reports reports;
    KanataLayerListener listener([&](const std::optional<QString>& layer) { reports.add(layer); },
                                 [port = closedPort()] { return port; });
    listener.start();
    ASSERT_TRUE(waitUntil([&] { return reports.all().size() == 1; }));
    // Gives a second, unwanted report time to arrive; without this wait the comparison would pass
    // too early.
    QTest::qWait(300);
    EXPECT_EQ(reports.all(), (QList<std::optional<QString>>{std::nullopt}));
}

TEST(KanataLayerListener, StopWhileReadingEndsPromptlyWithoutACallback) {
    Peer peer;
    peer.setScript({});
    Reports reports;
    // Held by pointer so that the destructor runs inside the timed part, at reset(), and not at
    // the end of the test.
    auto listener = std::make_unique<KanataLayerListener>([&](const std::optional<QString>& layer) { reports.add(layer); },
                                                          [port = peer.port()] { return port; });
    listener->start();
    ASSERT_TRUE(waitUntil([&] { return peer.openConnections() == 1; }));
    QElapsedTimer timer;
    timer.start();
    listener->stop();
    listener.reset(); // joins the thread
    EXPECT_LT(timer.elapsed(), 1000);
    // A connection lost by itself is reported as no layer, but a requested stop must stay silent.
    EXPECT_TRUE(reports.all().isEmpty());
}

TEST(KanataLayerListener, StartingAgainReplacesTheSession) {
    Peer peer;
    peer.setScript({});
    Reports reports;
    KanataLayerListener listener([&](const std::optional<QString>& layer) { reports.add(layer); },
                                 [port = peer.port()] { return port; });
    listener.start();
    ASSERT_TRUE(waitUntil([&] { return peer.connectionCount() == 1; }));
    listener.start();
    // Two connections in total with one still open shows that the first session has ended. If both
    // were alive, the push below could be reported twice.
    ASSERT_TRUE(waitUntil([&] { return peer.connectionCount() == 2 && peer.openConnections() == 1; }));
    peer.push("{\"LayerChange\":{\"new\":\"vim\"}}\n");
    ASSERT_TRUE(waitUntil([&] { return reports.all().size() == 1; }));
    // Leaves time for a duplicate report from the old session to show up.
    QTest::qWait(100);
    EXPECT_EQ(reports.all(), (QList<std::optional<QString>>{QString("vim")}));
}
