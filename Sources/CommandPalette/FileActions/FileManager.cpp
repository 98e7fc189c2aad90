#include "CommandPalette/FileActions/FileManager.h"

#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace FileManager {

std::optional<QString> showItemsOver(const QDBusConnection& bus, const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

bool revealOver(const QDBusConnection& bus, const std::shared_ptr<Workspace>& workspace, const QString& path) {
    if (!showItemsOver(bus, path)) return true;
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    // The workspace asks for the desktop's folder handler and says when there is none; the generic opener
    // would report a started helper as success even when nothing can show a folder.
    if (workspace) return bool(workspace->open(folder));
    return QDesktopServices::openUrl(folder);
}

bool reveal(const QString& path) {
    return revealOver(QDBusConnection::sessionBus(), PlatformRegistry::shared().get<Workspace>(), path);
}

} // namespace FileManager
