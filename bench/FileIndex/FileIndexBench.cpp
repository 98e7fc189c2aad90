// Usage: FileIndexBench [folder | --generate names | --tree names folder | --memory names]
// (generated trees of 100k, 500k and 1M names by default)
// Walk, memory, query, cache and update figures of the file-name index, with plocate on the same tree as the
// reference: updatedb for the walk, plocate for the queries (wall and processor time, and instruction counts under
// callgrind when valgrind is installed). The resident figures come from a fresh process that does what the
// application does (walk, publish, write the cache), so that nothing an earlier size left behind counts.

#include "CommandPalette/FileSearch/FileIndex.h"
#include "CommandPalette/FileSearch/FileIndexCacheCodec.h"
#include "CommandPalette/FileSearch/FileIndexWalk.h"
#include "CommandPalette/FileSearch/FileSearcher.h"
#include "Platform/Linux/InotifyFileEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <valgrind/callgrind.h>

namespace {

void print(const char* name, double value, const char* prefix = "") { std::printf("%s%s=%.4f\n", prefix, name, value); }

long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Files with word-like names in folders of about twenty, four levels deep.
void generateTree(const QString& root, int names) {
    static const char* words[] = {"report", "invoice", "draft", "photo", "notes", "budget", "meeting", "project",
                                  "summary", "design", "backup", "letter", "contract", "slides", "recipe", "travel",
                                  "scan", "manual", "thesis", "plan", "holiday", "archive", "client", "review"};
    static const char* exts[] = {"pdf", "txt", "md", "png", "jpg", "docx", "xlsx", "cpp", "h", "py", "zip", ""};
    QRandomGenerator rng(42);
    int made = 0;
    int folder = 0;
    while (made < names) {
        const QString dir = QStringLiteral("%1/%2%3/%4%5/%6%7").arg(root)
                                .arg(words[folder % 24]).arg(folder / 24 % 50)
                                .arg(words[(folder / 7) % 24]).arg(folder / 1200 % 40)
                                .arg(words[(folder / 3) % 24]).arg(folder);
        QDir().mkpath(dir);
        made += 3; // each level counted roughly once per new folder
        const QByteArray base = QFile::encodeName(dir);
        for (int i = 0; i < 20 && made < names; ++i, ++made) {
            const char* ext = exts[rng.bounded(12)];
            const QByteArray name = base + '/' + words[rng.bounded(24)] + ' ' + words[rng.bounded(24)] + ' ' +
                                    QByteArray::number(rng.bounded(100000)) + (ext[0] ? QByteArray(".") + ext : QByteArray());
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        ++folder;
    }
}

// Processor seconds (user and system) of `who`: this process (every thread) or its finished children.
double cpuSeconds(int who) {
    rusage u {};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double processCpuMs() { return cpuSeconds(RUSAGE_SELF) * 1e3; }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// plocate's updatedb over the same tree into `out`/db, warm cache, best of three (wall and processor seconds); none
// when it is not installed.
std::optional<std::pair<double, double>> updatedbSeconds(const QString& folder, const QTemporaryDir& out) {
    const QString updatedb = QStandardPaths::findExecutable(QStringLiteral("updatedb"));
    if (updatedb.isEmpty()) return std::nullopt;
    double best = 1e9, bestCpu = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(updatedb, {"-U", folder, "-o", out.filePath("db"), "-l", "no"});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) return std::nullopt;
        best = std::min(best, t.nsecsElapsed() / 1e9);
        bestCpu = std::min(bestCpu, cpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
    }
    return std::make_pair(best, bestCpu);
}

// plocate's answer to one query over `db` (at most 50 names, as the index is asked for): wall and processor
// milliseconds of the whole process.
std::pair<double, double> plocateQuery(const QString& db, const QString& query) {
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("plocate"), {QStringLiteral("-d"), db, QStringLiteral("-l"), QStringLiteral("50"), QStringLiteral("-i"),
                                        QStringLiteral("--"), query});
    p.waitForFinished(60000);
    return {t.nsecsElapsed() / 1e6, (cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) * 1e3};
}

// The queries of the run, by kind, made from 200 names of the index (the same names for every kind).
struct QueryKind {
    const char* label;
    QStringList queries;
};

std::vector<QueryKind> queryKinds(const EntryStore& store) {
    std::vector<FileIndexEntry> sample;
    QRandomGenerator rng(7);
    for (int i = 0; i < 200 && store.size() > 0; ++i) sample.push_back(store.entry(rng.bounded(int(store.size()))));
    auto kind = [&](const char* label, const std::function<QString(const FileIndexEntry&)>& make) {
        QueryKind k{label, {}};
        for (const FileIndexEntry& e : sample) k.queries.append(make(e));
        return k;
    };
    return {kind("1char", [](const FileIndexEntry& e) { return e.nameNoExt.left(1); }),
            kind("3char", [](const FileIndexEntry& e) { return e.nameNoExt.mid(2, 3); }),
            kind("5char", [](const FileIndexEntry& e) { return e.nameNoExt.left(5); }),
            kind("8char", [](const FileIndexEntry& e) { return e.nameNoExt.left(8); }),
            kind("nomatch", [](const FileIndexEntry&) { return QStringLiteral("zqxjvkw"); })};
}

// Instructions counted by callgrind: in total over the file, or none.
std::optional<double> callgrindTotal(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("totals:") || line.startsWith("summary:")) return line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    return std::nullopt;
}

