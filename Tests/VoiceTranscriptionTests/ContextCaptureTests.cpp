/*
 * Checks which sources a context capture reads, what it takes from them and how it trims the
 * result. The fixture hands the service fakes for the workspace, the focused window and element,
 * the pasteboard and the screen, and a test changes those fakes before it calls capture, which
 * waits for the snapshot. Counters on the sources let a test prove that something was not read at
 * all, not merely left out of the snapshot. Many tests are tables of cases run through one
 * service, so state set by one case lasts into the next unless it is set again.
 */
#include "VoiceTranscription/ContextCaptureService.h"

#include "Support/FakeContextSources.h"
#include "Support/FakeFocusedWindow.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeWorkspace.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 mailPid = 42;
constexpr quint64 mailWindow = 0x400007;

// The sources, counting what a capture reads.
class CountingWorkspace : public FakeWorkspace {
public:
    // Counts the call and then answers as the plain fake does, so counting leaves the captured
    // values unchanged.
    QList<WorkspaceApplication> runningApplications() override {
        ++reads;
        return FakeWorkspace::runningApplications();
    }
    int reads = 0;
};

class CountingPasteboard : public FakePasteboard {
public:
    QString plainText() override {
        ++reads;
        return FakePasteboard::plainText();
    }
    Item contents() override {
        ++reads;
        return FakePasteboard::contents();
    }
    // The primary selection has its own counter because it serves the selected text, while the
    // other two methods serve the clipboard option.
    QString primaryText() override {
        ++primaryReads;
        return FakePasteboard::primaryText();
    }
    int reads = 0, primaryReads = 0;
};

struct CaptureFixture : ::testing::Test {
    std::shared_ptr<CountingWorkspace> workspace = std::make_shared<CountingWorkspace>();
    std::shared_ptr<FakeFocusedWindow> windows = std::make_shared<FakeFocusedWindow>();
    std::shared_ptr<FakeFocusedElement> element = std::make_shared<FakeFocusedElement>();
    std::shared_ptr<CountingPasteboard> pasteboard = std::make_shared<CountingPasteboard>();
    // An empty optional here means that no focused window is known; tests reset it to get that
    // state.
    std::optional<WindowIdentifier> focused = WindowIdentifier{qint32(mailPid), QStringLiteral("Inbox – Mail")};
    int focusedReads = 0;
    int screenReads = 0;
    bool screenAccess = true;
    std::optional<QString> screen = QStringLiteral("Subject: Lunch");
    std::unique_ptr<ContextCaptureService> service;

    void SetUp() override {
        // The last field makes this the active application. With false the capture can't take the
        // name from here and falls back to the window class, as a later test shows.
        workspace->running = {{QStringLiteral("org.gnome.Evolution.desktop"), QStringLiteral("Mail"), true}};
        windows->window = ActiveWindow{mailWindow, QStringLiteral("evolution"), QStringLiteral("Evolution")};
        element->set(mailPid, FocusedElementText{QStringLiteral("Dear Ann,"), std::nullopt, QStringLiteral("Message"),
                                                 QStringLiteral("Ann")});
        pasteboard->setPlainText(QStringLiteral("copied words"));
        // The counter starts from zero after the set-up's own use of the pasteboard.
        pasteboard->reads = 0;
        ContextCaptureService::Services services;
        services.workspace = workspace;
        services.windows = windows;
        services.focusedElement = element;
        services.pasteboard = pasteboard;
        // The three lambdas hold the fixture and read its members when they are called, so a test
        // may change focused, screen or screenAccess after SetUp and the same service sees the new
        // value.
        services.focusedWindow = [this] {
            ++focusedReads;
            return focused;
        };
        services.screenText = [this](std::function<void(std::optional<QString>)> done) {
            ++screenReads;
            // The answer comes inside the call itself, so these tests cover a screen reader that
            // finishes at once.
            done(screen);
        };
        services.hasScreenCaptureAccess = [this] { return screenAccess; };
        service = std::make_unique<ContextCaptureService>(services);
    }

    RecordingContextSnapshot capture(TranscriptionContextOptions options) {
        std::optional<RecordingContextSnapshot> result;
        service->capture(options, [&](RecordingContextSnapshot s) { result = s; });
        // The callback may come later than the call, so this waits for it. If it never comes, the
        // EXPECT fails and the test goes on with an empty snapshot instead of reading an empty
        // optional.
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(RecordingContextSnapshot{});
    }
    int sourceReads() const {
        // Trust checks and reads of the primary selection count as reads too: with the options
        // off, the service may not even ask whether accessibility is available.
        return workspace->reads + focusedReads + element->reads + element->trustChecks + pasteboard->reads +
               pasteboard->primaryReads + screenReads;
    }
};

