#include "ondel/EngineFiles.h"

#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace ondel {

namespace EngineFiles {

// An existing file's wider mode is not kept.
bool writePrivate(const QString& path, const QByteArray& bytes) {
    return AtomicFile::write(path, bytes, AtomicFile::Mode::ownerOnly).has_value();
}

bool writePrivateJson(const QString& path, const QJsonObject& object) {
    return writePrivate(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

std::optional<QJsonObject> readJsonObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) return std::nullopt;
    return document.object();
}

bool makePrivateFolder(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    if (!QDir().mkpath(path)) return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString shownPath(const QString& path) {
    const QString home = QDir::homePath();
    return path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
}

} // namespace EngineFiles

} // namespace ondel
