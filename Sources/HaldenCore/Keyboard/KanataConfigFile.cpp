/*
 * Saves a Kanata layout only after Kanata itself has accepted the text, and reads the file and its
 * includes back. save writes the new text to a temporary file, runs check on it, compares the file
 * on disk with the text the caller expects there, makes a backup if asked, and then replaces the
 * file. The temporary file lies in another folder, so it gets absolute include paths, while the
 * saved text keeps them as written. KanataAutosave holds the state for repeated saving: each text
 * that startWrite hands out must be reported to finishWrite before the next can start.
 */
#include "HaldenCore/Keyboard/KanataConfigFile.h"

#include "HaldenCore/Core/AppPaths.h"

#include "HaldenCore/Keyboard/KanataShell.h"
#include "HaldenCore/Keyboard/KanataStatus.h"
#include "HaldenCore/Services/ConfigBackup.h"
#include "Platform/AtomicFile.h"
#include "Platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUuid>

namespace {

// The path with symbolic links resolved, also when the file itself does not exist yet.
QString resolvedTarget(const QString& path) {
    // Links are followed one at a time, because canonicalFilePath is empty for a link whose target
    // does not exist yet. A save then creates or replaces the file behind the link.
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty()) return resolvedTarget(target);
    }
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // For a missing file only the folder can be resolved; if that is missing too, the plain
    // absolute path is used.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// Removes the check file on every way out of save, whether the text was rejected, a step failed or
// the save succeeded.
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

QString checkFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/quorlin");
}

Result<void, KanataConfigError> save(const QString& text, const QString& path, const QString& replacing,
                                     const std::optional<QString>& binary, bool backup) {
    // Without the program the text cannot be checked, so it is not saved at all.
    if (!binary) return failure(KanataConfigError::of(KanataConfigError::Kind::noBinary));
    const QString target = resolvedTarget(path);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) return failure(KanataConfigError::io(QStringLiteral("Could not create the folder %1.").arg(folder)));

    const QString checks = checkFolder();
    if (!AppPaths::makeOwnerOnlyPath(checks)) return failure(KanataConfigError::io(QStringLiteral("Could not create the folder %1.").arg(checks)));
    // The random part keeps two saves running at once from sharing a check file.
    const QString checkFile = checks + QStringLiteral("/kanata-check-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".kbd");
    RemoveOnExit removeCheckFile{checkFile};
    {
        // The inner block closes the file before Kanata reads it. A short write or failed flush
        // ends the save, as otherwise a cut-off text would be checked in place of the real one.
        QFile file(checkFile);
        const QByteArray bytes = withAbsoluteIncludes(text, folder).toUtf8();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
            return failure(KanataConfigError::io(file.errorString()));
    }
    if (const std::optional<QString> summary = check(checkFile, *binary)) return failure(KanataConfigError::invalid(*summary));

    // A missing file has nothing to compare or back up, so `replacing` is not consulted then.
    if (QFileInfo::exists(target)) {
        const auto current = read(target);
        if (!current) return failure(current.error());
        // Invalid bytes would decode to replacement characters and make the comparison below
        // meaningless, so such a file stops the save.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString currentText = decoder.decode(*current);
        if (decoder.hasError())
            return failure(KanataConfigError::io(QStringLiteral("The file %1 is not UTF-8 text.").arg(target)));
        if (currentText != replacing) return failure(KanataConfigError::of(KanataConfigError::Kind::conflict));
        // The backup comes after the comparison and before the write, and its failure leaves the
        // config as it was.
        if (backup) {
            const auto saved = ConfigBackup::save(path, QString::fromLatin1(backupKind));
            if (!saved) return failure(KanataConfigError::io(saved.error().description()));
        }
    }

    // Kanata's own file: a new one gets the usual mode.
    if (auto written = AtomicFile::write(target, text.toUtf8(), AtomicFile::Mode::keepElseDefault); !written)
        return failure(KanataConfigError::io(written.error()));
    return {};
}

