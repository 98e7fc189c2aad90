// Serves the task list of a folder on the task API until standard input ends.
#include "TaskIntegration/TaskAPIHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Folder of tasks.json."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port (0: a free one)."), QStringLiteral("port"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("token"), QStringLiteral("Bearer token the API expects."), QStringLiteral("text")});
    parser.addHelpOption();
    parser.process(app);
    // Exit status 2 means wrong usage, 1 below means that the server could not start.
    if (!parser.isSet(QStringLiteral("folder"))) {
        std::fprintf(stderr, "--folder is required\n");
        return 2;
    }

    TaskAPIHost::Options options;
    options.folder = parser.value(QStringLiteral("folder"));
    // Text that is no number converts to 0 and so asks for a free port.
    options.port = quint16(parser.value(QStringLiteral("port")).toUInt());
    // Without --token this stays empty, which the provider passes on as "no token" rather than as
    // a token of no characters.
    const std::optional<QString> token =
        parser.isSet(QStringLiteral("token")) ? std::optional<QString>(parser.value(QStringLiteral("token"))) : std::nullopt;
    options.tokenProvider = [token] { return token; };
    TaskAPIHost host(options);
    const auto port = host.start();
    if (!port) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(port.error()));
        return 1;
    }
    // The crash test reads the port from this line, skipping the 10 characters of "listening ".
    // Output to a pipe is buffered, so without the flush it would wait in vain.
    std::printf("listening %u\n", unsigned(*port));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        // What arrives is thrown away, but it must be read, or the notifier would keep firing. A
        // result of 0 is the end of input, as when the parent closes the pipe or dies.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    return app.exec();
}
