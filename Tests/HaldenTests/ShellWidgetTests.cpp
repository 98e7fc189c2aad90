/*
 * Checks the alarm panel by driving a real widget: a click and the Return key must each run the
 * stop callback, and the window mask must follow the drawn card. Each test builds its own panel
 * and shows it before probing it.
 */
#include "Halden/Settings/AlarmPanel.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

TEST(AlarmPanel, StopButtonAndReturnRunTheStopAction) {
    int stops = 0;
    AlarmPanel panel("Tea", [&] { ++stops; });
    panel.show();
    EXPECT_EQ(panel.label(), "Tea");
    EXPECT_EQ(panel.stopButton()->text(), "Stop Alarm");
    EXPECT_TRUE(panel.stopButton()->isDefault());
    QTest::mouseClick(panel.stopButton(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    // The key goes to the panel, not the button, so it works only through the default button. The
    // panel still answers after the first stop, hence the count of two.
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(panel.width(), 340);
}

// Without a compositor the window is the rounded card itself: no black margin or corners around it.
TEST(AlarmPanel, WindowIsShapedToTheRoundedCard) {
    AlarmPanel panel("Tea", {});
    panel.show();
    const QRect card = panel.card().toRect();
    const QRegion mask = panel.mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(mask.contains(card.center()));
    EXPECT_TRUE(mask.contains(QPoint(card.center().x(), card.top() + 1)));
    EXPECT_TRUE(mask.contains(QPoint(card.left() + 1, card.center().y())));
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "margin";
    EXPECT_FALSE(mask.contains(QPoint(panel.width() / 2, AlarmPanel::margin / 2))) << "margin";
    EXPECT_FALSE(mask.contains(card.topLeft() + QPoint(2, 2))) << "rounded corner";
    EXPECT_FALSE(mask.contains(card.bottomRight() - QPoint(2, 2))) << "rounded corner";
}
