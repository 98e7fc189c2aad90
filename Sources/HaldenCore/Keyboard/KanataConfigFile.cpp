#include "HaldenCore/Keyboard/KanataConfigFile.h"

#include "HaldenCore/Keyboard/KanataShell.h"
#include "HaldenCore/Keyboard/KanataStatus.h"
#include "HaldenCore/Services/ConfigBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUuid>

namespace {

// The path with symbolic links resolved, also when the file itself does not exist yet.
QString resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty()) return resolvedTarget(target);
    }
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

struct RemoveOnExit {
    QString path;
    ~RemoveOnExit() { QFile::remove(path); }
};

} // namespace

QString KanataConfigError::description() const {
    switch (kind) {
    case Kind::invalid:
    case Kind::io: return message;
    case Kind::noBinary: return QStringLiteral("Install Kanata so the layout can be checked.");
    case Kind::conflict: return QStringLiteral("The config changed outside Quorlin.");
    }
    return {};
}

namespace KanataConfigFile {

Result<void, KanataConfigError> save(const QString& text, const QString& path, const QString& replacing,
                                     const std::optional<QString>& binary, bool backup) {
    if (!binary) return failure(KanataConfigError::of(KanataConfigError::Kind::noBinary));
    const QString target = resolvedTarget(path);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) return failure(KanataConfigError::io(QStringLiteral("Could not create the folder %1.").arg(folder)));

    const QString checkFile = folder + QStringLiteral("/.kanata-check-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".kbd");
    RemoveOnExit removeCheckFile{checkFile};
    {
        QFile file(checkFile);
        const QByteArray bytes = text.toUtf8();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
            return failure(KanataConfigError::io(file.errorString()));
    }
    if (const std::optional<QString> summary = check(checkFile, *binary)) return failure(KanataConfigError::invalid(*summary));

    if (QFileInfo::exists(target)) {
        QFile current(target);
        if (!current.open(QIODevice::ReadOnly)) return failure(KanataConfigError::io(current.errorString()));
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString currentText = decoder.decode(current.readAll());
        if (decoder.hasError())
            return failure(KanataConfigError::io(QStringLiteral("The file %1 is not UTF-8 text.").arg(target)));
        if (currentText != replacing) return failure(KanataConfigError::of(KanataConfigError::Kind::conflict));
        if (backup) {
            const auto saved = ConfigBackup::save(path, QString::fromLatin1(backupKind));
            if (!saved) return failure(KanataConfigError::io(saved.error().description()));
        }
    }

    QSaveFile out(target);
    const QByteArray bytes = text.toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return failure(KanataConfigError::io(out.errorString()));
    return {};
}

std::optional<QString> check(const QString& path, const QString& binary, std::chrono::milliseconds timeout) {
    const KanataShell::Result result =
        KanataShell::run(binary, {QStringLiteral("--check"), QStringLiteral("--cfg"), path}, std::nullopt, timeout);
    if (result.status == 0 && !result.timedOut) return std::nullopt;
    const QString summary = KanataStatus::checkSummary(result.output);
    // A failed check always explains itself, even when kanata printed nothing.
    return summary.isEmpty() ? QStringLiteral("Kanata could not check the layout (status %1).").arg(result.status) : summary;
}

QStringList includePaths(const QString& text) {
    static const QRegularExpression block(QStringLiteral("#\\|[\\s\\S]*?\\|#"));
    static const QRegularExpression line(QStringLiteral(";;[^\\n]*"));
    static const QRegularExpression include(QStringLiteral("\\(\\s*include\\s+(?:\"([^\"]*)\"|([^\\s()\"]+))\\s*\\)"));
    QString stripped = text;
    stripped.remove(block);
    stripped.remove(line);
    QStringList paths;
    auto matches = include.globalMatch(stripped);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        paths.append(match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2));
    }
    return paths;
}

QStringList includes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString folder = QFileInfo(path).path();
    QStringList files;
    for (const QString& include : includePaths(QString::fromUtf8(file.readAll())))
        files.append(include.startsWith(QLatin1Char('/')) ? include : folder + QLatin1Char('/') + include);
    return files;
}

} // namespace KanataConfigFile

std::optional<QString> KanataAutosave::startWrite() {
    if (isWriting || !unsavedText) return std::nullopt;
    if (*unsavedText == savedText) {
        unsavedText.reset();
        return std::nullopt;
    }
    isWriting = true;
    return unsavedText;
}

void KanataAutosave::finishWrite(const QString& written, bool succeeded) {
    isWriting = false;
    if (succeeded) {
        savedText = written;
        if (unsavedText == written) unsavedText.reset();
    } else {
        unsavedText.reset();
    }
}
