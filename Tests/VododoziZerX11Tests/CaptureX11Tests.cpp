/*
 * Captures windows with known colours and private areas and checks the picture pixel by pixel:
 * private areas must be pure black and everything else must not be. MarkedWindow supplies the
 * scene, countBlack judges the picture, and checkMarkedWindow runs the full set of checks for one
 * scale. Scale 2 needs a second process, so one test starts this same program again and hands it a
 * role. The other tests skip themselves when a role is set.
 */
#include "VododoziZer/WindowCapture.h"

#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "Support/ChildTestRun.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

// Makes a plain coloured child; the parent owns it. A bare QWidget paints no background by itself,
// so both the palette colour and the auto-fill are needed for it to show up.
QWidget* filled(QWidget* parent, QRect geometry, QColor color) {
    auto* w = new QWidget(parent);
    w->setGeometry(geometry);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    return w;
}

// A window whose own colours are never pure black, so that black means "masked".
struct MarkedWindow {
    QWidget window;
    QLineEdit* password;
    QTableView* table;

    MarkedWindow() {
        window.resize(400, 320);
        QPalette p = window.palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, QColor(0, 0, 128));
        // Every colour set here avoids 0,0,0, including text and shadow. A single pure black pixel
        // in a glyph or a frame would be counted as masked.
        p.setColor(QPalette::Window, QColor(200, 200, 200));
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Shadow, QColor(60, 60, 60));
        window.setPalette(p);
        window.setAutoFillBackground(true);
        password = new QLineEdit(&window);
        password->setGeometry(20, 20, 160, 30);
        password->setEchoMode(QLineEdit::Password);
        password->setText(QStringLiteral("hunter2"));
        QWidget* box = filled(&window, {20, 70, 100, 40}, QColor(220, 40, 40));
        feedbackPrivate(box, true);
        // In window coordinates the box covers x 20 to 120 and this child 20 to 140, both within y
        // 70 to 110. The area to be masked is therefore 120 wide and 40 high, more than the box
        // alone.
        filled(box, {0, 10, 120, 20}, QColor(40, 200, 40)); // reaches 20 px past its parent
        // Private but hidden below, after the window is shown. It must be neither masked nor
        // listed, and its centre (275, 95) is probed for the plain background.
        QWidget* hidden = filled(&window, {250, 70, 50, 50}, QColor(40, 40, 220));
        feedbackPrivate(hidden, true);
        auto* model = new QStandardItemModel(50, 2, &window);
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < 2; ++c) model->setItem(r, c, new QStandardItem(QStringLiteral("row %1 col %2").arg(r).arg(c)));
        table = new QTableView(&window);
        table->setModel(model);
        table->setGeometry(20, 130, 220, 150);
        window.show();
        hidden->hide();
    }
    // Call this before capturing. The table is scrolled only once the window is exposed and its
    // viewport has its real size, and the short wait lets the repaint happen. Row 25 of 50 at the
    // top makes a capture that ignored scrolling differ from the table.
    bool ready() {
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        table->scrollTo(table->model()->index(25, 0), QAbstractItemView::PositionAtTop);
        QTest::qWait(50);
        return true;
    }
};

// Pixels of `image` (at `scale`) that are pure black inside and outside the rectangles.
struct BlackCount {
    // Both counts are zero for a perfect mask: the first finds private content that shows, the
    // second finds masking that reaches too far.
    qint64 insideNotBlack = 0;
    qint64 outsideBlack = 0;
};

BlackCount countBlack(const QImage& image, double scale, const QList<QRect>& rects) {
    BlackCount count;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            // Tests the pixel's middle in logical coordinates, so no pixel lies on a rectangle's
            // edge. At scale 2 pixel 39 maps to 19.75, outside a rectangle that starts at 20, and
            // pixel 40 maps to 20.25, inside it.
            const QPointF logical((x + 0.5) / scale, (y + 0.5) / scale);
            const bool inside = std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return QRectF(r).contains(logical); });
            // The mask drops the alpha byte, which is 255 in an RGB32 pixel; without it black
            // would never compare equal to 0.
            const bool black = (rgb.pixel(x, y) & 0xffffff) == 0;
            if (inside && !black) ++count.insideNotBlack;
            if (!inside && black) ++count.outsideBlack;
        }
    return count;
}

