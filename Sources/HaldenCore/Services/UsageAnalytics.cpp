/*
 * Buffers named events in memory, appends them to a file of JSON lines and reads that file back.
 * recordEvent fills m_buffer; flush hands the whole buffer to the one-thread queue, where write
 * turns it into lines. A failed background write parks its events in m_failed, and takeBackFailed
 * puts them in front of the buffer for the next flush. m_failed and m_generation are shared with
 * the queue's thread under m_failedMutex; the buffer stays with the object's own thread. Reading
 * splits the bytes at line breaks and decodes each line by itself, in parallel pieces for large
 * files.
 */
#include "HaldenCore/Services/UsageAnalytics.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>

#include <cmath>

Q_LOGGING_CATEGORY(lcUsageAnalytics, "com.quorlin.HaldenCore.UsageAnalytics")

namespace {

// Guards sharedSource both when it is set and when it is asked. The shared object calls the source
// with this mutex held, so a source must not call setSharedEnabledSource itself: QMutex is not
// recursive and the call would deadlock.
QMutex sourceMutex;
UsageAnalytics::EnabledSource sharedSource;


} // namespace

void UsageAnalytics::setSharedEnabledSource(EnabledSource source) {
    QMutexLocker lock(&sourceMutex);
    sharedSource = std::move(source);
}

UsageAnalytics& UsageAnalytics::shared() {
    // Never released, so its destructor does not run, and events still buffered at quit need an
    // explicit flush.
    static UsageAnalytics* analytics = [] {
        const QString folder = AppPaths::applicationFolder();
        QDir().mkpath(folder); // a failure shows when writing
        return new UsageAnalytics(folder + QStringLiteral("/analytics.jsonl"), [] {
            QMutexLocker lock(&sourceMutex);
            // No source set yet counts as off.
            return sharedSource && sharedSource();
        });
    }();
    return *analytics;
}

UsageAnalytics::UsageAnalytics(QString dataFile, EnabledSource isEnabled, int flushInterval, QObject* parent)
    : QObject(parent), m_dataFile(std::move(dataFile)), m_isEnabled(std::move(isEnabled)) {
    m_queue.setMaxThreadCount(1);
    m_flushTimer.setInterval(flushInterval);
    connect(&m_flushTimer, &QTimer::timeout, this, &UsageAnalytics::flush);
    m_flushTimer.start();
}

// Waits in the body because members are destroyed in reverse order: the mutex and m_failed, which
// a running write may use, are declared after the queue and would go before it. Buffered events
// are not written here.
UsageAnalytics::~UsageAnalytics() { m_queue.waitForDone(); }

void UsageAnalytics::recordEvent(const QString& name) {
    if (!m_isEnabled || !m_isEnabled()) return;
    m_buffer.append({name, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0});
}

QByteArray UsageAnalytics::line(const QString& event, double timestamp) {
    // Two members, "event" before "ts", no spaces: the order QJsonObject writes them in.
    QJsonObject object;
    object.insert(QStringLiteral("event"), event);
    // The fraction is cut, not rounded: 1700000000.9 is stored as 1700000000.
    object.insert(QStringLiteral("ts"), qint64(std::trunc(timestamp)));
    return Json::compact(object) + '\n';
}

QString UsageAnalytics::write(const QString& file, const QList<Buffered>& events) {
    QByteArray bytes;
    for (const Buffered& e : events) bytes += line(e.event, e.timestamp);
    if (QFileInfo::exists(file)) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return out.errorString();
        if (out.write(bytes) != bytes.size()) return out.errorString();
        out.close();
        return {};
    }
    if (auto written = Json::writeFileAtomically(file, bytes); !written) return written.error().message;
    return {};
}

