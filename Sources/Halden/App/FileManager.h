#pragma once

#include <QString>

// The desktop's file manager.
namespace FileManager {
// Shows the file, selected, in the file manager (the org.freedesktop.FileManager1 service), or opens its folder
// where no such service answers. False when neither worked.
bool reveal(const QString& path);
}
