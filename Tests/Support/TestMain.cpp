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

// One of Qt's fault warnings fails the test that caused it, as an assertion would; the message is printed as
// before.
void failOnFaults(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qtHandler) qtHandler(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type == QtWarningMsg && isQtFault(message))
        ADD_FAILURE() << "Qt reported a fault (" << (context.category ? context.category : "default")
                      << "): " << message.toStdString();
}

} // namespace

// Every test executable runs with a QApplication, so timers, signals and widgets work.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qtHandler = qInstallMessageHandler(failOnFaults);
    return RUN_ALL_TESTS();
}
