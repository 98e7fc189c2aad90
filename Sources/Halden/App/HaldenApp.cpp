#include "Halden/App/HaldenApp.h"

#include "AITextProcessing/UI/ProcessingHUDWindow.h"
#include "Halden/App/AppDelegate.h"
#include "Halden/App/QuitSignals.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/HUD/HaldenHUDWindow.h"

#include <QApplication>

namespace HaldenApp {

int run(QApplication& app) {
    QApplication::setQuitOnLastWindowClosed(false);
    installHaldenHUDWindow(); // the heads-up display's window, for every module's messages
    installAITextProcessingWindows();
    AppDelegate delegate(ConfigManager::shared());
    // On a signal the quit sequence runs at once: the display may be going away in the same moment.
    QuitSignals quitSignals([&delegate] {
        delegate.applicationWillTerminate();
        QCoreApplication::quit();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}

} // namespace HaldenApp
