#pragma once

#include <QString>

// Where the application keeps its files: GenericDataLocation + "/Quorlin"
// (~/.local/share/Quorlin here; Application Support on macOS).
namespace AppPaths {

QString applicationFolder();
// For tests and tools that work on another folder; an empty text restores the standard one.
void setApplicationFolderOverride(const QString& folder);

QString file(const QString& relativePath); // applicationFolder() + "/" + relativePath
QString logFile();                          // "Logs/quorlin.log" in the application folder

} // namespace AppPaths