TEST_F(CaptureFixture, EachOptionReadsOnlyItsOwnSources) {
    // The four flags are, in order, window info, selection, clipboard and screen text. This first
    // capture shows that every source has something to give, so an absent value in the cases below
    // comes from the options.
    const RecordingContextSnapshot all = capture({true, true, true, true});
    EXPECT_EQ(all, (RecordingContextSnapshot{QString("Mail"), QString("org.gnome.Evolution.desktop"), QString("Inbox – Mail"),
                                             QString("Ann"), QString("Dear Ann,"), QString("copied words"),
                                             QString("Subject: Lunch")}));

    // Window info brings the field's text along with the application and title, but not the
    // selection. Selection alone brings "Ann" and leaves the application's name out.
    const struct {
        const char* label;
        TranscriptionContextOptions options;
        RecordingContextSnapshot expected;
    } cases[] = {
        {"all off", {false, false, false, false}, {}},
        {"selection without window info", {false, true, false, false},
         {std::nullopt, std::nullopt, std::nullopt, QString("Ann"), std::nullopt, std::nullopt, std::nullopt}},
        {"window info alone", {true, false, false, false},
         {QString("Mail"), QString("org.gnome.Evolution.desktop"), QString("Inbox – Mail"), std::nullopt, QString("Dear Ann,"),
          std::nullopt, std::nullopt}},
        {"clipboard alone", {false, false, true, false},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString("copied words"), std::nullopt}},
        {"screen alone", {false, false, false, true},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString("Subject: Lunch")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(capture(c.options), c.expected);
    }

    // The captures above have raised the counters, so they go back to zero before reads are
    // counted.
    workspace->reads = focusedReads = element->reads = element->trustChecks = screenReads = 0;
    pasteboard->reads = pasteboard->primaryReads = 0;
    capture({false, false, false, false});
    EXPECT_EQ(sourceReads(), 0) << "all options off reads no source";
    capture({false, false, true, false});
    // The pasteboard counters are left out of this sum because the clipboard option is meant to
    // read there.
    EXPECT_EQ(workspace->reads + focusedReads + element->reads + screenReads, 0) << "the clipboard alone";
}

TEST_F(CaptureFixture, WithoutAccessibilityTheApplicationIsKnownButFieldAndSelectionAreAbsent) {
    LogCapture log(QStringLiteral("com.quorlin.VoiceTranscription"));
    element->trusted = false;
    // The primary selection is made usable on purpose: it has text and belongs to the mail window.
    // An absent selectedText below therefore shows that this fallback is not taken either when
    // accessibility is missing.
    windows->primaryOwners = {mailWindow};
    pasteboard->primary = QStringLiteral("primary words");
    const RecordingContextSnapshot snapshot = capture({true, true, false, false});
    EXPECT_EQ(snapshot.appName, "Mail");
    EXPECT_EQ(snapshot.bundleId, "org.gnome.Evolution.desktop");
    EXPECT_EQ(snapshot.windowTitle, "Inbox – Mail");
    EXPECT_FALSE(snapshot.focusedElementText);
    EXPECT_FALSE(snapshot.selectedText);
    EXPECT_EQ(element->reads, 0);
    capture({true, true, false, false});
    // At most one, not exactly one: an earlier test in the same process may already have caused
    // the message, in which case this log holds none.
    EXPECT_LE(log.count("Accessibility text is not available on this system."), 1) << "said once per process";
}

