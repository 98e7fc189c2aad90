/*
 * Checks what a press on an application's shortcut does and how addresses and folders are opened.
 * The service under test runs against a fake workspace that records launches, activations, hides
 * and opened addresses, and that fails on demand through launchError and openError. Time is the
 * fixture's own counter in milliseconds, so the tests step it by hand instead of waiting. Messages
 * to the user are read from the fake HUD, and log lines through LogCapture.
 */
#include "LauncherFixture.h"

#include "Support/ExpectedLog.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
const QString editor = QStringLiteral("org.example.Editor.desktop");
const QString other = QStringLiteral("org.example.Other.desktop");

// Both applications are installed but nothing is set as running here, so a test that wants one in
// front either launches it or fills the running list itself.
struct LaunchOrFocus : ::testing::Test, LauncherFixture {
    LaunchOrFocus() {
        workspace->installed = {{editor, QStringLiteral("/apps/editor.desktop")},
                                {other, QStringLiteral("/apps/other.desktop")}};
    }
};
} // namespace

// Four presses walk through the whole cycle: launch at 0 ms, pulse at 200, hide at 1699, bring
// forward at 1799. Each step depends on the state left by the one before, so the order cannot be
// changed.
TEST_F(LaunchOrFocus, pressesLaunchThenPulseThenHideWithinTheWindow) {
    launch.launchOrFocus(editor); // not running: launch
    EXPECT_EQ(workspace->launched, QStringList{editor});
    EXPECT_TRUE(pulses.isEmpty());

    now += 200;
    launch.launchOrFocus(editor); // in front: pulse around the focused window
    ASSERT_EQ(pulses.size(), 1);
    EXPECT_EQ(pulses[0].first, QRect(100, 100, 800, 600));
    EXPECT_DOUBLE_EQ(pulses[0].second, 0.45);
    EXPECT_TRUE(workspace->hidden.isEmpty());

    // 1499 ms is the last whole millisecond inside the window; the next test shows that 1500
    // pulses again.
    now += 1499;
    launch.launchOrFocus(editor); // within 1.5 s of the pulse: hide
    EXPECT_EQ(workspace->hidden, QStringList{editor});
    EXPECT_EQ(pulses.size(), 1);

    now += 100;
    launch.launchOrFocus(editor); // hidden (not active): brought forward again
    EXPECT_EQ(workspace->activated, QStringList{editor});
    EXPECT_EQ(workspace->hidden.size(), 1);
}

// The chance to hide belongs to the application pulsed last. The editor's second pulse is only 10
// ms old when it is pressed for the third time, but the other application was pulsed in between,
// so the press gives a fourth pulse and no hide.
TEST_F(LaunchOrFocus, slowSecondPressPulsesAgainAndBackgroundPressDisarms) {
    workspace->running = {{editor, QStringLiteral("Editor"), true}, {other, QStringLiteral("Other"), false}};
    launch.launchOrFocus(editor);
    now += 1500; // exactly the window: not within it
    launch.launchOrFocus(editor);
    EXPECT_EQ(pulses.size(), 2);
    EXPECT_TRUE(workspace->hidden.isEmpty());

    // A press on another application in front re-arms for that one only.
    workspace->bringForward(other);
    launch.launchOrFocus(other);
    EXPECT_EQ(pulses.size(), 3);
    workspace->bringForward(editor);
    now += 10;
    launch.launchOrFocus(editor);
    EXPECT_TRUE(workspace->hidden.isEmpty());
    EXPECT_EQ(pulses.size(), 4);
}

TEST_F(LaunchOrFocus, highlightFallsBackToTheInsetScreenThenToNone) {
    workspace->running = {{editor, QStringLiteral("Editor"), true}};
    focusedFrame.reset();
    launch.launchOrFocus(editor);
    ASSERT_EQ(pulses.size(), 1);
    // Without a focused window the highlight is the screen drawn in by 40 on each side: 1840 by
    // 1000 at (40, 40) comes from 1920 by 1080 at the origin.
    EXPECT_EQ(pulses[0].first, QRect(40, 40, 1840, 1000));

    LogCapture log(QStringLiteral("com.quorlin.ApplicationLauncher"));
    screenFrame.reset();
    // Moves past the 1.5 s window, since a quick second press would hide the editor instead of
    // trying to pulse.
    now += 5000;
    launch.launchOrFocus(editor);
    // With no screen frame either there is nothing to draw, yet the press still counts as a pulse
    // in the log.
    EXPECT_EQ(pulses.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Pulsed (already focused): ") + editor));
}

TEST_F(LaunchOrFocus, unknownApplicationIsLoggedOnlyAndFailedLaunchToo) {
    LogCapture log(QStringLiteral("com.quorlin.ApplicationLauncher"));
    launch.launchOrFocus(QStringLiteral("missing.desktop"));
    EXPECT_TRUE(workspace->launched.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("No application found for bundle ID: missing.desktop")));

    workspace->launchError = PlatformError::failed(QStringLiteral("Launching applications"), QStringLiteral("boom"));
    launch.launchOrFocus(editor);
    // The fake records the attempt even though it fails, which shows that the service did try. The
    // unknown identifier above never got that far.
    EXPECT_EQ(workspace->launched, QStringList{editor});
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.messages().last().startsWith(QStringLiteral("Failed to launch ") + editor));
    // Failed launches by shortcut stay in the log; the user is shown nothing.
    EXPECT_TRUE(hud.messages.isEmpty());
}

