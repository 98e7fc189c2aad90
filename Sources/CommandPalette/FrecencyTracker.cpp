/*
 * Keeps a list of use times per item, scores items from it and stores the lists as JSON. Loading
 * and periodic saving run as jobs on the serial writer that hold only copies; their results are
 * posted back to the application's thread, where the members are changed. Uses may be recorded
 * before the file has been read: they wait in memory until merge() joins them with the stored
 * ones, and no save goes out before that. The dirty and in-flight flags together decide whether a
 * save is due.
 */
#include "CommandPalette/FrecencyTracker.h"

#include "CommandPalette/PaletteFiles.h"
#include "HaldenCore/Core/AppPaths.h"
#include "Platform/RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcFrecency, "com.quorlin.CommandPalette.FrecencyTracker")

namespace {
double systemNow() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
} // namespace

FrecencyTracker::FrecencyTracker() : FrecencyTracker(persistenceURL(), systemNow) {}

FrecencyTracker::FrecencyTracker(const QString& filePath, Clock clock, QObject* parent)
    : QObject(parent), m_filePath(filePath), m_clock(clock ? std::move(clock) : Clock(systemNow)) {
    m_saveTimer.setInterval(saveIntervalMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &FrecencyTracker::saveIfDirty);
    // Without a file there is nothing to wait for: the store counts as loaded at once and the save
    // timer stays off.
    if (m_filePath.isEmpty()) {
        m_loaded = true;
        return;
    }
    m_saveTimer.start();
    startLoading();
}

// Does not save; uses since the last write reach the file only if saveSynchronously() is called
// first.
FrecencyTracker::~FrecencyTracker() = default;

QString FrecencyTracker::persistenceURL() { return AppPaths::file(QStringLiteral("frecency.json")); }

void FrecencyTracker::startLoading() {
    QPointer<FrecencyTracker> self = this;
    const QString path = m_filePath;
    // Taken here because the job must not touch the tracker, which may be gone by the time it
    // runs.
    const double now = m_clock();
    // Reading and any move aside run on the serial writer, so they never race a save.
    PaletteFiles::runSerially([self, path, now] {
        QHash<QString, QList<double>> stored = readFile(path, now);
        QMetaObject::invokeMethod(qApp, [self, stored] {
            // loadNow() may have merged the file meanwhile; merging it again would count each
            // stored use twice.
            if (!self || self->m_loaded) return;
            self->merge(stored);
        }, Qt::QueuedConnection);
    });
}

void FrecencyTracker::loadNow() {
    if (m_loaded) return;
    PaletteFiles::waitForWrites();
    merge(readFile(m_filePath, m_clock()));
}

void FrecencyTracker::merge(const QHash<QString, QList<double>>& stored) {
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // Uses recorded before loading are added to the stored ones, and the newest 20 are kept:
        // 18 stored and 5 new make 23, so the oldest 3 go. Sorting puts the oldest first, which
        // recordUsage() relies on when it drops one.
        QList<double> dates = it.value() + m_usages.value(it.key());
        std::sort(dates.begin(), dates.end());
        if (dates.size() > maxEntriesPerItem) dates = dates.mid(dates.size() - maxEntriesPerItem);
        m_usages.insert(it.key(), dates);
    }
    m_loaded = true;
    // Scores worked out before the merge lack the stored uses.
    m_scoreCache.clear();
    Q_EMIT loaded();
}

QHash<QString, QList<double>> FrecencyTracker::readFile(const QString& path, double now) {
    QHash<QString, QList<double>> result;
    // Twenty dates for each item used: some thousands of items stay within a few megabytes.
    constexpr qint64 maxBytes = 16 * 1024 * 1024;
    const auto bytes = RegularFile::read(path, maxBytes);
    // No file yet is the normal first start, so nothing is moved or logged.
    if (!bytes && bytes.error().kind == RegularFile::Failure::missing) return result;
    // Moving the file away keeps its contents from being overwritten by the next save. One bad
    // entry rejects the whole file: the entries read so far are dropped too.
    auto moveAside = [&](const QString& why) {
        if (const auto aside = RegularFile::setAside(path, qint64(now)))
            qCWarning(lcFrecency).noquote() << QStringLiteral("frecency.json %1; kept as %2").arg(why, *aside);
        else
            qCWarning(lcFrecency).noquote() << QStringLiteral("frecency.json %1 and could not be moved aside").arg(why);
        return QHash<QString, QList<double>>{};
    };
    if (!bytes)
        return moveAside(bytes.error().isUnusable() ? QStringLiteral("is ") + bytes.error().reason : QStringLiteral("is unreadable"));
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) return moveAside(QStringLiteral("is malformed"));
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isArray()) return moveAside(QStringLiteral("is malformed"));
        QList<double> dates;
        for (const QJsonValue& v : it.value().toArray()) {
            if (!v.isDouble()) return moveAside(QStringLiteral("is malformed"));
            dates.append(v.toDouble());
        }
        result.insert(it.key(), dates);
    }
    return result;
}

