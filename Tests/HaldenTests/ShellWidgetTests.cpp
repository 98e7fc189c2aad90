#include "Halden/Settings/AlarmPanel.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

TEST(ShortcutRecorderView, KeyPressesBecomeConfigurationCombinations) {
    using C = ShortcutRecorderView::Combination;
    EXPECT_EQ(ShortcutRecorderView::combination(Qt::Key_Space, 0, Qt::AltModifier), (C{KeyCode::space, ModifierSet::leftOption}));
    EXPECT_EQ(ShortcutRecorderView::combination(Qt::Key_Comma, 0, Qt::AltModifier | Qt::MetaModifier),
              (C{KeyCode::comma, ModifierSet::leftOption | ModifierSet::leftCommand}));
    // On X11 the native virtual key is the keysym: lower-case letters map like upper-case ones.
    EXPECT_EQ(ShortcutRecorderView::combination(Qt::Key_K, 0x6b, Qt::ControlModifier | Qt::ShiftModifier),
              (C{KeyCode::k, ModifierSet::leftControl | ModifierSet::leftShift}));
    EXPECT_EQ(ShortcutRecorderView::combination(Qt::Key_Escape, 0, Qt::NoModifier), (C{KeyCode::escape, ModifierSet()}));
    EXPECT_FALSE(ShortcutRecorderView::combination(Qt::Key_Shift, 0, Qt::ShiftModifier).has_value());
    EXPECT_FALSE(ShortcutRecorderView::combination(Qt::Key_Alt, 0xffe9, Qt::AltModifier).has_value());
}

TEST(AlarmPanel, StopButtonAndReturnRunTheStopAction) {
    int stops = 0;
    AlarmPanel panel("Tea", [&] { ++stops; });
    panel.show();
    EXPECT_EQ(panel.label(), "Tea");
    EXPECT_EQ(panel.stopButton()->text(), "Stop Alarm");
    EXPECT_TRUE(panel.stopButton()->isDefault());
    QTest::mouseClick(panel.stopButton(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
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