TEST_F(CaptureFixture, TheElementTextIsTheFirstNonBlankOfContentsDescriptionAndName) {
    // The first four values are contents, description, name and selection. Blank ones are passed
    // over, but the chosen text keeps its own white space: "  Dear Ann,  " comes back with its
    // spaces. A blank selection counts as no selection.
    const struct {
        const char* label;
        FocusedElementText element;
        std::optional<QString> text;
        std::optional<QString> selection;
    } cases[] = {
        {"a field", {QString("  Dear Ann,  "), QString("Body"), QString("Message"), QString("Ann")},
         QString("  Dear Ann,  "), QString("Ann")},
        {"a button with only a title", {std::nullopt, std::nullopt, QString("Send"), std::nullopt}, QString("Send"), std::nullopt},
        {"a blank value before a description", {QString("   \n"), QString("Search the web"), QString("Search"), std::nullopt},
         QString("Search the web"), std::nullopt},
        {"everything blank", {QString(""), QString(" "), QString("\t"), std::nullopt}, std::nullopt, std::nullopt},
        {"a blank selection", {QString("text"), std::nullopt, std::nullopt, QString(" \n ")}, QString("text"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        element->set(mailPid, c.element);
        const RecordingContextSnapshot snapshot = capture({true, true, false, false});
        EXPECT_EQ(snapshot.focusedElementText, c.text);
        EXPECT_EQ(snapshot.selectedText, c.selection);
    }
    // The element must be asked with the service's own limit, whichever case ran last.
    EXPECT_EQ(element->lastTimeoutMs, ContextCaptureService::focusedElementTimeoutMs);
}

TEST_F(CaptureFixture, ThePrimarySelectionStandsInWhenTheElementHasNone) {
    // The element has contents but no selection. No window is yet listed as the owner of the
    // primary selection, so its text is refused until the mail window is named as owner.
    element->set(mailPid, FocusedElementText{QString("$ ls"), std::nullopt, std::nullopt, std::nullopt});
    pasteboard->primary = QStringLiteral("selected in the terminal");
    EXPECT_FALSE(capture({false, true, false, false}).selectedText) << "another program owns the primary selection";
    windows->primaryOwners = {mailWindow};
    EXPECT_EQ(capture({false, true, false, false}).selectedText, "selected in the terminal");
    // The active window is still known from windows, so ownership can be checked without a focused
    // element.
    focused.reset(); // no accessible element at all: the same fallback
    EXPECT_EQ(capture({false, true, false, false}).selectedText, "selected in the terminal");
}

TEST_F(CaptureFixture, LongTextsAreCappedAtTwoThousandGraphemeClusters) {
    // Tells a count of clusters from a count of code units: 2,000 of these are 4,000 code units
    // and must pass uncut, which a limit of 2,000 code units would not allow.
    const QString accented = QStringLiteral("e\u0301"); // one cluster, two code units
    // The ellipsis comes on top of the limit: 2,001 letters become 2,000 letters and U+2026, while
    // exactly 2,000 stay as they are with no ellipsis.
    const struct {
        const char* label;
        QString text;
        QString expected;
    } cases[] = {
        {"exactly 2,000", QString(2000, QLatin1Char('a')), QString(2000, QLatin1Char('a'))},
        {"2,001", QString(2001, QLatin1Char('a')), QString(2000, QLatin1Char('a')) + QChar(0x2026)},
        {"2,001 clusters of two code units", accented.repeated(2001), accented.repeated(2000) + QChar(0x2026)},
        {"2,000 clusters of two code units", accented.repeated(2000), accented.repeated(2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The same text goes in as field, selection, clipboard and screen, so the cap is checked
        // on each of the four paths.
        element->set(mailPid, FocusedElementText{c.text, std::nullopt, std::nullopt, c.text});
        pasteboard->setPlainText(c.text);
        screen = c.text;
        const RecordingContextSnapshot snapshot = capture({true, true, true, true});
        EXPECT_EQ(snapshot.focusedElementText, c.expected);
        EXPECT_EQ(snapshot.selectedText, c.expected);
        EXPECT_EQ(snapshot.clipboardText, c.expected);
        EXPECT_EQ(snapshot.screenText, c.expected);
    }
}

TEST_F(CaptureFixture, TheClipboardGivesOnlyPlainTextThatIsNotConcealed) {
    // In the two concealed cases text/plain is present and readable; the second format beside it
    // is what makes the capture leave the text out. An image has no plain text to give.
    const struct {
        const char* label;
        Pasteboard::Item item;
        std::optional<QString> text;
    } cases[] = {
        {"plain text", {{"text/plain", "hello"}}, QString("hello")},
        {"an image", {{"image/png", QByteArray("\x89PNG....", 8)}}, std::nullopt},
        {"a password manager's copy", {{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}}, std::nullopt},
        {"a concealed copy", {{"text/plain", "hunter2"}, {"org.nspasteboard.ConcealedType", ""}}, std::nullopt},
        {"only white space", {{"text/plain", "  \n"}}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pasteboard->setContents(c.item);
        EXPECT_EQ(capture({false, false, true, false}).clipboardText, c.text);
    }
}

TEST_F(CaptureFixture, ScreenTextWithoutCaptureAccessAsksNothing) {
    screenAccess = false;
    EXPECT_FALSE(capture({false, false, false, true}).screenText);
    // The counter is not reset in this test, so 0 here and 1 at the end show that the one read
    // took place after access was given.
    EXPECT_EQ(screenReads, 0);
    screenAccess = true;
    screen.reset(); // recognition failed or ran out of time
    EXPECT_FALSE(capture({false, false, false, true}).screenText);
    EXPECT_EQ(screenReads, 1);
}

TEST_F(CaptureFixture, TheApplicationIsTakenAsReadOrNamedByItsWindowClass) {
    workspace->running = {{QStringLiteral("nameless.desktop"), QString(), true}};
    const RecordingContextSnapshot nameless = capture({true, false, false, false});
    EXPECT_EQ(nameless.appName, QString("")) << "an empty name is empty, not absent";
    EXPECT_EQ(nameless.bundleId, "nameless.desktop");

    // The entry is there but not active, so the name comes from the window class, "Evolution"
    // rather than the lower-case "evolution" beside it, and there is no bundle id to report.
    workspace->running = {{QStringLiteral("org.gnome.Evolution.desktop"), QStringLiteral("Mail"), false}};
    const RecordingContextSnapshot classOnly = capture({true, false, false, false});
    EXPECT_EQ(classOnly.appName, "Evolution") << "a window without a desktop entry";
    EXPECT_FALSE(classOnly.bundleId);

    focused = WindowIdentifier{qint32(mailPid), QStringLiteral("   ")};
    EXPECT_FALSE(capture({true, false, false, false}).windowTitle) << "a blank title";
    // With the window, the applications and the focused element all gone, the capture must still
    // call back, with absent values.
    windows->window.reset();
    workspace->running.clear();
    focused.reset();
    const RecordingContextSnapshot nothing = capture({true, false, false, false});
    EXPECT_FALSE(nothing.appName);
    EXPECT_FALSE(nothing.windowTitle);
}

} // namespace
