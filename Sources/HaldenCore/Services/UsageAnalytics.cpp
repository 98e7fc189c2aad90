#include "HaldenCore/Services/UsageAnalytics.h"

#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <cmath>

Q_LOGGING_CATEGORY(lcUsageAnalytics, "com.quorlin.HaldenCore.UsageAnalytics")

namespace {

QMutex sourceMutex;
UsageAnalytics::EnabledSource sharedSource;

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

} // namespace

void UsageAnalytics::setSharedEnabledSource(EnabledSource source) {
    QMutexLocker lock(&sourceMutex);
    sharedSource = std::move(source);
}

UsageAnalytics& UsageAnalytics::shared() {
    static UsageAnalytics* analytics = [] {
        const QString folder = AppPaths::applicationFolder();
        QDir().mkpath(folder); // a failure shows when writing
        return new UsageAnalytics(folder + QStringLiteral("/analytics.jsonl"), [] {
            QMutexLocker lock(&sourceMutex);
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

UsageAnalytics::~UsageAnalytics() { m_queue.waitForDone(); }

void UsageAnalytics::recordEvent(const QString& name) {
    if (!m_isEnabled || !m_isEnabled()) return;
    m_buffer.append({name, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0});
}

QByteArray UsageAnalytics::line(const QString& event, double timestamp) {
    // Two members, "event" before "ts", no spaces: the order QJsonObject writes them in.
    QJsonObject object;
    object.insert(QStringLiteral("event"), event);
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
        failed = std::exchange(m_failed, {});
    }
    if (!failed.isEmpty()) m_buffer = failed + m_buffer;
}

void UsageAnalytics::flushSynchronously() {
    // Earlier background writes finish first, so the quit-time flush lands after them.
    m_queue.waitForDone();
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
    m_queue.start([file] { QFile::remove(file); });
}

QList<UsageAnalytics::AnalyticsEvent> UsageAnalytics::loadEvents() {
    takeBackFailed();
    QList<AnalyticsEvent> events;
    QFile file(m_dataFile);
    if (file.open(QIODevice::ReadOnly)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(file.readAll());
        if (!utf8.hasError()) {
            qsizetype start = 0;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                if (i < text.size() && !isLineBreak(text[i])) continue;
                const QString piece = text.mid(start, i - start);
                start = i + 1;
                if (piece.isEmpty()) continue;
                auto parsed = Json::parse(piece.toUtf8());
                if (!parsed || !parsed->isObject()) continue;
                try {
                    const Json::Object object(parsed->toObject());
                    events.append({object.required<QString>(QStringLiteral("event")),
                                   object.required<qint64>(QStringLiteral("ts"))});
                } catch (const Json::CodingError&) {
                }
            }
        }
    }
    for (const Buffered& e : m_buffer) events.append({e.event, qint64(std::trunc(e.timestamp))});
    return events;
}
