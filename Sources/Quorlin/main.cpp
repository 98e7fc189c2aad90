#include "Halden/App/HaldenApp.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Logging.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/XdgAutostartLoginItems.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Pulse/PulseOutputVolume.h"
#include "Platform/X11/X11Platform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setApplicationVersion(QStringLiteral(QUORLIN_VERSION));
    Logging::installFileLog(AppPaths::logFile());

    PlatformRegistry& platform = PlatformRegistry::shared();
    installLinuxPlatformBackends(platform);
    installX11PlatformBackends(platform);
    platform.set<OutputVolume>(std::make_shared<PulseOutputVolume>());
    platform.set<LoginItems>(std::make_shared<XdgAutostartLoginItems>(QCoreApplication::applicationFilePath()));

    const int code = HaldenApp::run(app);
    Logging::uninstallFileLog();
    return code;
}
