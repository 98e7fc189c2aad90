/*
 * Copies the data in stages that hand over to each other by callback: run() reads "settings.json",
 * then vocabulary terms go to the engine one at a time, then settings one at a time, then the
 * model files are copied on a worker. One shared Importer carries the positions, counts and final
 * callback through the whole chain. The copy helpers at the top work on plain paths and return
 * false with the reason in `problem`. The first failure ends the chain, except that a setting the
 * engine refuses is logged and passed over.
 */
#include "VoiceTranscription/Ondel/StandaloneOndelImport.h"

#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "HaldenCore/Core/WorkerTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcStandaloneImport, "com.quorlin.VoiceTranscription.StandaloneOndelImport")

namespace StandaloneOndelImport {

namespace {

// One open file descriptor, closed with the object.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    // Two owners of one descriptor would close the same number twice, and the second close could
    // hit a file opened in between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Extended attributes of one open file onto another; ones the destination refuses are left out.
void copyAttributes(int from, int to) {
    // The call without a buffer asks for the size of the name list; zero or an error leaves
    // nothing to copy.
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0) return;
    std::vector<char> names(static_cast<size_t>(size));
    const ssize_t read = ::flistxattr(from, names.data(), names.size());
    // The names lie one after another, each ended by a zero byte. For "user.a" and "user.bc" the
    // list is 15 bytes long and `at` goes 0, 7, 15. A failed read gives -1, so the loop does not
    // start.
    for (ssize_t at = 0; at < read;) {
        const char* name = names.data() + at;
        at += ssize_t(std::strlen(name)) + 1;
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0) continue;
        std::vector<char> value(static_cast<size_t>(length));
        // An attribute whose length changed between the two reads is left out rather than written
        // cut off.
        if (::fgetxattr(from, name, value.data(), value.size()) == length) ::fsetxattr(to, name, value.data(), value.size(), 0);
    }
}

// The data as a clone where the file system allows (FICLONE), else copied in the kernel (copy_file_range).
bool copyData(int from, int to, off_t size) {
    // Cloning shares the blocks and takes the whole file at once; it fails across file systems or
    // where clones are not supported, and the bytes are then copied instead.
    if (::ioctl(to, FICLONE, from) == 0) return true;
    off_t left = size;
    while (left > 0) {
        // Null offsets make the call use and advance both file positions, so each round goes on
        // where the last one stopped. One call may copy less than asked.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size_t(left), 0);
        if (copied < 0) return false;
        if (copied == 0) break;
        left -= copied;
    }
    // An empty file never enters the loop and succeeds; a source that ends before `size` bytes
    // leaves a remainder and fails.
    return left == 0;
}

// Declared ahead because copyFolder and copyEntry call each other.
bool copyEntry(const QString& from, const QString& to, QString& problem);

