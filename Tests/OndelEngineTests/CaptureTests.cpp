#include "ondel/Capture.h"

#include "EngineProcess.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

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