void UsageAnalytics::flush() {
    takeBackFailed();
    if (m_buffer.isEmpty()) return;
    const QList<Buffered> taken = std::exchange(m_buffer, {});
    quint64 generation;
    {
        QMutexLocker lock(&m_failedMutex);
        // Remembered so that a failure can tell whether clearData ran meanwhile: a flush takes 4,
        // clearData raises it to 5, and the worker then drops its events instead of bringing
        // cleared data back.
        generation = m_generation;
    }
    const QString file = m_dataFile;
    QPointer<UsageAnalytics> self(this);
    m_queue.start([this, self, taken, generation, file] {
        const QString error = write(file, taken);
        if (error.isEmpty()) return;
        qCCritical(lcUsageAnalytics, "Failed to write analytics events: %s", qUtf8Printable(error));
        {
            QMutexLocker lock(&m_failedMutex);
            if (generation != m_generation) return; // the data was cleared meanwhile
            m_failed.append(taken);
        }
        // Back on the main thread, in front of anything recorded meanwhile.
        QMetaObject::invokeMethod(self, [self] { if (self) self->takeBackFailed(); }, Qt::QueuedConnection);
    });
}

void UsageAnalytics::takeBackFailed() {
    QList<Buffered> failed;
    {
        QMutexLocker lock(&m_failedMutex);
        // Emptying the list under the lock makes repeated calls harmless: when flush has already
        // taken the events, the call queued by the failed write finds nothing and adds nothing
        // twice.
        failed = std::exchange(m_failed, {});
    }
    if (!failed.isEmpty()) m_buffer = failed + m_buffer;
}

void UsageAnalytics::flushSynchronously() {
    // Earlier background writes finish first, so the quit-time flush lands after them.
    m_queue.waitForDone();
    // Failures of the writes just waited for are taken here, without waiting for their queued call
    // to reach the event loop.
    takeBackFailed();
    if (m_buffer.isEmpty()) return;
    const QList<Buffered> taken = std::exchange(m_buffer, {});
    const QString error = write(m_dataFile, taken);
    if (error.isEmpty()) return;
    qCCritical(lcUsageAnalytics, "Failed to write analytics events: %s", qUtf8Printable(error));
    m_buffer = taken + m_buffer;
}

void UsageAnalytics::clearData() {
    m_buffer.clear();
    {
        QMutexLocker lock(&m_failedMutex);
        ++m_generation;
        m_failed.clear();
    }
    const QString file = m_dataFile;
    // Queued behind earlier writes, so their lines go too, while a flush asked for later writes
    // after the removal.
    m_queue.start([file] { QFile::remove(file); });
}

QList<UsageAnalytics::AnalyticsEvent> UsageAnalytics::loadEvents() { return readEvents(m_dataFile) + bufferedEvents(); }

QList<UsageAnalytics::AnalyticsEvent> UsageAnalytics::bufferedEvents() {
    takeBackFailed();
    QList<AnalyticsEvent> events;
    events.reserve(m_buffer.size());
    for (const Buffered& e : m_buffer) events.append({e.event, qint64(std::trunc(e.timestamp))});
    return events;
}

