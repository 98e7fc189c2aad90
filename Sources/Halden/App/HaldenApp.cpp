#include "Halden/App/HaldenApp.h"

#include "AITextProcessing/UI/ProcessingHUDWindow.h"
#include "Halden/App/AppDelegate.h"
#include "Halden/App/QuitSignals.h"
#include "Halden/App/SingleInstance.h"
#include "Halden/App/StartSweep.h"
#include "Halden/Menu/MenuBarManager.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/HUD/HaldenHUDWindow.h"
#include "HaldenCore/UI/Modifiers/QNFocusRing.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "Platform/DesktopInterfaceSettings.h"
#include "Platform/PlatformRegistry.h"

#include <QApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStart, "com.quorlin.app.AppDelegate")

namespace HaldenApp {

QString description() {
    return QStringLiteral("A resident productivity suite: tray icon, command palette and global shortcuts.");
}

int run(QApplication& app) {
    SingleInstance instance; // the caller holds the single-instance lock
    instance.listen();
    for (const QString& path : StartSweep::run(StartSweep::standardFolders()))
        qCInfo(lcStart).noquote() << "Removed a leftover temporary file:" << path;

    QApplication::setQuitOnLastWindowClosed(false);
    AppearanceService::shared().setAppliesKitPalette(true); // standard widgets follow the appearance too
    // Without a settings portal "Auto" follows GNOME's interface settings.
    AppearanceService::shared().setDesktopInterfaceSettings(PlatformRegistry::shared().get<DesktopInterfaceSettings>());
    QNFocusRing::install();
    installHaldenHUDWindow(); // the heads-up display's window, for every module's messages
    installAITextProcessingWindows();
    AppDelegate delegate(ConfigManager::shared());
    instance.onShowSettings = [&delegate] {
        if (delegate.menuBarManager()) delegate.menuBarManager()->showSettings();
    };
    // On a signal the quit sequence runs at once: the display may be going away in the same moment. During the
    // start-up (whose steps may run events) the request is kept: the start-up ends at its next step, then quits.
    bool launching = true, heard = false;
    QuitSignals quitSignals([&delegate, &launching, &heard] {
        heard = true;
        if (launching) return;
        delegate.applicationWillTerminate();
        QCoreApplication::quit();
    });
    delegate.quitRequested = &QuitSignals::requested;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    launching = false;
    if (QuitSignals::requested()) {
        // Caught between two steps that ran no events: the notice comes from here.
        if (!heard) qCInfo(lcStart) << "Quit requested by a signal";
        qCInfo(lcStart) << "The start-up ended early for the quit";
        delegate.applicationWillTerminate();
        return 0;
    }
    return app.exec();
}

} // namespace HaldenApp
