#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ondel {

// The engine's files in its data folder: written whole (a crash leaves the old or the new file) and readable by
// the user only.
namespace EngineFiles {

// Writes `bytes` atomically with mode 0600; false when it could not be written.
bool writePrivate(const QString& path, const QByteArray& bytes);
bool writePrivateJson(const QString& path, const QJsonObject& object);
// The file's JSON object; none when it is missing, unreadable or not an object.
std::optional<QJsonObject> readJsonObject(const QString& path);
// A path as the user reads it: "~/…" inside the home folder.
QString shownPath(const QString& path);
// Creates the folder (and its parents) with mode 0700 when it is missing.
bool makePrivateFolder(const QString& path);

} // namespace EngineFiles

} // namespace ondel
