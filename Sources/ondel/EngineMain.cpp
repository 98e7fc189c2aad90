#include "ondel/EngineMain.h"

#include "ondel/ControlServer.h"
#include "ondel/Engine.h"
#include "ondel/EngineFiles.h"
#include "ondel/Termination.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcOndel, "com.quorlin.ondel")

namespace ondel {

namespace {

constexpr int usageStatus = 64;

int usage(const char* message) {
    std::fprintf(stderr, "ondel: %s\n", message);
    return usageStatus;
}

} // namespace

int runEngine(int argc, char** argv) {
    if (argc != 2 || QByteArray(argv[1]) != "app") return usage("usage: ondel app");
    const QString dataFolder = qEnvironmentVariable("ONDEL_APPLICATION_SUPPORT_DIR");
    if (dataFolder.isEmpty()) return usage("ONDEL_APPLICATION_SUPPORT_DIR names no data folder");

    // Embedded in Quorlin, the engine ends with it, even when Quorlin could not stop it (a crash), keeping what a
    // capture recorded. Quorlin's own quit ends also a stopped or hung engine.
    if (qEnvironmentVariable("ONDEL_EMBEDDED") == u"1") ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Everything the engine writes (settings, history, recordings) is the user's alone.
    ::umask(077);
    // A helper that quits early closes its input; the write fails instead of ending the engine.
    std::signal(SIGPIPE, SIG_IGN);

    // With a display the engine shows its pill and pastes; without one it does the rest.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || (!platform.isEmpty() && !platform.startsWith(u"xcb"));
    std::unique_ptr<QCoreApplication> app = display ? std::make_unique<QApplication>(argc, argv)
                                                    : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ondel"));
    if (display) QGuiApplication::setQuitOnLastWindowClosed(false);
    // Before the discovery file exists: a SIGTERM from then on ends the engine through the loop, which removes
    // the file (the default action would leave it behind, naming a port nobody serves).
    Termination termination([] { QCoreApplication::exit(0); });
    if (!EngineFiles::makePrivateFolder(dataFolder)) return usage("the data folder cannot be made");
    const QString discovery = QDir(dataFolder).filePath(QStringLiteral("local-api.json"));

    Engine::Options options;
    options.dataFolder = dataFolder;
    options.helper = Engine::findHelper(QCoreApplication::applicationDirPath());
    Engine engine(options);

    ControlServer server(ControlServer::newToken(), &engine,
                         [&engine](const QJsonObject& command, Reply reply) { engine.handle(command, std::move(reply)); });
    const auto port = server.listen();
    if (!port) {
        qCCritical(lcOndel) << "No port on 127.0.0.1 could be bound";
        return 1;
    }
    // The token stays in the file; it is never logged.
    if (!EngineFiles::writePrivateJson(discovery, QJsonObject{{QStringLiteral("port"), *port},
                                                              {QStringLiteral("token"), QString::fromLatin1(server.token())}})) {
        qCCritical(lcOndel) << "The discovery file could not be written";
        return 1;
    }
    qCInfo(lcOndel) << "Serving the control protocol on port" << *port;

    const int status = app->exec();
    QFile::remove(discovery);
    server.stop();
    qCInfo(lcOndel) << "Stopped";
    return status;
}

} // namespace ondel
