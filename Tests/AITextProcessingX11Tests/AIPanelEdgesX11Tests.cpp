// The AI panels' rounded edges on an X server without a compositor (none runs here): each window is cut out by a
// shape, and over a white window in the light look its edge shows the panel's own colours, never the dark specks
// of half-transparent pixels.
#include "AITextProcessing/ProcessingHUD.h"
#include "AITextProcessing/UI/AIErrorPanelWindow.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"
#include "AITextProcessing/UI/ProcessingHUDWindow.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Support/ShapeEdges.h"
#include "Support/TestFolders.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class AIPanelEdgesX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        AppearanceService::shared().setAppearanceSetting(QStringLiteral("light"));
        QPalette white = backdrop.palette();
        white.setColor(QPalette::Window, Qt::white);
        backdrop.setPalette(white);
        backdrop.setAutoFillBackground(true);
        backdrop.setWindowFlags(Qt::FramelessWindowHint);
        backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    }
    void TearDown() override { AppearanceService::shared().setAppearanceSetting(QStringLiteral("auto")); }

    // The dark pixels along the outline of the rounded rectangle `shape` (global) of `window`, once the server shows
    // the window's own fill just inside its top edge. Lines of the panel that reach its edge (its dividers) are
    // a little darker than the fill; half-transparent pixels far darker.
    QStringList darkEdges(const QWidget& window, const QRect& shape, qreal radius) {
        const QColor fill = QNColors::bg(&window);
        QImage grab;
        const bool shown = waitUntil([&] {
            grab = QGuiApplication::primaryScreen()->grabWindow(0, shape.x() - 2, shape.y() - 2, shape.width() + 4, shape.height() + 4).toImage();
            return ShapeEdges::isBackdrop(grab.pixelColor(0, 0), Qt::white) &&
                   !ShapeEdges::isBackdrop(grab.pixelColor(shape.width() / 2 + 2, 4), Qt::white);
        });
        if (!shown) return {QStringLiteral("the window never showed")};
        return ShapeEdges::darkEdgePixels(grab, QRectF(2, 2, shape.width(), shape.height()), radius, Qt::white,
                                          ShapeEdges::luma(fill) - 40);
    }

    QWidget backdrop;
};

TEST_F(AIPanelEdgesX11, ErrorPanel) {
    AIErrorPanelWindow panel;
    panel.present({QStringLiteral("No API Key"), QStringLiteral("No AI provider configured."), QStringLiteral("key.slash"),
                   [] {}, {}, {}, [] {}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QStringList dark = darkEdges(panel, panel.geometry(), 30);
    EXPECT_TRUE(dark.isEmpty()) << dark.join(' ').toStdString();
}

TEST_F(AIPanelEdgesX11, InstructionPanel) {
    AIInputPanelWindow panel(420);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    panel.present(QRect(screen.center().x() - 210, screen.center().y() - 60, 420, 120), false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QStringList dark = darkEdges(panel, panel.geometry(), 30);
    EXPECT_TRUE(dark.isEmpty()) << dark.join(' ').toStdString();
}

TEST_F(AIPanelEdgesX11, ProgressCapsule) {
    ProcessingHUDState state;
    state.setTitle(QStringLiteral("Correct Text"));
    state.setPresented(true);
    ProcessingHUDWindow hud(state);
    hud.present(state);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hud));
    const QRect pill = hud.pillRect().translated(hud.geometry().topLeft());
    const QStringList dark = darkEdges(hud, pill, pill.height() / 2.0);
    EXPECT_TRUE(dark.isEmpty()) << dark.join(' ').toStdString();
}

} // namespace
