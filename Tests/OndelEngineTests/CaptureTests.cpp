#include "ondel/Capture.h"

#include "EngineProcess.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace ondel;

namespace {

// The microphone stream on the private server's pipe, in this process.
class OndelCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sound.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
        capture = std::make_unique<Capture>(sound.soundServer());
        QObject::connect(capture.get(), &Capture::samples, [this](const QByteArray& pcm) { received += pcm.size(); });
    }
    bool acquire(Capture::User user) {
        std::optional<std::optional<QString>> outcome;
        capture->acquire(user, QStringLiteral("system-default"), [&](std::optional<QString> failure) { outcome = failure; });
        return waitUntil([&] { return outcome.has_value(); }, 10000) && !outcome->has_value();
    }
    // Whether `bytes` more arrive within a few seconds.
    bool arrives(qsizetype bytes) {
        const qint64 before = received;
        if (!sound.feed(QByteArray(bytes, '\x10'))) return false;
        return waitUntil([&] { return received - before >= bytes; }, 5000);
    }

    EngineProcess sound;
    std::unique_ptr<Capture> capture;
    qint64 received = 0;
};

// The sound server stopped for a scope, as a server starved of processor time; it runs again at the end.
class StoppedSoundServer {
public:
    explicit StoppedSoundServer(EngineProcess& sound) : m_sound(sound) { m_sound.pauseSoundServer(); }
    ~StoppedSoundServer() { resume(); }
    void resume() { m_sound.resumeSoundServer(); }

private:
    EngineProcess& m_sound;
};

// What the microphone took in before a release reaches the user before the release ends, however late the server
// hands it over: here the server has not even read it from the microphone when the release starts.
TEST_F(OndelCapture, AReleaseEndsOnlyOnceEverythingRecordedBeforeItHasArrived) {
    ASSERT_TRUE(acquire(Capture::User::dictation));
    ASSERT_TRUE(arrives(3200));
    const qint64 before = received;
    StoppedSoundServer stopped(sound);
    const QByteArray tail(32000, '\x10'); // one second; the microphone's pipe holds it
    ASSERT_TRUE(sound.feed(tail));
    std::optional<qint64> atRelease;
    capture->release(Capture::User::dictation, [&] { atRelease = received; });
    QTest::qWait(150); // the server stays stopped a while
    stopped.resume();
    ASSERT_TRUE(waitUntil([&] { return atRelease.has_value(); }, 10000));
    EXPECT_EQ(*atRelease - before, tail.size());
    EXPECT_FALSE(capture->holds(Capture::User::dictation));
}

// A server that does not answer at all holds a release up for a moment only.
TEST_F(OndelCapture, AReleaseEndsWhileTheServerDoesNotAnswer) {
    ASSERT_TRUE(acquire(Capture::User::dictation));
    ASSERT_TRUE(arrives(3200));
    StoppedSoundServer stopped(sound);
    bool released = false;
    capture->release(Capture::User::dictation, [&] { released = true; });
    ASSERT_TRUE(waitUntil([&] { return released; }, 10000));
    EXPECT_FALSE(capture->holds(Capture::User::dictation));
}

TEST_F(OndelCapture, AHoldTakenWhileTheLastReleaseCollectsItsTailKeepsTheStream) {
    ASSERT_TRUE(acquire(Capture::User::dictation));
    ASSERT_TRUE(arrives(3200));
    bool released = false;
    capture->release(Capture::User::dictation, [&] { released = true; });
    ASSERT_TRUE(acquire(Capture::User::dictation)); // before the release has ended
    ASSERT_TRUE(waitUntil([&] { return released; }));
    EXPECT_TRUE(capture->holds(Capture::User::dictation));
    EXPECT_TRUE(arrives(32000));
}

TEST_F(OndelCapture, TwoUsersShareOneStreamUntilTheLastLetsGo) {
    ASSERT_TRUE(acquire(Capture::User::meeting));
    ASSERT_TRUE(acquire(Capture::User::dictation));
    bool released = false;
    capture->release(Capture::User::dictation, [&] { released = true; });
    ASSERT_TRUE(waitUntil([&] { return released; }));
    EXPECT_FALSE(capture->holds(Capture::User::dictation));
    EXPECT_TRUE(capture->holds(Capture::User::meeting));
    EXPECT_TRUE(arrives(32000));
    released = false;
    capture->release(Capture::User::meeting, [&] { released = true; });
    ASSERT_TRUE(waitUntil([&] { return released; }));
    EXPECT_FALSE(capture->holds(Capture::User::meeting));
}

} // namespace