namespace {

// The length of the line break at `i` (U+000A to U+000D, U+0085, U+2028, U+2029 in UTF-8), 0 when none.
int lineBreakLength(const char* p, qsizetype i, qsizetype size) {
    const auto b = uchar(p[i]);
    // CR LF counts as two breaks; decodeLines skips the empty line between them.
    if (b >= 0x0A && b <= 0x0D) return 1;
    if (b == 0xC2 && i + 1 < size && uchar(p[i + 1]) == 0x85) return 2;
    if (b == 0xE2 && i + 2 < size && uchar(p[i + 1]) == 0x80 && (uchar(p[i + 2]) == 0xA8 || uchar(p[i + 2]) == 0xA9)) return 3;
    return 0;
}

std::optional<UsageAnalytics::AnalyticsEvent> decodeLine(QByteArrayView line) {
    if (line.startsWith("\xEF\xBB\xBF")) line = line.sliced(3);
    QJsonParseError error{};
    // The view's bytes stay alive and unchanged while the document is parsed from them.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue event = object.value(QLatin1String("event"));
    const QJsonValue ts = object.value(QLatin1String("ts"));
    if (!event.isString() || !ts.isDouble()) return std::nullopt;
    // A whole number that fits 64 bits; toInteger gives 0 for anything else.
    const qint64 seconds = ts.toInteger();
    // A time stamp of 1.5 gives 0 as an integer but 1.5 as a double and is rejected; a real 0
    // gives 0 both ways and is kept.
    if (seconds == 0 && ts.toDouble() != 0) return std::nullopt;
    return UsageAnalytics::AnalyticsEvent{event.toString(), seconds};
}

// The events of the lines in [begin, end), which starts at a line's start and ends after a line feed or at the end.
QList<UsageAnalytics::AnalyticsEvent> decodeLines(const char* p, qsizetype begin, qsizetype end) {
    QList<UsageAnalytics::AnalyticsEvent> events;
    qsizetype start = begin;
    for (qsizetype i = begin; i <= end; ++i) {
        // The end counts as a break, so a last line without a line feed is decoded too. Passing
        // `end` as the size keeps the look-ahead inside the piece.
        const int breakLength = i < end ? lineBreakLength(p, i, end) : 1;
        if (breakLength == 0) continue;
        if (i > start)
            if (auto event = decodeLine(QByteArrayView(p + start, i - start))) events.append(std::move(*event));
        start = i + breakLength;
        // Skips the rest of a longer break: a 3-byte one at 10 sets start to 13 and i to 12, which
        // the loop raises to 13.
        i += breakLength - 1;
    }
    return events;
}

} // namespace

QList<UsageAnalytics::AnalyticsEvent> UsageAnalytics::readEvents(const QString& dataFile) {
    QList<AnalyticsEvent> events;
    QFile file(dataFile);
    if (!file.open(QIODevice::ReadOnly)) return events;
    const QByteArray bytes = file.readAll();
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)utf8.decode(bytes);
        if (utf8.hasError()) return events;
    }
    // Large files are decoded in pieces side by side, each cut after a line feed (a byte that is never part of
    // a longer UTF-8 sequence), and joined in file order.
    constexpr qsizetype pieceBytes = 512 * 1024;
    const char* p = bytes.constData();
    const qsizetype size = bytes.size();
    // A 3 MiB file asks for 6 pieces and gets 4 where the ideal thread count is 4; below 1 MiB it
    // stays one piece. The inner max keeps the clamp's upper bound from falling below its lower
    // one.
    const qsizetype wanted = std::clamp<qsizetype>(size / pieceBytes, 1, std::max(1, QThread::idealThreadCount()));
    QList<std::pair<qsizetype, qsizetype>> pieces;
    qsizetype begin = 0;
    for (qsizetype k = 1; k < wanted; ++k) {
        // A long line can push one cut past the next target; searching from `begin` at the
        // earliest keeps the pieces from overlapping.
        const qsizetype cut = bytes.indexOf('\n', std::max(begin, size * k / wanted));
        if (cut < 0) break;
        pieces.append({begin, cut + 1});
        begin = cut + 1;
    }
    // Takes what is left: the whole file when no cut was made, or an empty range, which decodes to
    // nothing, when the last cut fell at the end.
    pieces.append({begin, size});
    if (pieces.size() == 1) return decodeLines(p, 0, size);
    // Blocks until the pieces are done, so `bytes` outlives the pointer the workers read through.
    const QList<QList<AnalyticsEvent>> decoded = QtConcurrent::blockingMapped(
        pieces, [p](const std::pair<qsizetype, qsizetype>& piece) { return decodeLines(p, piece.first, piece.second); });
    qsizetype total = 0;
    for (const auto& list : decoded) total += list.size();
    events.reserve(total);
    for (const auto& list : decoded) events.append(list);
    return events;
}
