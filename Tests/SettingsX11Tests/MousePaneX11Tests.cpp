// Settings > Mouse on a real display (openbox on Xvfb), in the dark and the light appearance: without a mouse, and
// with one whose profile is edited (the apply bar) and whose Advanced block is open; texts readable, controls inside
// the window. The pictures are written to $QUORLIN_SCREENS_DIR when it is set.
#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "Halden/Settings/Mouse/MouseEditors.h"
#include "Halden/Settings/Mouse/MousePane.h"
#include "Halden/Settings/Mouse/MousePaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "SettingsHost.h"
#include "Support/Contrast.h"
#include "Support/FakeMouseDevice.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>

namespace {

// A later run with the same folder replaces the pictures, as the names hold just the state and the
// appearance, such as "mouse-none-light".
void keep(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORLIN_SCREENS_DIR");
    if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Every visible button in view lies inside the window.
void expectInside(const QWidget& window, const QWidget* root) {
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->width() == 0) continue;
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        // Both directions are skipped because the test scrolls this pane to its end, which moves
        // its first rows above the window's top edge. What remains is checked mainly for being cut
        // off at the sides.
        if (at.bottom() > window.height() || at.top() < 0) continue; // scrolled out of the page's view
        EXPECT_TRUE(window.rect().contains(at)) << button->metaObject()->className() << " at " << at.x() << "," << at.y();
    }
}

// The rectangle is mapped to window coordinates because the picture is of the whole window. The
// widget must be scrolled into view, or there is no text of it in the picture.
double textContrast(QWidget& window, const QWidget* widget) {
    const QImage image = window.grab().toImage();
    return Contrast::ofRenderedText(image, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
}

// Finds the first visible row below root whose title is exactly this text, so "Redragon M801" does
// not match "Redragon M801 RGB". The root itself is not considered, and the result is null when no
// row fits, so callers assert it before use.
QNSettingsRow* rowTitled(const QWidget* root, const QString& title) {
    for (QNSettingsRow* row : root->findChildren<QNSettingsRow*>())
        if (row->label()->titleLabel()->text() == title && row->isVisibleTo(root->window())) return row;
    return nullptr;
}

// One pane in its window with what it depends on. The order of the members matters: config is
// built from folder's path, and destruction runs backwards, so the window goes before the pool,
// the config and the folder.
struct Shown {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QThreadPool pool;
    SettingsHost host;
    MousePane* pane = nullptr;

    // The pane is built here but shown by the test, since gtest's ASSERT macros cannot be used in
    // a constructor.
    Shown(QNAppearance appearance, ConnectedMice::Devices devices) {
        AppearanceService::forceAppearance(&host.window, appearance);
        MousePane::Environment e;
        e.pool = &pool;
        // The scan hands back the same fixed devices each time; an empty list stands for no mouse.
        // The pane and the mice share one pool, so a single wait covers the work of both.
        e.mice = std::make_shared<ConnectedMice>([devices] { return devices; }, &pool);
        pane = new MousePane(config, e);
    }
    // The destructor's body runs before any member is destroyed, so work still in the pool
    // finishes while the window and the config exist.
    ~Shown() { pool.waitForDone(); }
};

} // namespace

TEST(MousePaneX11, NoMouseAndAnEditedProfileInBothAppearances) {
    for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
        const char* look = appearance == QNAppearance::dark ? "dark" : "light";
        SCOPED_TRACE(look);
        {
            // The inner block destroys this window before the one with a mouse is made, so the two
            // are not on the display together.
            Shown shown(appearance, {});
            ASSERT_TRUE(shown.host.show(shown.pane));
            // An empty device list alone could also mean that the scan has not ended, so the test
            // waits for hasLoaded before it looks for the "no mouse" row.
            ASSERT_TRUE(waitUntil([&] { return shown.pane->mice().hasLoaded(); }));
            QTest::qWait(100);
            keep(shown.host.window.grab().toImage(), QStringLiteral("mouse-none-%1").arg(look));
            QNSettingsRow* none = rowTitled(shown.pane, QStringLiteral("No Supported Mouse Connected"));
            ASSERT_TRUE(none);
            EXPECT_GE(textContrast(shown.host.window, none->label()->titleLabel()), 4.5);
            ASSERT_TRUE(rowTitled(shown.pane, QStringLiteral("Redragon M801 RGB")));
        }

        auto mouse = std::make_shared<FakeMouseDevice>();
        // Set before the pane exists, so its first reading of the mouse already finds this state.
        mouse->setActive(2);
        Shown shown(appearance, {mouse});
        ASSERT_TRUE(shown.host.show(shown.pane));
        ASSERT_TRUE(waitUntil([&] { return shown.pane->model().isLoaded() && !shown.pane->model().isBusy(); }));
        QNSettingsAdvanced* advanced = nullptr;
        // The condition also assigns: it looks for the section anew on each try and leaves the
        // pointer in advanced once it is there.
        ASSERT_TRUE(waitUntil([&] { return (advanced = shown.pane->findChild<QNSettingsAdvanced*>()) != nullptr; }));
        QTest::qWait(100);
        keep(shown.host.window.grab().toImage(), QStringLiteral("mouse-loaded-%1").arg(look));
        expectInside(shown.host.window, shown.pane);
        QNSettingsRow* device = rowTitled(shown.pane, QStringLiteral("Redragon M801"));
        ASSERT_TRUE(device);
        EXPECT_GE(textContrast(shown.host.window, device->label()->titleLabel()), 4.5);

        // An edit brings the apply bar over the bottom of the pane, inside the window.
        MouseProfileSettings draft = *shown.pane->model().draft(1);
        // The draft is a copy, so the 3200 reaches the model through setDraft and not by this
        // line.
        draft.dpiStages[0].x = 3200;
        shown.pane->model().setDraft(1, draft);
        ASSERT_TRUE(shown.pane->applyBar());
        if (!advanced->isExpanded()) advanced->toggle();
        QTest::qWait(400); // the disclosure's animation
        auto* scroll = shown.pane->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // Done after the section has opened, because opening it makes the page longer. The maximum
        // read earlier would stop short of the real end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(100);
        keep(shown.host.window.grab().toImage(), QStringLiteral("mouse-edited-%1").arg(look));
        expectInside(shown.host.window, shown.pane);
        // Searched for below the bar and not the whole pane, so a row with this title elsewhere
        // would not do.
        QNSettingsRow* unsaved = rowTitled(shown.pane->applyBar(), QStringLiteral("Unsaved Changes"));
        ASSERT_TRUE(unsaved);
        EXPECT_GE(textContrast(shown.host.window, unsaved->label()->titleLabel()), 4.5);
        // The bar needs a check of its own: expectInside looks at buttons alone and passes over
        // those below the window, so it would not notice a bar placed too low.
        const QRect bar(shown.pane->applyBar()->mapTo(&shown.host.window, QPoint(0, 0)), shown.pane->applyBar()->size());
        EXPECT_TRUE(shown.host.window.rect().contains(bar));
        // Scrolled to the end, the last row sits above the bar.
        const QWidget* colour = shown.pane->findChild<QWidget*>(QStringLiteral("mouse.color"));
        ASSERT_TRUE(colour);
        // The point at y = height lies one pixel past the row's last line. With the bar's top at
        // 600, a row whose last line is 599 gives 600 and passes, while one pixel of overlap gives
        // 601 and fails.
        EXPECT_LE(colour->mapTo(&shown.host.window, QPoint(0, colour->height())).y(), bar.top());
    }
}
