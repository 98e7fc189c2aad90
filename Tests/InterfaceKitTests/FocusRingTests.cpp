/*
 * Moves focus through an accent button, a switch and a segmented control in one window and checks
 * the ring that follows it. The ring is a single shared object: target() tells which control it
 * marks, and ring() gives the widget drawn around it, or null when none is shown. The reason given
 * with the focus change decides which of the two it is.
 */
#include "HaldenCore/UI/Modifiers/QNFocusRing.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "KitTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Keyboard focus on a kit control shows the accent ring around it; a click shows none.
TEST(QNFocusRing, KeyboardFocusDrawsTheAccentRingAroundTheControl) {
    AppearanceScope scope("dark");
    QNFocusRing& ring = QNFocusRing::install();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    // Margins and spacing leave room for the ring, which reaches past its control.
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(24);
    auto* button = new QNSettingsAccentButton(QStringLiteral("Save"));
    auto* toggle = new QNSwitch;
    auto* segments = new QNSegmentedControl({{1, QStringLiteral("Auto")}, {2, QStringLiteral("Dark")}}, 1, QStringLiteral("Look"));
    for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(toggle), static_cast<QWidget*>(segments)})
        row->addWidget(w);
    showAt(window, {420, 90});
    QApplication::setActiveWindow(&window); // focus events need an active window
    ASSERT_EQ(QApplication::activeWindow(), &window);

    for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(toggle), static_cast<QWidget*>(segments)}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0) << "reachable with Tab";
        // Setting focus on a widget that already has it sends no event, so focus is dropped first
        // to make the Tab reason count.
        control->clearFocus();
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(ring.target(), control);
        ASSERT_NE(ring.ring(), nullptr);
        const QRect around = ring.ring()->geometry();
        EXPECT_TRUE(around.contains(QRect(control->mapTo(&window, QPoint()), control->size())));
        // The ring's left edge, halfway down, is drawn in the accent colour.
        const QImage shot = window.grab().toImage();
        // Halfway down, the rounded corners are out of the way. The three channel differences are
        // added up, so being 15 off in each gives 45 and passes, while 20 in each gives 60 and
        // fails.
        const QColor edge = shot.pixelColor(around.left() + 1, around.center().y());
        const QColor accent = QNColors::accent.resolve(QNAppearance::dark);
        EXPECT_LT(std::abs(edge.red() - accent.red()) + std::abs(edge.green() - accent.green()) +
                      std::abs(edge.blue() - accent.blue()), 60)
            << edge.name().toStdString();
    }
    // The loop left the focus on the segments, with id 1 selected.
    QTest::keyClick(segments, Qt::Key_Right);
    EXPECT_EQ(segments->selection(), 2) << "the segments answer the arrow keys";
    button->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ring.ring(), nullptr) << "no ring after a click";
}

} // namespace