QString valgrind() { return QStandardPaths::findExecutable(QStringLiteral("valgrind")); }

// How many queries of each kind are counted under callgrind (each runs some fifty times slower there).
constexpr int countedQueries = 40;

// Instructions of each query of `kind`, counted in a process of their own under callgrind that loads `cache` as the
// application does at start (every thread of the query counted, nothing of the load).
std::vector<double> indexInstructions(const QString& cache, const QString& folder, const QueryKind& kind, const QTemporaryDir& scratch) {
    const QString list = scratch.filePath(QStringLiteral("queries-%1").arg(kind.label));
    {
        QFile f(list);
        f.open(QIODevice::WriteOnly);
        for (qsizetype i = 0; i < std::min<qsizetype>(countedQueries, kind.queries.size()); ++i) f.write(kind.queries[i].toUtf8() + '\n');
    }
    const QString out = scratch.filePath(QStringLiteral("index-%1.cg").arg(kind.label));
    QProcess p;
    p.start(valgrind(), {QStringLiteral("--tool=callgrind"), QStringLiteral("--instr-atstart=no"), QStringLiteral("--callgrind-out-file=") + out,
                         QCoreApplication::applicationFilePath(), QStringLiteral("--count-queries"), cache, folder, list});
    p.waitForFinished(-1);
    std::vector<double> counts;
    for (int i = 1;; ++i) {
        const auto n = callgrindTotal(out + QLatin1Char('.') + QString::number(i));
        if (!n) break;
        counts.push_back(*n);
    }
    return counts;
}

// The same for plocate: each query a process of its own under callgrind, everything it runs counted. Valgrind runs
// no set-group-id program, so a plain copy of plocate is counted (the database is our own).
std::vector<double> plocateInstructions(const QString& db, const QueryKind& kind, const QTemporaryDir& scratch) {
    std::vector<double> counts;
    const QString out = scratch.filePath(QStringLiteral("plocate.cg"));
    const QString plocate = scratch.filePath(QStringLiteral("plocate"));
    if (!QFileInfo::exists(plocate)) QFile::copy(QStandardPaths::findExecutable(QStringLiteral("plocate")), plocate);
    for (qsizetype i = 0; i < std::min<qsizetype>(countedQueries, kind.queries.size()); ++i) {
        QProcess p;
        p.start(valgrind(), {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + out, plocate,
                             QStringLiteral("-d"), db, QStringLiteral("-l"), QStringLiteral("50"), QStringLiteral("-i"), QStringLiteral("--"), kind.queries[i]});
        p.waitForFinished(-1);
        if (const auto n = callgrindTotal(out)) counts.push_back(*n);
    }
    return counts;
}

