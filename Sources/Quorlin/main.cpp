#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Logging.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/PlatformRegistry.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcApp, "com.quorlin.app.QuorlinApp")

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the application through the same path as Quit.
void routeSignalsToQuit(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &byte, 1);
        qCInfo(lcApp) << "signal received, quitting";
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setApplicationVersion(QStringLiteral(QUORLIN_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    Logging::installFileLog(AppPaths::logFile());
    qCInfo(lcApp) << "Quorlin" << QUORLIN_VERSION << "starting";
    routeSignalsToQuit(app);

    installLinuxPlatformBackends(PlatformRegistry::shared());
    ConfigManager& configManager = ConfigManager::shared(); // reads config.json and shortcuts.json
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&configManager] { configManager.save(); });

    QMenu menu;
    menu.addAction(QStringLiteral("Quit Quorlin"), &app, &QApplication::quit);
    QSystemTrayIcon tray(QIcon::fromTheme(QStringLiteral("input-keyboard")));
    tray.setContextMenu(&menu);
    if (QSystemTrayIcon::isSystemTrayAvailable()) tray.show();
    else qCInfo(lcApp) << "no system tray on this desktop; running without a menu-bar item";

    const int code = app.exec();
    qCInfo(lcApp) << "Quorlin quit";
    Logging::uninstallFileLog();
    return code;
}
