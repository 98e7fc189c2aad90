#include "RazidodOruzuvudi/RoutineStore.h"

#include "HaldenCore/Core/AppPaths.h"
#include "Platform/AtomicFile.h"
#include "Platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcRoutineStore, "com.quorlin.RazidodOruzuvudi.Store")

namespace {

// The state is a handful of values; the history a line of some 60 bytes a break, a few megabytes in decades.
constexpr qint64 maxStateBytes = 1024 * 1024;
constexpr qint64 maxHistoryBytes = 64 * 1024 * 1024;

std::optional<QByteArray> readAll(const QString& path, qint64 maxBytes) {
    auto bytes = RegularFile::read(path, maxBytes);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// Writes `bytes` as the whole file, kept on disk once it returns; a new file is owner-only.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString& error) {
    const auto written = AtomicFile::write(path, bytes);
    if (!written) error = written.error();
    return written.has_value();
}

bool makeFolderOf(const QString& path, QString& error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (AppPaths::makeOwnerOnlyPath(folder)) return true;
    error = QStringLiteral("Couldn't create the folder %1").arg(QDir::toNativeSeparators(folder));
    return false;
}

// Whether a file ends without a line feed: its last line was cut short and must be ended before the next one.
bool endsInCutLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1)) return false;
    char last = '\n';
    return file.getChar(&last) && last != '\n';
}

// Appends in place. A missing file is created whole with its first line; a file that exists but cannot be opened
// is never replaced.
void appendLine(const QString& path, QByteArray line) {
    QString error;
    if (!makeFolderOf(path, error)) {
        qCCritical(lcRoutineStore, "Couldn't append routine history: %s", qUtf8Printable(error));
        return;
    }
    // A FIFO in its place would hold the append (and the quit that waits for it) until something read it.
    if (!RegularFile::replaceable(path)) {
        qCCritical(lcRoutineStore, "Couldn't append routine history: %s is not a regular file", qUtf8Printable(path));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) {
            qCCritical(lcRoutineStore, "Couldn't append routine history: %s", qUtf8Printable(file.errorString()));
        } else if (!writeAtomically(path, line, error)) {
            qCCritical(lcRoutineStore, "Couldn't append routine history: %s", qUtf8Printable(error));
        }
        return;
    }
    if (endsInCutLine(path)) line.prepend('\n');
    if (file.write(line) != line.size() || !file.flush())
        qCCritical(lcRoutineStore, "Couldn't append routine history: %s", qUtf8Printable(file.errorString()));
}

void saveState(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!makeFolderOf(path, error) || !writeAtomically(path, bytes, error))
        qCCritical(lcRoutineStore, "Couldn't save routine state: %s", qUtf8Printable(error));
}

// Runs `work` on the queue and waits for it.
void runAndWait(const std::function<void()>& work) {
    QSemaphore done;
    RoutineStore::queue().start([&] {
        work();
        done.release();
    });
    done.acquire();
}

} // namespace

QThreadPool& RoutineStore::queue() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("com.quorlin.routine.store"));
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QString RoutineStore::defaultDirectory() { return AppPaths::file(QStringLiteral("routine")); }

RoutineStore::RoutineStore(std::optional<QString> directory) {
    const QDir folder(directory.value_or(defaultDirectory()));
    m_stateURL = folder.filePath(QStringLiteral("state.json"));
    m_historyURL = folder.filePath(QStringLiteral("history.jsonl"));
}

RoutineStore::~RoutineStore() { flush(); }

RoutineState RoutineStore::load() {
    std::optional<QByteArray> stateBytes, historyBytes;
    runAndWait([&] {
        stateBytes = readAll(m_stateURL, maxStateBytes);
        historyBytes = readAll(m_historyURL, maxHistoryBytes);
    });

    m_history.clear();
    if (historyBytes) {
        const QByteArrayView all(*historyBytes);
        qsizetype begin = 0;
        while (begin < all.size()) {
            qsizetype end = all.indexOf('\n', begin);
            if (end < 0) end = all.size();
            if (end > begin)
                if (auto record = BreakRecord::decode(all.sliced(begin, end - begin).toByteArray())) m_history.append(*record);
            begin = end + 1;
        }
    }

    if (!stateBytes) return {};
    DecodedRoutineState decoded = RoutineState::decode(*stateBytes);
    if (decoded.state) return *decoded.state;
    qCCritical(lcRoutineStore, "Unreadable routine state, starting fresh: %s", qUtf8Printable(decoded.error));
    return {};
}

void RoutineStore::save(const RoutineState& state) {
    queue().start([path = m_stateURL, bytes = state.encoded()] { saveState(path, bytes); });
}

void RoutineStore::append(const BreakRecord& record) {
    m_history.append(record);
    queue().start([path = m_historyURL, line = record.encoded() + '\n'] { appendLine(path, line); });
}

void RoutineStore::flush() {
    runAndWait([] {});
}