QByteArray FrecencyTracker::encode(const QHash<QString, QList<double>>& usages) {
    QJsonObject object;
    for (auto it = usages.begin(); it != usages.end(); ++it) {
        QJsonArray dates;
        for (double d : it.value()) dates.append(d);
        object.insert(it.key(), dates);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void FrecencyTracker::recordUsage(const QString& itemId) {
    QList<double>& dates = m_usages[itemId];
    // At 20 dates the oldest makes room for the new one, so the list never grows past the limit
    // here.
    const bool full = dates.size() >= maxEntriesPerItem;
    dates.append(m_clock());
    if (full) dates.removeFirst();
    m_isDirty = true;
    m_scoreCache.remove(itemId);
}

int FrecencyTracker::score(const QString& itemId) const {
    const auto it = m_usages.constFind(itemId);
    if (it == m_usages.cend() || it->isEmpty()) return 0;
    const double now = m_clock();
    // The cache time moves only when the cache is cleared, so cached scores are at most a minute
    // old. The absolute difference also clears it when the clock is set back.
    if (std::abs(now - m_scoreCacheTime) > 60) {
        m_scoreCache.clear();
        m_scoreCacheTime = now;
    } else if (const auto cached = m_scoreCache.constFind(itemId); cached != m_scoreCache.cend()) {
        return *cached;
    }
    double sum = 0;
    for (double date : *it) {
        const double age = now - date;
        // A use now adds 1, one a week old 0.5, so the two together score 150. A date in the
        // future counts as a use now, since the formula would give it more than 1.
        sum += age >= 0 ? std::exp2(-age / decayHalfLife) : 1.0;
    }
    const int result = int(std::trunc(sum * 100.0));
    m_scoreCache.insert(itemId, result);
    return result;
}

int FrecencyTracker::queryRankingBonus(const QString& itemId, int matchScore) const {
    // The bonus is capped by the text match: with a score of 150, a match of 40 gives 40 and a
    // match of 300 gives 150.
    return std::min(std::max(matchScore, 0), std::max(score(itemId), 0));
}

void FrecencyTracker::saveIfDirty() {
    if (!m_isDirty || m_filePath.isEmpty() || m_saveInFlight) return;
    if (!m_loaded) return; // a save before the stored uses are merged would drop them; the next tick retries
    // Cleared before the write, not after it, so that a use recorded while the job runs marks the
    // store dirty again and goes out with a later tick.
    m_isDirty = false;
    m_saveInFlight = true;
    QPointer<FrecencyTracker> self = this;
    const QString path = m_filePath;
    const QByteArray bytes = encode(m_usages);
    PaletteFiles::runSerially([self, path, bytes] {
        const bool ok = PaletteFiles::writeAtomically(path, bytes);
        QMetaObject::invokeMethod(qApp, [self, ok, path] {
            if (!self) return;
            self->m_saveInFlight = false;
            if (ok) return;
            qCWarning(lcFrecency).noquote() << QStringLiteral("Could not write %1; will retry").arg(path);
            self->m_isDirty = true;
        }, Qt::QueuedConnection);
    });
}

bool FrecencyTracker::saveSynchronously() {
    if (m_filePath.isEmpty()) return true;
    PaletteFiles::waitForWrites();
    // Merging first keeps the stored uses in the file that is about to be replaced.
    if (!m_loaded) loadNow();
    // A background save's result is delivered through the event loop, so its flag can still be set
    // here with the outcome unknown; in that case the file is written again.
    if (!m_isDirty && !m_saveInFlight) return true;
    const bool ok = PaletteFiles::writeAtomically(m_filePath, encode(m_usages));
    m_isDirty = !ok;
    if (!ok) qCWarning(lcFrecency).noquote() << QStringLiteral("Could not write %1 at quit").arg(m_filePath);
    return ok;
}
