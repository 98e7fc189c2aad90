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

// Files and folders we create are owner-only (0600, 0700); files we replace keep the mode they have.
inline constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions ownerOnlyFolder = ownerOnlyFile | QFileDevice::ExeOwner;
// Creates `folder` and its missing parents, each new one owner-only; folders that exist keep their mode.
bool makeOwnerOnlyPath(const QString& folder);
// Creates the application folder, or makes it owner-only; what it holds keeps its mode. Called once at start.
void secureApplicationFolder();

} // namespace AppPaths
