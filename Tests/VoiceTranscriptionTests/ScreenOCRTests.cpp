/*
 * Checks how text is read from the focused window: choose the window, take its picture, recognise
 * pieces of text and join them in reading order, with no text as the answer when a step fails.
 * bestMatch and readingOrderText are tested on tables of plain values. OCRFixture runs the whole
 * chain with fake sources through read(), which turns the callback into a return value. The
 * service shares the fixture's fakes and reads its focus fields through callbacks, so a test can
 * change them after SetUp() and the next read() sees it.
 */
#include "VoiceTranscription/ScreenOCRService.h"

#include "Support/FakeContextSources.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

ShareableWindow window(quint64 id, qint64 pid, QRectF frame, QString title, int layer = 0) {
    return ShareableWindow{id, pid, layer, frame, std::move(title)};
}

// Windows 1, 2 and 6 are the only candidates for process 7: 3 lies on another layer, 4 is only one
// point wide and 5 belongs to process 8. That is why "Report.txt" gives 1, although 3 and 5 have
// the same title and are larger.
TEST(ScreenOCRBestMatch, ChoosesByTitleThenByArea) {
    const QList<ShareableWindow> windows{
        window(1, 7, {0, 0, 300, 200}, "Report.txt – Editor"),
        window(2, 7, {0, 0, 800, 600}, "Notes – Editor"),
        window(3, 7, {0, 0, 900, 700}, "Report.txt – Editor", 3),   // a floating panel above layer 0
        window(4, 7, {0, 0, 1, 900}, "Report.txt (old) – Editor"),  // one point wide
        window(5, 8, {0, 0, 1000, 1000}, "Report.txt – Editor"),    // another process
        window(6, 7, {0, 0, 800, 600}, ""),
    };
    // Any text contains an empty one, so empty titles must not count as matches: "Mail" would
    // otherwise take the untitled window 6, and an empty wanted title would take window 1. Both go
    // by area instead, where 2 and 6 tie at 800 x 600 and the earlier one wins.
    const struct {
        const char* label;
        QString title;
        std::optional<quint64> id;
    } cases[] = {
        {"exact title", "Notes – Editor", 2},
        {"the window's title contains the wanted one", "Report.txt", 1},
        {"the wanted title contains the window's", "Notes – Editor — 2 changes", 2},
        {"no match takes the largest, the first of equals", "Mail", 2},
        {"an empty title takes the largest", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto match = ScreenOCRService::bestMatch(windows, 7, c.title);
        // Stops the test on a mismatch, so the expected id is read only when there is one.
        ASSERT_EQ(match.has_value(), c.id.has_value());
        if (match) {
            EXPECT_EQ(match->id, *c.id);
        }
    }
    EXPECT_FALSE(ScreenOCRService::bestMatch(windows, 9, "Notes"));
    EXPECT_FALSE(ScreenOCRService::bestMatch({window(3, 7, {0, 0, 900, 700}, "Panel", 3), window(4, 7, {0, 0, 1, 1}, "")}, 7, ""))
        << "other layers and windows of 1 point or less are never taken";
}

// y grows upwards here, against Qt's usual sense: y is a piece's bottom edge, and a larger y is
// read earlier.
RecognizedPiece piece(double x, double y, double w, double h, QString text) { return {QRectF(x, y, w, h), std::move(text)}; }

TEST(ScreenOCRReadingOrder, PutsPiecesIntoLinesTopToBottomLeftToRight) {
    const struct {
        const char* label;
        QList<RecognizedPiece> pieces;
        std::optional<QString> text;
    } cases[] = {
        {"two columns at one height", {piece(0.6, 0.8, 0.3, 0.05, "right"), piece(0.1, 0.8, 0.3, 0.05, "left"),
                                       piece(0.1, 0.7, 0.3, 0.05, "below")},
         QString("left right\nbelow")},
        {"a centre exactly on the first piece's bottom edge starts a line",
         {piece(0.1, 0.5, 0.2, 0.1, "first"), piece(0.5, 0.45, 0.2, 0.1, "second")}, QString("first\nsecond")},
        {"a centre just above it joins the line", {piece(0.5, 0.4501, 0.2, 0.1, "second"), piece(0.1, 0.5, 0.2, 0.1, "first")},
         QString("first second")},
        {"lines compare with their first piece only",
         {piece(0.1, 0.50, 0.1, 0.10, "a"), piece(0.3, 0.46, 0.1, 0.10, "b"), piece(0.5, 0.44, 0.1, 0.10, "c")},
         QString("a b\nc")},
        {"three lines read from the top", {piece(0.1, 0.1, 0.5, 0.05, "three"), piece(0.1, 0.5, 0.5, 0.05, "two"),
                                           piece(0.1, 0.9, 0.5, 0.05, "one")},
         QString("one\ntwo\nthree")},
        {"blank pieces", {piece(0.1, 0.5, 0.2, 0.1, " "), piece(0.1, 0.3, 0.2, 0.1, "")}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Blank pieces must give no value at all, which differs from an empty text in this
        // comparison.
        EXPECT_EQ(ScreenOCRService::readingOrderText(c.pieces), c.text);
    }
}

struct OCRFixture : ::testing::Test {
    std::shared_ptr<FakeWindowCapture> capture = std::make_shared<FakeWindowCapture>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::optional<WindowIdentifier> focused = WindowIdentifier{7, QStringLiteral("Notes – Editor")};
    std::optional<qint64> frontmost;
    std::unique_ptr<ScreenOCRService> service;

    // Rebuilds every member, also those with initializers, because the failure table calls it
    // again before each case.
    void SetUp() override {
        capture = std::make_shared<FakeWindowCapture>();
        recognizer = std::make_shared<FakeTextRecognizer>();
        focused = WindowIdentifier{7, QStringLiteral("Notes – Editor")};
        frontmost.reset();
        capture->windows = {window(1, 7, {0, 0, 400, 300}, "Other – Editor"), window(2, 7, {10, 10, 804, 244}, "Notes – Editor")};
        QImage picture(804, 244, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Only window 2 has a picture, so a wrong choice of window cannot produce the expected
        // text.
        capture->pictures.insert(2, picture);
        recognizer->setAnswer(QList<RecognizedPiece>{piece(0.1, 0.8, 0.5, 0.1, "first line"), piece(0.1, 0.6, 0.5, 0.1, "second line")});
        ScreenOCRService::Services services;
        // Called when the service needs the value, so a change to focused or frontmost works
        // without building a new service.
        services.focusedWindow = [this] { return focused; };
        services.frontmostProcess = [this] { return frontmost; };
        services.capture = capture;
        services.recognizer = recognizer;
        service = std::make_unique<ScreenOCRService>(services);
    }

    std::optional<QString> read(int* answers = nullptr) {
        // The outer optional tells whether the callback has run, the inner one is its answer;
        // "answered with nothing" and "not answered yet" stay apart.
        std::optional<std::optional<QString>> result;
        int count = 0;
        service->captureFocusedWindowText([&](std::optional<QString> text) {
            ++count;
            result = text;
        });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
        if (answers) *answers = count;
        // Flattens the two levels: a timeout also returns nothing, but has already failed the
        // expectation above.
        return result.value_or(std::nullopt);
    }
};

TEST_F(OCRFixture, ReadsTheFocusedWindowAtItsPixelSize) {
    EXPECT_EQ(read(), "first line\nsecond line");
    // The whole list is compared, so a second capture would fail as well as a wrong window.
    EXPECT_EQ(capture->captured, QList<quint64>{2});
    EXPECT_EQ(recognizer->lastSize, QSize(804, 244));
}

TEST_F(OCRFixture, EveryFailureGivesNothing) {
    const struct {
        const char* label;
        std::function<void(OCRFixture&)> change;
        // Whether the chain gets as far as the recognizer. It separates failures before
        // recognition from those in its result.
        bool recognises;
    } cases[] = {
        {"no focused window and no frontmost application", [](OCRFixture& f) { f.focused.reset(); }, false},
        {"no shareable windows", [](OCRFixture& f) { f.capture->listable = false; }, false},
        {"no window of the process", [](OCRFixture& f) { f.focused = WindowIdentifier{9, "Notes – Editor"}; }, false},
        {"the picture cannot be read", [](OCRFixture& f) { f.capture->pictures.clear(); }, false},
        {"recognition fails", [](OCRFixture& f) { f.recognizer->setAnswer(std::nullopt); }, true},
        {"only white space", [](OCRFixture& f) { f.recognizer->setAnswer(QList<RecognizedPiece>{piece(0, 0, 1, 1, "  ")}); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Undoes the previous row's change, so each case has exactly one thing wrong.
        SetUp();
        c.change(*this);
        QElapsedTimer clock;
        clock.start();
        // Tests for a missing value; an empty text would fail here.
        EXPECT_FALSE(read());
        EXPECT_EQ(recognizer->recognitions > 0, c.recognises);
        EXPECT_LT(clock.elapsed(), 2000) << "nothing, at once";
    }
}

TEST_F(OCRFixture, WithoutAFocusedWindowTheFrontmostApplicationsLargestWindowIsRead) {
    focused.reset();
    frontmost = 7;
    // There is no title to go by, so the area decides: 804 x 244 = 196176 against 400 x 300 =
    // 120000.
    capture->windows = {window(1, 7, {0, 0, 400, 300}, "Small"), window(2, 7, {0, 0, 804, 244}, "Large")};
    EXPECT_EQ(read(), "first line\nsecond line");
    EXPECT_EQ(capture->captured, QList<quint64>{2});
}

TEST_F(OCRFixture, ARecognitionSlowerThanTheLimitGivesNothingAndItsLateAnswerIsDropped) {
    service->timeLimitMs = 200;
    recognizer->delayMs = 800;
    QElapsedTimer clock;
    clock.start();
    int answers = 0;
    EXPECT_FALSE(read(&answers));
    EXPECT_GE(clock.elapsed(), 190);
    // Below the recognizer's 800 ms, so the answer came from the 200 ms limit and not from the
    // recognition.
    EXPECT_LT(clock.elapsed(), 780);
    ASSERT_TRUE(waitUntil([&] { return recognizer->recognitions == 1; }, 5000)) << "the recognition still completes";
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(answers, 1) << "the late value is ignored";
}

TEST_F(OCRFixture, MissingLanguageDataMeansNoScreenText) {
    LogCapture log(QStringLiteral("com.quorlin.VoiceTranscription"));
    recognizer->available = false;
    EXPECT_FALSE(read());
    EXPECT_FALSE(read());
    EXPECT_EQ(recognizer->recognitions, 0);
    // Two reads may log the notice once between them; no line at all passes too.
    EXPECT_LE(log.count("Screen text recognition is not available on this system."), 1);
}

TEST_F(OCRFixture, PermissionIsAskedOnlyWhenNotGranted) {
    EXPECT_TRUE(service->requestPermission());
    // Access already granted is answered directly, without a request to the system.
    EXPECT_EQ(capture->accessRequests, 0);
    capture->access = false;
    capture->grantOnRequest = false;
    EXPECT_FALSE(service->requestPermission());
    EXPECT_EQ(capture->accessRequests, 1);
}

TEST(ScreenOCRFirstResult, AnAnswerBeforeTheLimitWinsOnce) {
    QObject context;
    std::function<void(std::optional<QString>)> answer;
    QList<std::optional<QString>> results;
    ScreenOCRService::firstResult(300, &context, [&](auto done) { answer = done; }, [&](std::optional<QString> t) { results.append(t); });
    // Called straight away, so firstResult must have started the operation, and thereby filled
    // answer, before it returned.
    answer(QStringLiteral("early"));
    // Runs past the 300 ms limit, so a timer still active would add an empty second result.
    waitUntil([] { return false; }, 450);
    EXPECT_EQ(results, (QList<std::optional<QString>>{QString("early")})) << "the timer never answers after the operation";
}

} // namespace
