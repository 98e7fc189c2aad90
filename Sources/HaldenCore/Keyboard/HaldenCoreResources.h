#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Files of the core module's resource folder, which the build copies as "Quorlin_HaldenCore.bundle" beside each
// executable that uses them (and an installation puts into <prefix>/share/quorlin).
namespace HaldenCoreResources {

inline constexpr auto bundleName = "Quorlin_HaldenCore.bundle";

// The folders that may hold the bundle, in the order they are tried: the installed resource folder
// (<executable folder>/../share/quorlin), then the executable's own folder.
QStringList candidateFolders();

// The resource "<name>.<ext>" (in `subdirectory` when given) of the first bundle that has it, or none.
std::optional<QString> url(const QString& name, const QString& ext, const std::optional<QString>& subdirectory = {});
std::optional<QString> url(const QString& name, const QString& ext, const std::optional<QString>& subdirectory,
                           const QStringList& folders);

} // namespace HaldenCoreResources
