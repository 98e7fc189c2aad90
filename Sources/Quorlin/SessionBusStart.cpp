/*
 * Looks for signs of a session bus that is already reachable and, if there are none, runs
 * dbus-launch through a shell, picks the address out of its output and puts it in the process
 * environment. The environment is checked first, so a call after a successful one returns at once.
 * A failure on the way gives no address and leaves the environment as it was.
 */
#include "Quorlin/SessionBusStart.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QSysInfo>

#include <cstdio>

void shareOneSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) return; // both find the user bus
    if (const auto address = startDisplayBus()) qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
}

std::optional<QByteArray> startDisplayBus() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return std::nullopt;
    const QByteArray machine = QSysInfo::machineUniqueId();
    // An empty machine id fails this match too, so no command is run without one.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    if (!hex.match(QString::fromLatin1(machine)).hasMatch()) return std::nullopt;
    // No Qt process object yet (no application object exists); the command line holds only the hex machine id.
    const QByteArray command = "dbus-launch --autolaunch=" + machine + " --sh-syntax --close-stderr 2>/dev/null";
    FILE* pipe = ::popen(command.constData(), "r");
    if (!pipe) return std::nullopt;
    QByteArray output;
    char buffer[512];
    while (output.size() < 8192) {
        const size_t read = std::fread(buffer, 1, sizeof buffer, pipe);
        if (read == 0) break;
        output.append(buffer, qsizetype(read));
    }
    if (::pclose(pipe) != 0) return std::nullopt; // the libraries try for themselves, as before
    // The shell syntax asked for above gives a line such as
    // DBUS_SESSION_BUS_ADDRESS='unix:path=/tmp/x'; the capture is the text between the quotes, and
    // empty quotes do not match.
    const auto found = QRegularExpression(QStringLiteral("DBUS_SESSION_BUS_ADDRESS='([^']+)'")).match(QString::fromLocal8Bit(output));
    if (!found.hasMatch()) return std::nullopt;
    return found.captured(1).toLocal8Bit();
}
