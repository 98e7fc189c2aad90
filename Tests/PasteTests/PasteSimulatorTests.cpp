/*
 * Checks how clipboard entries are pasted: the simulator puts them on the pasteboard, has the key
 * stroke sent, and later puts the user's own content back. The fixture replaces the key stroke
 * with a lambda that records the clipboard at that moment, so a test sees exactly what the target
 * program would have received. The timing tests depend on the 300 ms restore delay set in SetUp(),
 * and their waits are chosen around it. The conversions itemFor() and itemForMultiple() are
 * checked directly with tables.
 */
#include "Paste/PasteSimulator.h"

#include "Support/ClipboardFixtures.h"
#include "Support/FakePasteboard.h"
#include "Support/TestFolders.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace ClipboardFixtures;

namespace {

class PasteSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        PasteSimulator::Services s;
        s.pasteboard = pasteboard;
        // Runs in place of the real key stroke. The size of pasted is therefore the number of
        // strokes so far, which the tests wait on.
        s.postPasteKeystroke = [this] { pasted.append(pasteboard->contents()); };
        s.restoreDelayMs = 300;
        simulator = std::make_unique<PasteSimulator>(s);
    }
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    QList<Pasteboard::Item> pasted; // the clipboard at each key stroke
    // Declared last and so destroyed first, while pasteboard and pasted, which its lambda uses,
    // still exist.
    std::unique_ptr<PasteSimulator> simulator;
};

// Two types, so that a restore which kept only the plain text would fail the comparison.
const Pasteboard::Item users{{"text/html", "<b>mine</b>"}, {"text/plain", "mine"}};

TEST_F(PasteSimulatorTest, ABurstOfPastesRestoresTheUsersOwnClipboard) {
    pasteboard->setContents(users);
    int firstSettled = 0, secondSettled = 0;
    simulator->paste(text("one"), 10, true, [&] { ++firstSettled; });
    // Long enough for the first stroke, shorter than the 300 ms restore delay. The second paste
    // thus finds "one" on the clipboard with a restore pending, and must carry on the saved user
    // content instead of saving "one".
    QTest::qWait(100);
    simulator->paste(text("two"), 10, true, [&] { ++secondSettled; });
    ASSERT_TRUE(waitUntil([&] { return pasted.size() == 2; }, 1000));
    EXPECT_EQ(pasted[0], Pasteboard::Item({{"text/plain", "one"}}));
    EXPECT_EQ(pasted[1], Pasteboard::Item({{"text/plain", "two"}}));
    ASSERT_TRUE(waitUntil([&] { return secondSettled == 1; }, 2000));
    EXPECT_EQ(pasteboard->contents(), users);
    // Gives the first paste's callback time to run wrongly; it must stay at 0 because only the
    // last restore of a burst settles.
    QTest::qWait(100);
    EXPECT_EQ(firstSettled, 0) << "the first restore was taken over";
}

TEST_F(PasteSimulatorTest, ACopyAfterThePasteIsKept) {
    pasteboard->setContents(users);
    int settled = 0;
    simulator->paste(text("one"), 10, true, [&] { ++settled; });
    ASSERT_TRUE(waitUntil([&] { return pasted.size() == 1; }, 1000));
    // Stands for a copy made between the stroke and the restore. The clipboard no longer holds
    // what the paste wrote, so the restore must be dropped, and its callback with it.
    pasteboard->setContents({{"text/plain", "copied meanwhile"}});
    // Longer than the 300 ms delay, so the restore has come due and been decided.
    QTest::qWait(450);
    EXPECT_EQ(pasteboard->plainText(), "copied meanwhile");
    EXPECT_EQ(settled, 0);
    EXPECT_FALSE(simulator->hasPendingRestore());
}

TEST_F(PasteSimulatorTest, AnEmptyClipboardIsRestoredEmptyAndNoRestoreLeavesTheEntry) {
    int settled = 0;
    // Nothing was set on the pasteboard, so the state to bring back is an empty one, and that
    // still counts as settled.
    simulator->paste(text("x"), 10, true, [&] { ++settled; });
    ASSERT_TRUE(waitUntil([&] { return settled == 1; }, 2000));
    EXPECT_TRUE(pasteboard->contents().isEmpty());

    // With false as the third argument the entry stays on the clipboard after the delay has
    // passed.
    simulator->paste(text("dictated"), 10, false);
    // Two, because the paste above already recorded one stroke.
    ASSERT_TRUE(waitUntil([&] { return pasted.size() == 2; }, 1000));
    QTest::qWait(400);
    EXPECT_EQ(pasteboard->plainText(), "dictated");
}

