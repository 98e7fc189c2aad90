/*
 * Keeps JSON files on disk for their owner alone and reads them back, moving an unusable one out
 * of the way. Loading ends in an object, in nothing, or in an error that tells the caller to leave
 * the file alone. Raw bytes and JSON share one atomic write, which reports only success or
 * failure.
 */
#include "ondel/EngineFiles.h"

#include "Platform/AtomicFile.h"
#include "Platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace ondel {

namespace EngineFiles {

namespace {
Q_LOGGING_CATEGORY(lcFiles, "com.quorlin.ondel.Files")
} // namespace

// An existing file's wider mode is not kept.
bool writePrivate(const QString& path, const QByteArray& bytes) {
    return AtomicFile::write(path, bytes, AtomicFile::Mode::ownerOnly).has_value();
}

bool writePrivateJson(const QString& path, const QJsonObject& object) {
    return writePrivate(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

Result<std::optional<QJsonObject>, QString> loadJsonObject(const QString& path, qint64 maxBytes, const Accepts& accepts) {
    const auto bytes = RegularFile::read(path, maxBytes);
    // A missing file is a normal first start, so nothing is logged or set aside.
    if (!bytes && bytes.error().kind == RegularFile::Failure::missing) return std::nullopt;
    QString problem;
    if (bytes) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        // Valid JSON can still be turned down here: [1] parses, but it is an array and not an
        // object.
        if (error.error != QJsonParseError::NoError) problem = error.errorString();
        else if (!document.isObject() || (accepts && !accepts(document.object())))
            problem = QStringLiteral("not what the engine writes");
        else return document.object();
    } else {
        problem = bytes.error().reason;
    }
    const QString name = QFileInfo(path).fileName();
    const auto aside = RegularFile::setAside(path, QDateTime::currentSecsSinceEpoch());
    if (!aside) {
        qCCritical(lcFiles, "%s could not be read (%s) nor set aside (%s); it is kept and not written over",
                   qUtf8Printable(name), qUtf8Printable(problem), qUtf8Printable(aside.error()));
        return failure(QStringLiteral("%1 could not be read and is kept as it is").arg(name));
    }
    qCWarning(lcFiles, "%s could not be read (%s); it was set aside as %s and starts anew", qUtf8Printable(name),
              qUtf8Printable(problem), qUtf8Printable(QFileInfo(*aside).fileName()));
    return std::nullopt;
}

bool makePrivateFolder(const QString& path) {
    if (QFileInfo(path).isDir()) return true;
    if (!QDir().mkpath(path)) return false;
    // Only the last folder gets this mode; parents made by mkpath keep what the umask gives them,
    // and a folder that already existed keeps its own mode.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString shownPath(const QString& path) {
    const QString home = QDir::homePath();
    // The slash keeps a sibling folder from matching: with home /home/u, /home/u/x becomes ~/x
    // while /home/u2/x stays whole.
    return path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
}

} // namespace EngineFiles

} // namespace ondel