// The child of indexInstructions: queries one per line, a callgrind dump after each.
int countQueries(const QString& cache, const QString& folder, const QString& list) {
    FileIndex::Options o;
    o.cachePath = cache;
    o.statusChanged = [] {};
    auto index = std::make_shared<FileIndex>(o);
    if (!index->loadMatchingCache({folder}, FileSearcher::excludedPathComponents(), {}, {})) return 1;
    QFile f(list);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    (void)index->search(QStringLiteral("warm"), std::nullopt, 50); // the query threads start here, uncounted
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (const QByteArray& line : lines) {
        if (line.isEmpty()) continue;
        const auto hits = index->search(QString::fromUtf8(line), std::nullopt, 50);
        CALLGRIND_DUMP_STATS;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
}

void runQueries(const FileIndex& index, const EntryStore& store, const char* prefix, const QString& plocateDb = {},
                const QString& cache = {}, const QString& folder = {}) {
    const bool countInstructions = !plocateDb.isEmpty() && !cache.isEmpty() && !valgrind().isEmpty();
    QTemporaryDir scratch;
    double worst = 0;
    for (const QueryKind& kind : queryKinds(store)) {
        const char* label = kind.label;
        std::vector<double> ms, cpu;
        for (const QString& q : kind.queries) {
            const double cpuBefore = processCpuMs();
            QElapsedTimer t;
            t.start();
            const auto hits = index.search(q, std::nullopt, 50);
            ms.push_back(t.nsecsElapsed() / 1e6);
            cpu.push_back(processCpuMs() - cpuBefore);
        }
        // Wall time depends on how busy the machine is; the processor time summed over the scan's threads less so,
        // and the instruction counts not at all.
        std::printf("%squery_p95_ms_%s=%.3f\n", prefix, label, percentile(ms, 0.95));
        std::printf("%squery_median_ms_%s=%.3f\n", prefix, label, percentile(ms, 0.5));
        std::printf("%squery_cpu_p95_ms_%s=%.3f\n", prefix, label, percentile(cpu, 0.95));
        worst = std::max(worst, percentile(ms, 0.95));
        if (plocateDb.isEmpty()) continue;
        // The same queries, a process each, as plocate is used.
        std::vector<double> pms, pcpu;
        for (const QString& q : kind.queries) {
            const auto [wall, processor] = plocateQuery(plocateDb, q);
            pms.push_back(wall);
            pcpu.push_back(processor);
        }
        std::printf("%splocate_query_p95_ms_%s=%.3f\n", prefix, label, percentile(pms, 0.95));
        std::printf("%splocate_query_cpu_p95_ms_%s=%.3f\n", prefix, label, percentile(pcpu, 0.95));
        std::printf("%squery_cpu_p95_over_plocate_%s=%.2f\n", prefix, label,
                    percentile(cpu, 0.95) / std::max(percentile(pcpu, 0.95), 1e-3));
        if (!countInstructions) continue;
        const std::vector<double> ours = indexInstructions(cache, folder, kind, scratch);
        const std::vector<double> theirs = plocateInstructions(plocateDb, kind, scratch);
        if (ours.empty() || theirs.empty()) {
            std::fprintf(stderr, "callgrind counted %zu of our queries and %zu of plocate's (%s)\n", ours.size(), theirs.size(), label);
            continue;
        }
        std::printf("%squery_minstr_p95_%s=%.2f\n", prefix, label, percentile(ours, 0.95) / 1e6);
        std::printf("%squery_minstr_median_%s=%.2f\n", prefix, label, percentile(ours, 0.5) / 1e6);
        std::printf("%splocate_query_minstr_p95_%s=%.2f\n", prefix, label, percentile(theirs, 0.95) / 1e6);
        std::printf("%splocate_query_minstr_median_%s=%.2f\n", prefix, label, percentile(theirs, 0.5) / 1e6);
        std::printf("%squery_instr_p95_over_plocate_%s=%.2f\n", prefix, label, percentile(ours, 0.95) / percentile(theirs, 0.95));
    }
    print("query_p95_ms", worst, prefix);
}

// Queries over generated names held in memory only (no disk): for comparing core counts (taskset).
void measureInMemory(int names) {
    static const char* words[] = {"report", "invoice", "draft", "photo", "notes", "budget", "meeting", "project",
                                  "summary", "design", "backup", "letter", "contract", "slides", "recipe", "travel"};
    QRandomGenerator rng(42);
    std::vector<FileIndexEntry> entries;
    entries.reserve(std::size_t(names));
    for (int i = 0; i < names; ++i)
        entries.push_back(FileIndexEntry{QStringLiteral("/m/%1/%2 %3 %4.txt").arg(i / 20).arg(words[rng.bounded(16)])
                                             .arg(words[rng.bounded(16)]).arg(rng.bounded(100000)),
                                         {}, {}, {}, double(i), false});
    FileIndex index(FileIndex::Options{});
    index.loadTestEntries(entries, {QStringLiteral("/m")}, {});
    runQueries(index, *index.snapshot(), "memory.");
}

// The child of residentFigures: what a fresh process holds per entry once the index is in place, its folders
// watched and the work done on a pool thread as in the application. "walk": a first start, the index walked,
// published, its cache written and its folders watched; "load": the cache applied; "start": a later start, the
// cache applied and watched, then walked over again, written and watched anew.
int residentChild(const QString& mode, const QString& folder, const QString& cache) {
    const long before = residentKiB();
    FileIndex::Options o;
    o.cachePath = cache;
    o.statusChanged = [] {};
    o.fileEvents = std::make_shared<InotifyFileEvents>();
    auto index = std::make_shared<FileIndex>(o);
    const QSet<QString> excluded = FileSearcher::excludedPathComponents();
    // On a pool thread, as the application's file search starts it.
    QtConcurrent::run([&] {
        if (mode == QLatin1String("walk")) index->rebuild({folder}, excluded, {}, {});
        else if (mode == QLatin1String("load")) index->loadMatchingCache({folder}, excluded, {}, {});
        else index->bootstrap({folder}, excluded, {}, {});
    }).waitForFinished();
    const double n = double(std::max<qsizetype>(index->count(), 1));
    std::printf("resident_bytes_per_entry=%.1f\n", double(residentKiB() - before) * 1024.0 / n);
    std::printf("store_bytes_per_entry=%.1f\n", double(index->snapshot()->memoryBytes()) / n);
    return 0;
}

void residentFigures(const QString& folder, const QString& cache, const char* prefix) {
    QTemporaryDir scratch;
    auto run = [&](const char* mode, const QString& cachePath) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--resident"), QString::fromLatin1(mode), folder, cachePath});
        p.waitForFinished(-1);
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) std::printf("%s%s_after_%s=%s\n", prefix, line.left(eq).constData(), mode, line.mid(eq + 1).constData());
        }
    };
    run("walk", scratch.filePath(QStringLiteral("new.cache")));
    run("load", cache);
    const QString copy = scratch.filePath(QStringLiteral("start.cache"));
    QFile::copy(cache, copy);
    run("start", copy);
}