// None means accepted; a text is the reason for refusal. A timeout counts as refusal even with
// status 0.
std::optional<QString> check(const QString& path, const QString& binary, std::chrono::milliseconds timeout) {
    const KanataShell::Result result =
        KanataShell::run(binary, {QStringLiteral("--check"), QStringLiteral("--cfg"), path}, std::nullopt, timeout);
    if (result.status == 0 && !result.timedOut) return std::nullopt;
    const QString summary = KanataStatus::checkSummary(result.output);
    // A failed check always explains itself, even when kanata printed nothing.
    return summary.isEmpty() ? QStringLiteral("Kanata could not check the layout (status %1).").arg(result.status) : summary;
}

namespace {

// Group 1 is a quoted path, which may contain spaces, as in `(include "my keys.kbd")`; group 2 is
// a bare one, as in `(include a.kbd)`, which ends at a blank, parenthesis or quote.
const QRegularExpression& includeForm() {
    static const QRegularExpression include(QStringLiteral("\\(\\s*include\\s+(?:\"([^\"]*)\"|([^\\s()\"]+))\\s*\\)"));
    return include;
}

// The text's include forms outside comments, each with its written path.
QList<QRegularExpressionMatch> includeForms(const QString& text) {
    // A block comment ends at the first `|#`, a line comment at the line feed, so `;; (include
    // a.kbd)` yields no form.
    static const QRegularExpression comment(QStringLiteral("#\\|[\\s\\S]*?\\|#|;;[^\\n]*"));
    // Comments blanked out with spaces, so that positions stay those of `text`.
    QString blanked = text;
    for (auto it = comment.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        blanked.replace(match.capturedStart(), match.capturedLength(), QString(match.capturedLength(), QLatin1Char(' ')));
    }
    QList<QRegularExpressionMatch> forms;
    for (auto it = includeForm().globalMatch(blanked); it.hasNext();) forms.append(it.next());
    return forms;
}

// Tests the start and not the text, because the quoted path may be empty and would then look like
// an unmatched group.
QString writtenPath(const QRegularExpressionMatch& form) {
    return form.capturedStart(1) >= 0 ? form.captured(1) : form.captured(2);
}

} // namespace

QStringList includePaths(const QString& text) {
    QStringList paths;
    for (const QRegularExpressionMatch& form : includeForms(text)) paths.append(writtenPath(form));
    return paths;
}

// With the folder `/k`, `(include a.kbd)` becomes `(include "/k/a.kbd")`. Empty and absolute paths
// stay, and so does one whose result would contain a quote, which could not be written between
// quotes.
QString withAbsoluteIncludes(const QString& text, const QString& folder) {
    QString out = text;
    const QList<QRegularExpressionMatch> forms = includeForms(text);
    for (auto form = forms.crbegin(); form != forms.crend(); ++form) { // from the end: earlier positions hold
        const QString path = writtenPath(*form);
        if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) continue;
        const QString absolute = folder + QLatin1Char('/') + path;
        if (absolute.contains(QLatin1Char('"'))) continue;
        const int group = form->capturedStart(1) >= 0 ? 1 : 2;
        // The quotes of a quoted path are outside its group; a bare one gains them.
        out.replace(form->capturedStart(group), form->capturedLength(group),
                    group == 1 ? absolute : QLatin1Char('"') + absolute + QLatin1Char('"'));
    }
    return out;
}

Result<QByteArray, KanataConfigError> read(const QString& path) {
    auto bytes = RegularFile::read(path, maxFileBytes);
    if (bytes) return std::move(*bytes);
    return failure(KanataConfigError::io(bytes.error().about(path)));
}

// Lists the direct includes only and does not open them. An unreadable file gives the same empty
// list as one without includes.
QStringList includes(const QString& path) {
    const auto text = read(path);
    if (!text) return {};
    const QString folder = QFileInfo(path).path();
    QStringList files;
    for (const QString& include : includePaths(QString::fromUtf8(*text)))
        files.append(include.startsWith(QLatin1Char('/')) ? include : folder + QLatin1Char('/') + include);
    return files;
}

} // namespace KanataConfigFile

// Hands out text only when no write is running and it differs from the saved one. unsavedText
// stays set during the write, so that finishWrite can tell whether it has changed since.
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
        // If `A` was being written while unsavedText became `AB`, savedText is now `A` and `AB`
        // stays for the next startWrite.
        if (unsavedText == written) unsavedText.reset();
    } else {
        // After a failure nothing stays pending, so startWrite returns none until unsavedText is
        // set again.
        unsavedText.reset();
    }
}
