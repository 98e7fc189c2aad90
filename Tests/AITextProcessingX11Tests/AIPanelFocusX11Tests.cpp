#include "AITextProcessing/UI/AIInputPanelWindow.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Windows.h"

#include "Support/TestFolders.h"
#include "Support/SlowWindowManager.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "X11Desktop.h"

#include <gtest/gtest.h>

// The toolkit counts a panel active as soon as its own activation request comes back to it. A window manager
// that acts on no such request leaves the keys with the other program then: the panel asks until they go to it.
TEST(AIPanelFocusX11, ThePanelTakesTheKeysFromAWindowManagerThatHeedsNoRequest) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    SlowWindowManager wm;
    ASSERT_TRUE(wm.isAnnounced());
    ASSERT_TRUE(wm.otherProgramsWindow());
    PlatformRegistry::shared().set<PanelWindowing>(std::make_shared<X11Windows>());
    {
        AIInputPanelWindow panel(400);
        auto* field = new QLineEdit(&panel);
        panel.contentLayout()->addWidget(field);
        panel.present(QRect(300, 300, 400, 80), false);
        EXPECT_TRUE(waitUntil([&] { return SlowWindowManager::inputFocus() == panel.winId(); }, 3000))
            << "the keys go to " << SlowWindowManager::inputFocus() << ", the panel is " << panel.winId()
            << (panel.isActiveWindow() ? " (active for the toolkit)" : "");
        X11Desktop::fakeKeys({X11Desktop::letterR}, true);
        X11Desktop::fakeKeys({X11Desktop::letterR}, false);
        EXPECT_TRUE(waitUntil([&] { return field->text() == QLatin1String("r"); }, 3000)) << field->text().toStdString();
    }
    PlatformRegistry::shared().reset<PanelWindowing>();
}