bool copyFile(const QString& from, const QString& to, const struct stat& info, QString& problem) {
    Descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (source.fd < 0) return (problem = systemError(errno), false);
    // O_EXCL refuses a target that already exists, so cloneModels clears leftovers first. The
    // umask can take bits off the mode given here: 0664 under umask 022 arrives as 0644, which the
    // fchmod below puts back.
    Descriptor target(::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
    if (target.fd < 0) return (problem = systemError(errno), false);
    if (!copyData(source.fd, target.fd, info.st_size)) return (problem = systemError(errno), false);
    copyAttributes(source.fd, target.fd);
    ::fchmod(target.fd, info.st_mode & 07777);
    // Set after the data is written, since writing changes the modification time.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(target.fd, times);
    return true;
}

bool copyFolder(const QString& from, const QString& to, const struct stat& info, QString& problem) {
    // The folder stays writable for its owner while it is filled; a read-only source mode applied
    // now would stop the children from being created.
    if (::mkdir(QFile::encodeName(to).constData(), 0700) != 0) return (problem = systemError(errno), false);
    const QStringList children = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The first child that fails ends the copy and leaves the folder half filled under its
    // temporary name, which the next cloneModels removes.
    for (const QString& child : children)
        if (!copyEntry(QDir(from).filePath(child), QDir(to).filePath(child), problem)) return false;
    Descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Descriptor target(::open(QFile::encodeName(to).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The children are already in place, so a folder that can't be opened here keeps mode 0700 and
    // the copy still counts as done.
    if (source.fd >= 0 && target.fd >= 0) {
        copyAttributes(source.fd, target.fd);
        ::fchmod(target.fd, info.st_mode & 07777);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(target.fd, times); // after the children, whose creation changed it
    }
    return true;
}

// A file or a folder with everything in it; symbolic links are copied as links.
bool copyEntry(const QString& from, const QString& to, QString& problem) {
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and copy what it points to.
    if (::lstat(QFile::encodeName(from).constData(), &info) != 0) return (problem = systemError(errno), false);
    if (S_ISDIR(info.st_mode)) return copyFolder(from, to, info, problem);
    if (S_ISLNK(info.st_mode)) {
        // readlink writes no terminating zero, so the buffer is one byte longer than the link and
        // filled with zeros.
        std::vector<char> target(size_t(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(QFile::encodeName(from).constData(), target.data(), target.size() - 1);
        if (length < 0 || ::symlink(target.data(), QFile::encodeName(to).constData()) != 0)
            return (problem = systemError(errno), false);
        return true;
    }
    return copyFile(from, to, info, problem);
}

// Removes a leftover temporary copy, file or folder.
void removeLeftover(const QString& path) {
    const QFileInfo info(path);
    // isDir() follows links, so without the isSymLink() test a link to a folder would have the
    // folder's contents deleted. A path that doesn't exist is left at that.
    if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
    else QFile::remove(path);
}

// The state of one import, kept alive by the callbacks that hold it. `nextTerm` and `nextSetting`
// are the first items not yet sent. `engine` is a plain pointer, so the engine must outlive the
// import; `context` is checked at each step, and the chain stops quietly once it is gone.
struct Importer {
    OndelEngine* engine = nullptr;
    QPointer<QObject> context;
    QString source;
    QJsonObject settings;
    QList<OndelVocabularyTerm> terms;
    qsizetype nextTerm = 0;
    qsizetype nextSetting = 0;
    Summary summary;
    std::function<void(std::expected<Summary, Failure>)> done;
};

void copyModels(std::shared_ptr<Importer> importer);

// Sends at most one setting per call and goes on from its answer, which keeps the order of
// settingKeys(). The position moves before sending, so a refused setting is not tried again.
void sendSettings(std::shared_ptr<Importer> importer) {
    if (!importer->context) return;
    const QStringList& keys = settingKeys();
    while (importer->nextSetting < keys.size()) {
        const QString key = keys.at(importer->nextSetting++);
        const auto value = settingValue(key, importer->settings);
        // A key the source doesn't have is skipped at once, without a request and without being
        // counted.
        if (!value) continue;
        importer->engine->client().setSetting(key, *value, [importer, key](OndelResult<void> result) {
            if (!importer->context) return;
            if (result) {
                ++importer->summary.settings;
            } else if (result.error().kind == OndelClientError::Kind::refused) {
                qCCritical(lcStandaloneImport).noquote() << QStringLiteral("Setting %1 refused (%2): %3")
                                                               .arg(key, result.error().code, result.error().message);
            } else {
                // Any other kind of error ends the import; what was sent before stays with the
                // engine.
                return importer->done(std::unexpected(Failure{result.error().description()}));
            }
            sendSettings(importer);
        });
        return;
    }
    copyModels(importer);
}

// Same pattern as sendSettings, but here a refusal also ends the import. With three terms
// `nextTerm` runs from 0 to 3, and the fourth call moves on to the settings; an empty list goes
// there directly.
void sendVocabulary(std::shared_ptr<Importer> importer) {
    if (!importer->context) return;
    if (importer->nextTerm >= importer->terms.size()) return sendSettings(importer);
    const OndelVocabularyTerm term = importer->terms.at(importer->nextTerm++);
    importer->engine->client().addVocabulary(term.term, term.soundsLike, [importer](OndelResult<void> result) {
        if (!importer->context) return;
        if (!result) return importer->done(std::unexpected(Failure{result.error().description()}));
        ++importer->summary.vocabularyTerms;
        sendVocabulary(importer);
    });
}

void copyModels(std::shared_ptr<Importer> importer) {
    // Both paths are worked out before the worker starts, so the copy touches neither the engine
    // nor the importer.
    const QString from = QDir(importer->source).filePath(QStringLiteral("models"));
    const QString to = QDir(importer->engine->folder()).filePath(QStringLiteral("models"));
    runOnWorker<std::expected<qint64, Failure>>(importer->context, [from, to] { return cloneModels(from, to); },
                                                [importer](std::expected<qint64, Failure> copied) {
        if (!copied) return importer->done(std::unexpected(copied.error()));
        importer->summary.models = *copied;
        // Entries other than ".gguf" files don't cause a restart, and neither does a run in which
        // every model was already there.
        if (*copied > 0) {
            importer->engine->stop();
            importer->engine->start();
        }
        importer->done(importer->summary);
    });
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid.
const QStringList& settingKeys() {
    static const QStringList keys{
        QStringLiteral("sound_effects"), QStringLiteral("sound_effect_volume"), QStringLiteral("sound_theme"),
        QStringLiteral("recording_audio_behavior"), QStringLiteral("recording_duck_volume"), QStringLiteral("microphone"),
        QStringLiteral("avoid_bluetooth_microphone"), QStringLiteral("indicator_position"), QStringLiteral("vocabulary_boost"),
        QStringLiteral("labs.filler_words"), QStringLiteral("labs.spoken_formatting"), QStringLiteral("labs.spoken_symbols"),
        QStringLiteral("labs.vocabulary_biasing"), QStringLiteral("dictation_processing.default_mode"),
        QStringLiteral("dictation_processing.modes"),
    };
    return keys;
}

QString sourceDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ondel");
}

bool isAvailable(const QString& source) { return QFileInfo::exists(QDir(source).filePath(QStringLiteral("settings.json"))); }

QList<OndelVocabularyTerm> vocabulary(const QJsonObject& settings) {
    const QJsonValue list = settings.value(QStringLiteral("vocabulary"));
    if (!list.isArray()) return {};
    const QJsonArray array = list.toArray();
    // One element that is not an object drops the whole list: [{"term": "a"}, 5] gives no terms.
    // An object with a missing or blank term only loses itself.
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); })) return {};
    QList<OndelVocabularyTerm> out;
    for (const QJsonValue& element : array) {
        const QJsonObject o = element.toObject();
        const auto term = OndelReplies::text(o.value(QStringLiteral("term")));
        if (!term || term->trimmed().isEmpty()) continue;
        // Spellings that are missing or not all text become an empty list, and the term is still
        // taken.
        out.append({term->trimmed(), OndelReplies::texts(o.value(QStringLiteral("sounds_like"))).value_or(QStringList())});
    }
    return out;
}

std::optional<OndelSettingValue> settingValue(const QString& key, const QJsonObject& settings) {
    QJsonValue current = settings;
    // "labs.filler_words" first takes the object at "labs", then the value at "filler_words" in
    // it. A missing "labs" gives an undefined value, which the next round rejects as not an
    // object.
    for (const QString& piece : key.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (!current.isObject()) return std::nullopt;
        current = current.toObject().value(piece);
    }
    // Only missing and null count as absent; false, 0 and an empty text are values and go through.
    if (current.isUndefined() || current.isNull()) return std::nullopt;
    return OndelSettingValue::fromJson(current);
}

std::expected<qint64, Failure> cloneModels(const QString& from, const QString& to) {
    // No models folder is an ordinary case and gives 0, not a failure.
    if (!QFileInfo::exists(from)) return 0;
    if (!QDir().mkpath(to)) return std::unexpected(Failure{QStringLiteral("Couldn't create “%1”.").arg(to)});
    QDir source(from);
    // The path exists, so this catches one that is not a folder.
    if (!source.exists()) return std::unexpected(Failure{QStringLiteral("Couldn't read “%1”.").arg(from)});
    const QStringList names = source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    qint64 count = 0;
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".partial"))) continue;
        const QString destination = QDir(to).filePath(name);
        // exists() follows links and is false for a link whose target is gone; isSymLink() keeps
        // such a link from being replaced too.
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) continue; // never replaced
        // The temporary name lies in the destination folder, so the rename stays within one file
        // system and the entry appears under its real name only when complete.
        const QString temporary = QDir(to).filePath(QStringLiteral(".importing-") + name);
        removeLeftover(temporary);
        QString problem;
        // Entries finished before a failure stay, and a later run skips them and carries on with
        // the rest.
        if (!copyEntry(source.filePath(name), temporary, problem))
            return std::unexpected(Failure{QStringLiteral("Couldn't copy “%1”: %2").arg(source.filePath(name), problem)});
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0)
            return std::unexpected(Failure{QStringLiteral("Couldn't move “%1” into place: %2").arg(name, systemError(errno))});
        // With a.gguf and b.json new and c.gguf already there, two entries are copied and the
        // count is 1.
        if (name.endsWith(QLatin1String(".gguf"))) ++count;
    }
    return count;
}