TEST_F(PasteSimulatorTest, EachKindIsWrittenUnderItsOwnType) {
    const QByteArray png = image(2, 2), tiff = image(2, 2, "TIFF");
    struct Case {
        const char* name;
        ClipboardEntry entry;
        Pasteboard::Item expected;
    };
    // Images keep their bytes and format, with no conversion between PNG and TIFF. Rich text also
    // carries its plain text for programs that can't read RTF. A file is offered twice: as a URI
    // list whose lines end in CRLF, and in the GNOME form, where "copy" is the first line and no
    // line break follows the last URI.
    const Case cases[] = {
        {"plain", text("a"), {{"text/plain", "a"}}},
        {"png stays png", entry(ClipboardContentType::image, png), {{"image/png", png}}},
        {"tiff", entry(ClipboardContentType::image, tiff), {{"image/tiff", tiff}}},
        {"rich with its text", entry(ClipboardContentType::richText, "{\\rtf1 hi}"), {{"text/rtf", "{\\rtf1 hi}"}, {"text/plain", "hi"}}},
        {"file", entry(ClipboardContentType::fileURL, "file:///tmp/a%20b"),
         {{"text/uri-list", "file:///tmp/a%20b\r\n"}, {"x-special/gnome-copied-files", "copy\nfile:///tmp/a%20b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteSimulator::itemFor(c.entry), c.expected);
    }
}

TEST_F(PasteSimulatorTest, SeveralEntriesBecomeOneContent) {
    const QByteArray png = image(2, 2);
    struct Case {
        const char* name;
        QList<ClipboardEntry> entries;
        Pasteboard::Item expected;
    };
    // The kinds decide the result. Texts are joined with a line break, and a dropped one leaves no
    // empty line: "a", bad bytes, "c" gives "a\nc". An image in front is pasted alone and the text
    // after it is left out. Among files, an entry that is not a URL is skipped and the others
    // share one list.
    const Case cases[] = {
        {"texts joined", {text("a"), text("b"), text("c")}, {{"text/plain", "a\nb\nc"}}},
        {"invalid utf-8 left out", {text("a"), text("\xff\xfe"), text("c")}, {{"text/plain", "a\nc"}}},
        {"rich text joins plain texts", {entry(ClipboardContentType::richText, "{\\rtf1 one}"), text("two")}, {{"text/plain", "one\ntwo"}}},
        {"first image alone", {entry(ClipboardContentType::image, png), text("b")}, {{"image/png", png}}},
        {"files together", {entry(ClipboardContentType::fileURL, "file:///a"), entry(ClipboardContentType::fileURL, "not a url"), entry(ClipboardContentType::fileURL, "file:///b")},
         {{"text/uri-list", "file:///a\r\nfile:///b\r\n"}, {"x-special/gnome-copied-files", "copy\nfile:///a\nfile:///b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteSimulator::itemForMultiple(c.entries), c.expected);
    }
    int settled = 0;
    simulator->pasteMultiple({}, 10, true, [&] { ++settled; });
    // No event loop has run since the call, so the callback must have been called before
    // pasteMultiple() returned.
    EXPECT_EQ(settled, 1) << "an empty list settles at once";
    QTest::qWait(50);
    EXPECT_TRUE(pasted.isEmpty());
}

TEST_F(PasteSimulatorTest, WithoutAFocusedWindowTheActionRunsSoon) {
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    simulator->afterKeyWindowCloses([&] { ran = true; });
    // The action must not run inside the call itself; it comes later through the event loop.
    EXPECT_FALSE(ran);
    ASSERT_TRUE(waitUntil([&] { return ran; }, 2000));
    // The clock was started before the call, so this is the whole delay: at least 90 ms, and well
    // before the 2000 ms that waitUntil() allows.
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_LT(clock.elapsed(), 900);
}

} // namespace