void measure(const QString& folder, const char* prefix) {
    const QSet<QString> excluded = FileSearcher::excludedPathComponents();
    // Walk: warm once, best of three.
    double walkSeconds = 1e9, walkCpuSeconds = 1e9;
    FileIndexWalk::Result walk;
    for (int i = 0; i < 3; ++i) {
        walk = {};
        const double cpuBefore = processCpuMs();
        QElapsedTimer t;
        t.start();
        walk = FileIndexWalk::walkDirectory(folder, excluded, {}, FileIndexWalk::defaultMaxDepth, {folder});
        walkSeconds = std::min(walkSeconds, t.nsecsElapsed() / 1e9);
        walkCpuSeconds = std::min(walkCpuSeconds, (processCpuMs() - cpuBefore) / 1e3);
    }
    const std::size_t entries = walk.entries->size();
    std::printf("%sentries=%zu\n", prefix, entries);
    print("walk_seconds", walkSeconds, prefix);
    print("walk_cpu_seconds", walkCpuSeconds, prefix);
    QTemporaryDir plocateFolder;
    const auto reference = updatedbSeconds(folder, plocateFolder);
    if (reference) {
        print("updatedb_seconds", reference->first, prefix);
        print("updatedb_cpu_seconds", reference->second, prefix);
    }
    print("bytes_per_entry", double(walk.entries->memoryBytes()) / double(std::max<std::size_t>(entries, 1)), prefix);

    // The cache, as the application writes it after this walk.
    QTemporaryDir cacheFolder;
    const QString cache = cacheFolder.filePath("file-index.cache");
    {
        FileIndexCachePayload payload;
        payload.entries = walk.entries;
        payload.dirPaths = {folder};
        payload.excludedComponents = QStringList(excluded.cbegin(), excluded.cend());
        payload.fileCounts = {qint64(entries)};
        QElapsedTimer t;
        t.start();
        FileIndexCacheCodec::writeFile(cache, payload);
        print("cache_save_seconds", t.nsecsElapsed() / 1e9, prefix);
        std::printf("%scache_bytes=%lld\n", prefix, QFileInfo(cache).size());
        double loadSeconds = 1e9;
        for (int i = 0; i < 3; ++i) {
            t.restart();
            const auto loaded = FileIndexCacheCodec::readFile(cache);
            loadSeconds = std::min(loadSeconds, t.nsecsElapsed() / 1e9);
        }
        print("cache_load_seconds", loadSeconds, prefix);
        print("cache_bytes_per_entry", double(QFileInfo(cache).size()) / double(std::max<std::size_t>(entries, 1)), prefix);
        print("cache_load_over_walk", loadSeconds / walkSeconds, prefix);
        // What the format itself asks of every entry: a dictionary of six key and six value references, the
        // path, the name and the lower-cased name without extension (when it differs) as strings of their own,
        // and an offset for each of those objects. Dates, extensions and booleans may be shared.
        const double n = double(std::max<std::size_t>(entries, 1));
        const QFileInfo cacheInfo(cache);
        const std::uint64_t objects = 6 * entries;
        const int refSize = objects < (1u << 16) ? 2 : objects < (1u << 24) ? 3 : 4;
        const int offsetSize = cacheInfo.size() < (1ll << 16) ? 2 : cacheInfo.size() < (1ll << 32) ? 4 : 8;
        auto stringBytes = [](std::size_t length) { return double(length) + (length < 15 ? 1 : length < 256 ? 3 : 4); };
        double pathBytes = 0, nameBytes = 0, noExtBytes = 0, ownObjects = 0;
        std::string path;
        for (std::size_t i = 0; i < entries; ++i) {
            path.clear();
            walk.entries->appendPath(i, path);
            pathBytes += stringBytes(path.size());
            const std::string name(walk.entries->name(i));
            nameBytes += stringBytes(name.size());
            const bool ownNoExt = walk.entries->nameNoExt(i) != name;
            if (ownNoExt) noExtBytes += stringBytes(walk.entries->nameNoExt(i).size());
            ownObjects += ownNoExt ? 4 : 3;
        }
        print("cache_path_string_bytes_per_entry", pathBytes / n, prefix);
        print("cache_name_strings_bytes_per_entry", (nameBytes + noExtBytes) / n, prefix);
        print("cache_format_floor_bytes_per_entry",
              (pathBytes + nameBytes + noExtBytes) / n + 1 + 12 * refSize + ownObjects / n * offsetSize, prefix);
    }
    residentFigures(folder, cache, prefix);

    // Queries against the index as the application has it after loading the cache.
    const auto store = walk.entries;
    FileIndex::Options o;
    o.cachePath = cache;
    o.statusChanged = [] {};
    auto index = std::make_shared<FileIndex>(o);
    index->loadMatchingCache({folder}, excluded, {}, {});
    runQueries(*index, *store, prefix, reference ? plocateFolder.filePath(QStringLiteral("db")) : QString(), cache, folder);

    // A batch of 1,000 changes: the longest wait of a reader for the index lock while it is applied.
    {
        const QString dir = folder + QStringLiteral("/zz-bench-changes");
        QDir().mkpath(dir);
        QList<FileIndexChange> changes;
        for (int i = 0; i < 1000; ++i) {
            const QString p = dir + QStringLiteral("/change %1.txt").arg(i);
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            changes.append(FileIndexChange{p, FileIndexFSEventHandling::upsert});
        }
        std::atomic<bool> stop{false};
        std::atomic<long long> worstWaitNs{0};
        std::thread reader([&] {
            while (!stop) {
                QElapsedTimer t;
                t.start();
                (void)index->count();
                const long long ns = t.nsecsElapsed();
                long long prev = worstWaitNs.load();
                while (ns > prev && !worstWaitNs.compare_exchange_weak(prev, ns)) {}
            }
        });
        // The same reader with no writer: what the machine's scheduling alone costs.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const long long idleWorst = worstWaitNs.exchange(0);
        QElapsedTimer t;
        t.start();
        index->applyIncrementalChanges(changes);
        const double applySeconds = t.nsecsElapsed() / 1e9;
        stop = true;
        reader.join();
        QDir(dir).removeRecursively();
        print("batch1000_apply_seconds", applySeconds, prefix);
        print("batch1000_lock_wait_max_ms", worstWaitNs.load() / 1e6, prefix);
        print("idle_lock_wait_max_ms", idleWorst / 1e6, prefix);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 4 && QByteArray(argv[1]) == "--resident")
        return residentChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc > 4 && QByteArray(argv[1]) == "--count-queries")
        return countQueries(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    std::printf("cores=%d\n", QThread::idealThreadCount());
    double load[3] = {};
    if (::getloadavg(load, 3) > 0) std::printf("load_average_1min=%.1f\n", load[0]);
    QList<int> sizes = {100000, 500000, 1000000};
    if (argc > 2 && QByteArray(argv[1]) == "--memory") {
        measureInMemory(QByteArray(argv[2]).toInt());
        return 0;
    }
    if (argc > 3 && QByteArray(argv[1]) == "--tree") {
        // The generated tree kept in a folder of the caller's, made once, so that runs can be compared on it.
        const QString folder = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
        if (!QFileInfo::exists(folder)) generateTree(folder, QByteArray(argv[2]).toInt());
        measure(folder, "");
        return 0;
    }
    if (argc > 2 && QByteArray(argv[1]) == "--generate") {
        sizes = {QByteArray(argv[2]).toInt()};
    } else if (argc > 1) {
        measure(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(), "");
        return 0;
    }
    for (int names : sizes) {
        QTemporaryDir dir;
        QElapsedTimer t;
        t.start();
        generateTree(dir.path(), names);
        std::fprintf(stderr, "generated %d names in %.1f s\n", names, t.nsecsElapsed() / 1e9);
        const QByteArray prefix = QByteArray::number(names / 1000) + "k.";
        measure(dir.path(), prefix.constData());
    }
    return 0;
}
