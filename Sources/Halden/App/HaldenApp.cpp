#include "Halden/App/HaldenApp.h"

#include "Halden/App/AppDelegate.h"
#include "Halden/App/QuitSignals.h"
#include "HaldenCore/Config/ConfigManager.h"

#include <QApplication>

namespace HaldenApp {

int run(QApplication& app) {
    QApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate(ConfigManager::shared());
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}

} // namespace HaldenApp
