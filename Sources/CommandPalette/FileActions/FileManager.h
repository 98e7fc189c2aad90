#pragma once

#include <QString>

#include <memory>
#include <optional>

class QDBusConnection;
class Workspace;

// The desktop's file manager.
namespace FileManager {
// Shows the file, selected, in the file manager (the org.freedesktop.FileManager1 service), or opens its folder
// with the desktop's folder handler where no such service answers. False when neither worked.
bool reveal(const QString& path);
// The same over a given bus and workspace (none: the generic opener).
bool revealOver(const QDBusConnection& bus, const std::shared_ptr<Workspace>& workspace, const QString& path);
// Asks the file manager on `bus` to show the item selected; the error's name and text when it refuses or none answers.
std::optional<QString> showItemsOver(const QDBusConnection& bus, const QString& path);
}