// One address with the browser setting and the route it should take. A row with browserInstalled
// set must also name a browser, because the test body dereferences it.
struct OpenWebsiteCase {
    const char* label;
    const char* url;
    std::optional<QString> browser;
    bool browserInstalled;
    bool viaBrowser;
};

class OpenWebsite : public ::testing::TestWithParam<OpenWebsiteCase>, public LauncherFixture {};

TEST_P(OpenWebsite, choosesConfiguredBrowserOnlyForWebAddresses) {
    const OpenWebsiteCase& c = GetParam();
    browser = c.browser;
    if (c.browserInstalled) workspace->installed.insert(*c.browser, QStringLiteral("/apps/b.desktop"));
    const QUrl url(QString::fromLatin1(c.url));
    launch.openWebsite(url);
    if (c.viaBrowser) {
        ASSERT_EQ(workspace->openedWith.size(), 1);
        EXPECT_EQ(workspace->openedWith[0].first, *c.browser);
        EXPECT_EQ(workspace->openedWith[0].second, QList<QUrl>{url});
        EXPECT_TRUE(workspace->opened.isEmpty());
    } else {
        EXPECT_TRUE(workspace->openedWith.isEmpty());
        EXPECT_EQ(workspace->opened, QList<QUrl>{url});
    }
}

// The labels become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenWebsite,
    ::testing::Values(OpenWebsiteCase{"httpsConfigured", "https://example.org/a", QStringLiteral("b.desktop"), true, true},
                      OpenWebsiteCase{"upperHttp", "HTTP://example.org", QStringLiteral("b.desktop"), true, true},
                      OpenWebsiteCase{"notInstalled", "https://example.org", QStringLiteral("b.desktop"), false, false},
                      OpenWebsiteCase{"noBrowser", "https://example.org", std::nullopt, false, false},
                      OpenWebsiteCase{"mailto", "mailto:a@example.org", QStringLiteral("b.desktop"), true, false},
                      OpenWebsiteCase{"file", "file:///tmp/x", QStringLiteral("b.desktop"), true, false},
                      OpenWebsiteCase{"noScheme", "example.org", QStringLiteral("b.desktop"), true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Nothing on the desktop taking an address or folder is told once, and never logged as opened.
TEST(OpenFailures, nothingAnsweringIsToldAndNeverLoggedAsOpened) {
    const QString noBrowser = QStringLiteral("No web browser answered. Choose a default web browser in the desktop's settings.");
    const QString noFileManager =
        QStringLiteral("No file manager answered. Choose a default file manager in the desktop's settings.");
    // The message follows the kind of address, not the method called: a file address passed to
    // openWebsite gets the file manager text, and a mailto address names its scheme.
    const struct {
        const char* label;
        std::function<bool(AppLaunchService&)> open;
        bool configuredBrowser;
        QString told;
    } cases[] = {
        {"web, no handler", [](AppLaunchService& l) { return l.openWebsite(QUrl("https://example.org/?q=rust")); }, false, noBrowser},
        {"web, configured browser and handler fail",
         [](AppLaunchService& l) { return l.openWebsite(QUrl("https://example.org")); }, true, noBrowser},
        {"folder", [](AppLaunchService& l) { return l.openFolder("/tmp/reports"); }, false, noFileManager},
        {"file address", [](AppLaunchService& l) { return l.openWebsite(QUrl::fromLocalFile("/tmp/reports")); }, false, noFileManager},
        {"other scheme", [](AppLaunchService& l) { return l.openWebsite(QUrl("mailto:a@example.org")); }, false,
         "No application answered \"mailto\" links."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh fixture for each row keeps the message list and the recorded calls of one row
        // out of the next.
        LauncherFixture f;
        LogCapture log(QStringLiteral("com.quorlin.ApplicationLauncher"));
        f.workspace->openError = PlatformError::failed(QStringLiteral("Opening addresses"));
        if (c.configuredBrowser) {
            f.browser = QStringLiteral("b.desktop");
            f.workspace->installed.insert(QStringLiteral("b.desktop"), QStringLiteral("/apps/b.desktop"));
            // Makes the configured browser fail too, so both routes are used up before the user is
            // told.
            f.workspace->launchError = PlatformError::failed(QStringLiteral("Launching applications"));
        }
        EXPECT_FALSE(c.open(f.launch));
        // Exactly one message, even in the row where the browser and the default handler both
        // failed.
        EXPECT_EQ(f.hud.messages, QStringList{c.told});
        for (const QString& line : log.messages()) EXPECT_FALSE(line.startsWith("Opened")) << line.toStdString();

        f.workspace->openError.reset(); // once a handler answers, nothing more is told
        f.workspace->launchError.reset();
        EXPECT_TRUE(c.open(f.launch));
        EXPECT_EQ(f.hud.messages.size(), 1);
    }
}

TEST(OpenWebsiteFallback, failingBrowserFallsBackToTheDefaultHandler) {
    const ExpectedLog openFailed(QStringLiteral("com.quorlin.ApplicationLauncher.AppLaunchService"),
                                 QStringLiteral("Failed to open"));
    LauncherFixture f;
    f.browser = QStringLiteral("b.desktop");
    f.workspace->installed.insert(QStringLiteral("b.desktop"), QStringLiteral("/apps/b.desktop"));
    f.workspace->launchError = PlatformError::failed(QStringLiteral("Launching applications"));
    const QUrl url(QStringLiteral("https://example.org"));
    f.launch.openWebsite(url);
    // The browser was tried once and failed, then the same address went to the default handler.
    EXPECT_EQ(f.workspace->openedWith.size(), 1);
    EXPECT_EQ(f.workspace->opened, QList<QUrl>{url});
}
