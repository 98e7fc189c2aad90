#include "Quorlin/SessionBusStart.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QSysInfo>

#include <cstdio>

void shareOneSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || qEnvironmentVariableIsEmpty("DISPLAY")) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) return; // both find the user bus
    const QByteArray machine = QSysInfo::machineUniqueId();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    if (!hex.match(QString::fromLatin1(machine)).hasMatch()) return;
    // No Qt process object yet (no application object exists); the command line holds only the hex machine id.
    const QByteArray command = "dbus-launch --autolaunch=" + machine + " --sh-syntax --close-stderr 2>/dev/null";
    FILE* pipe = ::popen(command.constData(), "r");
    if (!pipe) return;
    QByteArray output;
    char buffer[512];
    while (output.size() < 8192) {
        const size_t read = std::fread(buffer, 1, sizeof buffer, pipe);
        if (read == 0) break;
        output.append(buffer, qsizetype(read));
    }
    if (::pclose(pipe) != 0) return; // the libraries try for themselves, as before
    const auto found = QRegularExpression(QStringLiteral("DBUS_SESSION_BUS_ADDRESS='([^']+)'")).match(QString::fromLocal8Bit(output));
    if (found.hasMatch()) qputenv("DBUS_SESSION_BUS_ADDRESS", found.captured(1).toLocal8Bit());
}
