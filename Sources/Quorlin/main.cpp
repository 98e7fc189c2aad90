#include "Halden/App/HaldenApp.h"
#include "Halden/App/QuitSignals.h"
#include "Halden/App/SingleInstance.h"
#include "Halden/App/SingleInstanceLock.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Logging.h"
#include "Platform/Linux/GLibTypes.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/SessionBusProbe.h"
#include "Platform/Linux/XdgAutostartLoginItems.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Pulse/PulseCueSound.h"
#include "Platform/Pulse/PulseMicrophone.h"
#include "Platform/Pulse/PulseOutputVolume.h"
#include "Platform/X11/X11Platform.h"
#include "Quorlin/SessionBusStart.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Quorlin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORLIN_VERSION));
}

// The toolkit's own options (QGuiApplication's, QApplication's and the X11 platform's), which it takes from the
// command line itself: accepted here without being listed.
void acceptToolkitOptions(QCommandLineParser& parser) {
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
                             "qwindowicon", "icon", "qwindowtitle", "title", "session", "display", "name", "visual",
                             "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "sync", "nograb", "dograb", "widgetcount", "testability"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// --help and --version answer and end the process, with or without a display; an option or argument that is none
// of ours or the toolkit's is said so, with the list of options, and ends it with status 1.
void answerCommandLine(int& argc, char** argv) {
    QCoreApplication probe(argc, argv);
    nameApplication();
    QCommandLineParser parser;
    parser.setApplicationDescription(HaldenApp::description());
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions); // -platform xcb, as Qt reads it
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    acceptToolkitOptions(parser);
    QString refusal;
    if (!parser.parse(probe.arguments())) refusal = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        refusal = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "Quorlin: %s\n\n%s", qUtf8Printable(refusal), qUtf8Printable(parser.helpText()));
        std::exit(1);
    }
    if (parser.isSet(help)) parser.showHelp(0);
    if (parser.isSet(version)) parser.showVersion();
}

// Whether Qt will open the X display (the default platform here), so that a display that cannot be opened is
// told in one line instead of by the platform plugin's abort.
bool usesX11(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0) return i + 1 < argc && qstrncmp(argv[i + 1], "xcb", 3) == 0;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
}

// Another process holds the lock: a Quorlin that answers opens its settings; one that does not is said so.
int reportRunningInstance(int& argc, char** argv) {
    QCoreApplication probe(argc, argv);
    if (SingleInstance().askRunningInstanceToShowSettings()) {
        std::fputs("Quorlin is already running; its settings window was opened.\n", stdout);
        return 0;
    }
    std::fputs("Quorlin is already running but does not answer; no second copy is started.\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QuitSignals::install(); // a quit requested at any moment of the start-up is kept
    answerCommandLine(argc, argv);
    const SingleInstanceLock instanceLock;
    if (instanceLock.state() == SingleInstanceLock::State::heldByAnother) return reportRunningInstance(argc, argv);
    prepareGLibTypes(); // before any thread of ours or Qt's touches GIO or libsecret
    if (usesX11(argc, argv)) {
        if (const auto problem = x11DisplayProblem()) {
            std::fprintf(stderr, "Quorlin: %s\n", qUtf8Printable(*problem));
            return 1;
        }
    }

    // A session bus that takes the connection and never answers would hold Qt's first connection (on the main
    // thread) for half a minute: such a bus is left for one of our own.
    const std::optional<QString> silentBus = SessionBusProbe::replaceSilentBus(startDisplayBus);
    shareOneSessionBus(); // before GLib's and Qt's threads: one bus start, not two racing ones
    QApplication app(argc, argv);
    nameApplication();
    AppPaths::secureApplicationFolder();
    Logging::installFileLog(AppPaths::logFile());
    if (silentBus) qWarning().noquote() << *silentBus;

    PlatformRegistry& platform = PlatformRegistry::shared();
    installLinuxPlatformBackends(platform);
    installX11PlatformBackends(platform);
    platform.set<OutputVolume>(std::make_shared<PulseOutputVolume>());
    platform.set<CueSound>(std::make_shared<PulseCueSound>());
    platform.set<Microphones>(std::make_shared<PulseMicrophones>());
    platform.set<LoginItems>(std::make_shared<XdgAutostartLoginItems>(QCoreApplication::applicationFilePath()));

    const int code = HaldenApp::run(app);
    Logging::uninstallFileLog();
    return code;
}
