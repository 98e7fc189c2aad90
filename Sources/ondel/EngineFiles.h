#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace ondel {

// The engine's files in its data folder: written whole (a crash leaves the old or the new file) and readable by
// the user only.
namespace EngineFiles {

// Writes `bytes` atomically with mode 0600; false when it could not be written.
bool writePrivate(const QString& path, const QByteArray& bytes);
bool writePrivateJson(const QString& path, const QJsonObject& object);
// A file the engine keeps: the JSON object it holds, none when there is no file, or the reason it is not to be
// written over. A file that is there but holds no object that `accepts` takes (not JSON, cut short, not a regular
// file, larger than `maxBytes`, unreadable) is set aside beside itself as "<name>.corrupt-<seconds>" and logged,
// and is none too: the caller starts it anew. Only when it cannot be set aside is the answer an error.
using Accepts = std::function<bool(const QJsonObject&)>;
Result<std::optional<QJsonObject>, QString> loadJsonObject(const QString& path, qint64 maxBytes, const Accepts& accepts = {});
// A path as the user reads it: "~/…" inside the home folder.
QString shownPath(const QString& path);
// Creates the folder (and its parents) with mode 0700 when it is missing.
bool makePrivateFolder(const QString& path);

} // namespace EngineFiles

} // namespace ondel
