// The dictation shortcut diagram: scripts, the tape's geometry at a moment, playback rules and a render.
#include "Halden/Settings/ShortcutBehaviorDiagram.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

using M = TranscriptionShortcutMode;
const QSizeF tape(128, 25);
constexpr double cursorX = 123; // width − 5

TEST(ShortcutBehaviorDiagram, ScriptsEndWithTheKeyUpAndHatchOnlyHandsFreeParts) {
    struct Case {
        M mode;
        QList<bool> handsFree; // per recording at the final frame
    } cases[] = {{M::toggle, {true}}, {M::pushToTalk, {false}}, {M::hybrid, {false, true}}};
    for (const Case& c : cases) {
        const auto script = ShortcutBehaviorScript::forMode(c.mode);
        EXPECT_FALSE(script.isKeyDown(2900)) << int(c.mode);
        const auto frame = ShortcutTapeFrame::at(script, 2900, tape);
        ASSERT_EQ(frame.recordings.size(), c.handsFree.size());
        for (int i = 0; i < c.handsFree.size(); ++i)
            EXPECT_EQ(frame.recordings[i].handsFree.has_value(), c.handsFree[i]) << int(c.mode) << " recording " << i;
        EXPECT_EQ(frame.cursor, QRectF(122.25, 0, 1.5, 25));
    }
    // Range ends are included.
    const auto toggle = ShortcutBehaviorScript::forMode(M::toggle);
    EXPECT_TRUE(toggle.isKeyDown(300));
    EXPECT_TRUE(toggle.isKeyDown(440));
    EXPECT_FALSE(toggle.isKeyDown(441));
}

TEST(ShortcutBehaviorDiagram, TapeGeometryAtAMoment) {
    const auto push = ShortcutBehaviorScript::forMode(M::pushToTalk);
    // Before anything happened nothing is drawn; mid-press the press reaches exactly to the cursor.
    EXPECT_TRUE(ShortcutTapeFrame::at(push, 200, tape).presses.isEmpty());
    const auto mid = ShortcutTapeFrame::at(push, 1000, tape);
    ASSERT_EQ(mid.presses.size(), 1);
    EXPECT_DOUBLE_EQ(mid.presses[0].right(), cursorX);
    EXPECT_NEAR(mid.presses[0].left(), cursorX - cursorX / 3000 * 700, 1e-9);
    EXPECT_DOUBLE_EQ(mid.recordings[0].clip.right(), cursorX);

    // A 140 ms tap is drawn at least 7 wide once it has ended.
    const auto toggle = ShortcutBehaviorScript::forMode(M::toggle);
    const auto later = ShortcutTapeFrame::at(toggle, 1500, tape);
    EXPECT_GE(later.presses[0].width(), 7.0);
    // The toggle recording is held up to the release at 440 ms, then hands-free up to now.
    const auto& rec = later.recordings[0];
    ASSERT_TRUE(rec.handsFree.has_value());
    EXPECT_DOUBLE_EQ(rec.held.right(), rec.handsFree->left());
    EXPECT_DOUBLE_EQ(rec.handsFree->right(), cursorX);
}

TEST(ShortcutBehaviorDiagram, PlaybackRulesAndReducedMotion) {
    ShortcutBehaviorDiagram still(M::toggle, false, QStringLiteral("Alt+D"));
    still.setReduceMotion(true);
    still.show();
    still.setHovered(true);
    still.setSelected(true);
    EXPECT_FALSE(still.isPlaying());
    EXPECT_EQ(still.currentTime(), ShortcutBehaviorDiagram::playbackMs);

    ShortcutBehaviorDiagram diagram(M::hybrid, false, std::nullopt);
    diagram.setReduceMotion(false);
    diagram.show(); // appearing plays once
    ASSERT_TRUE(diagram.isPlaying());
    QTest::qWait(60);
    diagram.setHovered(true); // no restart while running
    EXPECT_GE(diagram.currentTime(), 50);
    // Reduce motion turned on mid-playback shows the final frame at once.
    diagram.setReduceMotion(true);
    EXPECT_EQ(diagram.currentTime(), ShortcutBehaviorDiagram::playbackMs);
    diagram.setReduceMotion(false);
    // After the reset a hover plays again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !diagram.isPlaying(); }, 4000));
    diagram.setHovered(true);
    EXPECT_TRUE(diagram.isPlaying());
    EXPECT_LT(diagram.currentTime(), 1000);
}

TEST(ShortcutBehaviorDiagram, RendersCapTapeAndAccentRecording) {
    ShortcutBehaviorDiagram diagram(M::toggle, true, QStringLiteral("Ctrl+Alt+Shift+Super+Space"));
    diagram.setReduceMotion(true);
    diagram.resize(diagram.sizeHint());
    // A long label widens the cap instead of being cut.
    EXPECT_GT(diagram.sizeHint().width(), 36 + 10 + 128 + 40);
    QImage image(diagram.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    diagram.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // no window background
    ASSERT_TRUE(image.save(QDir::temp().filePath("quorlin-shortcut-diagram.png")));
    // The recording lane near the cursor is the accent colour (hands-free part, lighter), the press lane is not.
    const int x = diagram.width() - 2 - 128 + 100; // tape x 100: about 2340 ms, hands-free
    const int tapeTop = (diagram.height() - 25) / 2;
    const QColor lane = image.pixelColor(x, tapeTop + 18);
    const QColor accent = QNColors::accent(&diagram);
    EXPECT_GT(lane.alpha(), 0);
    EXPECT_LT(std::abs(lane.hue() - accent.hue()), 12) << lane.name().toStdString();
    EXPECT_EQ(image.pixelColor(x, tapeTop + 12).alpha(), 0); // between the lanes
}

} // namespace