// The scale must be the one the process really runs at, since it is compared with what the capture
// reports. ASSERT lines leave only this function, which is enough because callers do nothing after
// it.
void checkMarkedWindow(double scale) {
    MarkedWindow w;
    ASSERT_TRUE(w.ready());
    const auto shot = WindowCapture::capture(&w.window, true);
    ASSERT_TRUE(shot.has_value());
    EXPECT_DOUBLE_EQ(shot->scale, scale);
    // The image is in device pixels, 800 by 640 at scale 2, while the private rectangles stay in
    // logical ones.
    EXPECT_EQ(shot->image.size(), QSize(400, 320) * scale);
    const QList<QRect> expected{{20, 20, 160, 30}, {20, 70, 120, 40}};
    EXPECT_EQ(shot->privateRects, expected) << "the password field, and the private box with the child sticking out";
    const BlackCount count = countBlack(shot->image, scale, expected);
    EXPECT_EQ(count.insideNotBlack, 0) << "nothing of the private areas shows";
    EXPECT_EQ(count.outsideBlack, 0) << "nothing else is black";

    const QPoint hidden(275 * scale, 95 * scale);
    EXPECT_EQ(QColor(shot->image.pixel(hidden)), QColor(200, 200, 200)) << "a hidden private view leaves the background";

    // The scrolled table appears as it paints itself: its own grab and the window's capture agree.
    const QImage table = w.table->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Only the origin is multiplied by the scale. The grabbed table's size is already in device
    // pixels, 440 by 300 at scale 2.
    const QImage region = shot->image.copy(QRect(QPoint(20, 130) * scale, table.size())).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(region, table);

    // Without the picture the capture still reports the scale and the same private rectangles;
    // only the image is null.
    const auto plain = WindowCapture::capture(&w.window, false);
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->image.isNull());
    EXPECT_DOUBLE_EQ(plain->scale, scale);
    EXPECT_EQ(plain->privateRects, expected);
}

} // namespace

TEST(FeedbackCaptureX11, PrivateAreasAreBlackExactlyAndNowhereElse) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    checkMarkedWindow(1);
}

// The same window on a display scaled by 2, in a process of its own.
TEST(FeedbackCaptureX11, AtScaleTwo) {
    // This test plays both parts. In the child the role is "scale2" and the checks run; in the
    // parent the role is empty and the code below starts the child.
    if (ChildTestRun::role() == QStringLiteral("scale2")) return checkMarkedWindow(2);
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP();
    QProcess child;
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Qt reads the scale factor while the application object starts, so it cannot be changed for
    // the running process.
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    ChildTestRun::start(child, QStringLiteral("FeedbackCaptureX11.AtScaleTwo"), QStringLiteral("scale2"), env);
    ASSERT_TRUE(child.waitForFinished(120'000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a GoogleTest run that matches or executes no test also
    // ends with 0. This line shows that one test ran and passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(FeedbackCaptureX11, APrivateWindowIsWhollyBlack) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP();
    MarkedWindow w;
    ASSERT_TRUE(w.ready());
    setFeedbackPrivate(&w.window, true);
    const auto shot = WindowCapture::capture(&w.window, true);
    ASSERT_TRUE(shot.has_value());
    // The whole window is the only rectangle; the password field and the private box inside it are
    // not listed again.
    EXPECT_EQ(shot->privateRects, QList<QRect>{w.window.rect()});
    EXPECT_EQ(countBlack(shot->image, shot->scale, shot->privateRects).insideNotBlack, 0);
}

TEST(FeedbackCaptureX11, WebViewsShowTheirPage) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP();
    QWidget window;
    window.resize(520, 300);
    auto* view = new AIOutputView(QStringLiteral("# Heading\n\nSome **bold** words and a list:\n\n- one\n- two"), 260, 15, false, false, &window);
    view->setGeometry(10, 10, 500, 260);
    // Connected before the window is shown, so that an early signal is recorded too.
    QSignalSpy rendered(view, &AIOutputView::rendered);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->usesWebEngine(); }, 30'000)) << "the answer engine is loaded in the background";
    // The page may have been drawn already, and wait() only notices a signal that comes after the
    // call. The recorded ones are therefore looked at first.
    ASSERT_TRUE(!rendered.isEmpty() || rendered.wait(30'000)) << "the page never drew";
    QTest::qWait(300);
    const auto shot = WindowCapture::capture(&window, true);
    ASSERT_TRUE(shot.has_value());
    // The top 100 logical pixels of the view, where the heading and the first lines stand.
    const QImage region = shot->image.copy(QRect(QPoint(10, 10) * shot->scale, QSize(500, 100) * shot->scale));
    QSet<QRgb> colours;
    for (int y = 0; y < region.height(); y += 2)
        for (int x = 0; x < region.width(); x += 2) colours.insert(region.pixel(x, y));
    // Smoothed text brings many shades, while a blank rectangle has one or very few. Sampling
    // every second pixel is enough to tell them apart.
    EXPECT_GT(colours.size(), 8) << "the page's text is in the picture, not an empty rectangle";
}
