#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <cstdio>

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt's own warnings that mean a fault in our code: a connection that was not made, timers, notifiers or children
// used from a thread that does not own them.
bool isQtFault(const QString& message) {
    static const char* const faults[] = {
        "QObject::connect:",
        "QObject::startTimer: Timers cannot be started from another thread",
        "QObject::killTimer: Timers cannot be stopped from another thread",
        "QObject: Cannot create children for a parent that is in a different thread",
        "QSocketNotifier: Socket notifiers cannot be enabled or disabled from another thread",
        "QBasicTimer::start: Timers cannot be started from another thread",
        "QBasicTimer::stop: Failed. Possibly trying to stop from a different thread",
    };
    for (const char* fault : faults)
        if (message.startsWith(QLatin1String(fault))) return true;
    return false;
}

// A logged critical message, or one of Qt's fault warnings, fails the test that caused it, as an assertion
// would; the message is printed as before. Tests that provoke one on purpose declare it (ExpectedLog)
// or capture their category (LogCapture).
void failOnFaults(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qtHandler) qtHandler(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type == QtCriticalMsg || (type == QtWarningMsg && isQtFault(message)))
        ADD_FAILURE() << (type == QtCriticalMsg ? "Critical message logged" : "Qt reported a fault") << " ("
                      << (context.category ? context.category : "default") << "): " << message.toStdString();
}

} // namespace

// Every test executable runs with a QApplication, so timers, signals and widgets work.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qtHandler = qInstallMessageHandler(failOnFaults);
    const int result = RUN_ALL_TESTS();
    // What threads still log while the process ends belongs to no test: printed, never failed.
    qInstallMessageHandler(qtHandler);
    return result;
}