void run(OndelEngine& engine, QObject* context, std::function<void(std::expected<Summary, Failure>)> done,
         const QString& source) {
    auto importer = std::make_shared<Importer>();
    importer->engine = &engine;
    importer->context = context;
    importer->source = source;
    // The check for `context` sits inside `done`, so every path can report its result without
    // repeating it.
    importer->done = [context = QPointer<QObject>(context), done = std::move(done)](std::expected<Summary, Failure> result) {
        if (context) done(std::move(result));
    };
    const QString path = QDir(source).filePath(QStringLiteral("settings.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const Failure failure{QStringLiteral("Couldn't read “%1”: %2").arg(path, file.errorString())};
        // Queued so that a failure found here reaches the caller after run() has returned, not
        // from inside it.
        QMetaObject::invokeMethod(context, [importer, failure] { importer->done(std::unexpected(failure)); }, Qt::QueuedConnection);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    std::optional<Failure> failure;
    if (error.error != QJsonParseError::NoError) failure = Failure{QStringLiteral("“%1” is not JSON: %2").arg(path, error.errorString())};
    else if (!document.isObject()) failure = Failure{OndelClientError::unexpectedResponse().description()};
    if (failure) {
        QMetaObject::invokeMethod(context, [importer, failure] { importer->done(std::unexpected(*failure)); }, Qt::QueuedConnection);
        return;
    }
    importer->settings = document.object();
    importer->terms = vocabulary(importer->settings);
    sendVocabulary(importer);
}

} // namespace StandaloneOndelImport
