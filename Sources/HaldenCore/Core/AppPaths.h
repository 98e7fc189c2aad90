#pragma once

#include <QFileDevice>
#include <QString>

// Where the application keeps its files: GenericDataLocation + "/Quorlin"
// (~/.local/share/Quorlin here; Application Support on macOS).
namespace AppPaths {

QString applicationFolder();
// For tests and tools that work on another folder; an empty text restores the standard one.
void setApplicationFolderOverride(const QString& folder);

QString file(const QString& relativePath); // applicationFolder() + "/" + relativePath
QString logFile();                          // "Logs/quorlin.log" in the application folder

// Files of user content are owner-only (0600), folders 0700.
inline constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions ownerOnlyFolder = ownerOnlyFile | QFileDevice::ExeOwner;
// Creates the application folder owner-only, or takes group and other access from it and from everything in it
// (made under an earlier umask). Called once at start.
void secureApplicationFolder();

} // namespace AppPaths
