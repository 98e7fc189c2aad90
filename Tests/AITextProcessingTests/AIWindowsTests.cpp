/*
 * Drives the error panel and the progress pill through their public calls and checks what a user
 * would see. The panel is rebuilt from a model by present(), and its buttons are then found by
 * their text and clicked. The pill is fed through a ProcessingHUD, which must get the window as
 * its presenter before show() can reach it.
 */
#include "AITextProcessing/UI/AIErrorPanelWindow.h"
#include "AITextProcessing/UI/ProcessingHUDWindow.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(AIErrorPanelWindow, ButtonsFollowTheModelAndTheListGrowsThePanel) {
    AIErrorPanelWindow window;
    int opened = 0, dismissed = 0;
    QStringList retried;
    AIErrorPanelModel m;
    m.title = "API Error";
    m.message = "HTTP 404 — m";
    m.icon = "exclamationmark.triangle.fill";
    m.onDismiss = [&] { ++dismissed; };
    window.present(m);
    EXPECT_FALSE(window.button("Open Settings"));
    EXPECT_FALSE(window.button("Try Other Model"));
    ASSERT_TRUE(window.button("Dismiss"));
    window.button("Dismiss")->click();
    EXPECT_EQ(dismissed, 1);

    // The same model is presented again with more callbacks; the two buttons missing above appear
    // once it has them.
    m.onOpenSettings = [&] { ++opened; };
    m.modelOptions = {{"a|m1", "A", "m1", "a"}, {"b|m2", "B", "m2", "b"}};
    m.onRetryWithModel = [&](const AIModelOption& o) { retried.append(o.id); };
    window.present(m);
    ASSERT_TRUE(window.button("Try Other Model"));
    const int closedHeight = window.height();
    window.button("Try Other Model")->click();
    EXPECT_TRUE(window.isModelListOpen());
    EXPECT_GT(window.height(), closedHeight);
    window.button("m2   B")->click();
    EXPECT_EQ(retried, QStringList{"b|m2"});
    window.button("Try Other Model")->click();
    EXPECT_EQ(window.height(), closedHeight);
    window.button("Open Settings")->click();
    EXPECT_EQ(opened, 1);
    // Dismiss itself is clicked once, so the second count comes from picking a model or opening
    // the settings.
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(window.width(), 320);
}

TEST(ProcessingHUDWindow, PlacedAboveTheScreenCentreWithoutFocus) {
    // The x value is (1000 - 460) / 2 = 270, and the second screen adds its left edge of 1000. The
    // y value of 250 lies above the middle at 400.
    EXPECT_EQ(ProcessingHUDWindow::placement(QRect(0, 0, 1000, 800)), QPoint(270, 250));
    EXPECT_EQ(ProcessingHUDWindow::placement(QRect(1000, 0, 1000, 800)), QPoint(1270, 250));
    ProcessingHUD hud;
    ProcessingHUDWindow window(hud.state());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowTransparentForInput);
    hud.setPresenter(&window);
    hud.show("Short");
    const int narrow = window.pillRect().width();
    hud.show("A much longer title for the pill");
    EXPECT_GT(window.pillRect().width(), narrow);
    EXPECT_LE(window.pillRect().width(), 460 - 48);
    EXPECT_EQ(window.shownTitle(), "A much longer title for the pill");

    // One-word statuses are never cut; a title wider than the widest pill is.
    for (const char* status : {"Done", "Failed", "Copied", "Working…", "Pasted", "Cancelled", "W", "Il"}) {
        hud.show(status);
        EXPECT_EQ(window.shownTitle(), status);
    }
    // 200 wide letters cannot fit into 412 pixels, so the shown title must end with an ellipsis
    // (U+2026).
    hud.show(QString(200, QLatin1Char('m')));
    EXPECT_TRUE(window.shownTitle().endsWith(QChar(0x2026))) << window.shownTitle().toStdString();
}

} // namespace
