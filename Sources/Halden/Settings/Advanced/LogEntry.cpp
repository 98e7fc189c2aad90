/*
 * Splits log lines into parts, decides which of them a filter lets through and gives the texts and
 * colours to show them with. parse keeps the line whole in `raw` and records offsets into it, from
 * which the accessors build their views on demand. LogFilters::parseMatching runs parse and then
 * matches on each line. Offsets, unlike stored views, stay right when an entry is copied or moved.
 */
#include "Halden/Settings/Advanced/LogEntry.h"

#include <QRandomGenerator>

namespace {

// A random (version 4) identifier from a fast generator of the thread's own, seeded from the system's: the
// system's source costs a system call per id, the shared generator a lock, too much for tens of thousands of lines.
QUuid randomId() {
    // Seeded once per thread, on that thread's first call, and then reused without locking.
    thread_local QRandomGenerator generator(QRandomGenerator::system()->generate());
    quint32 w[4];
    generator.fillRange(w);
    // Version 4 in the top bits of the third group, the variant in the top bits of the fourth.
    return QUuid(w[0], ushort(w[1]), ushort((w[1] >> 16 & 0x0FFF) | 0x4000), uchar((w[2] & 0x3F) | 0x80), uchar(w[2] >> 8),
                 uchar(w[2] >> 16), uchar(w[2] >> 24), uchar(w[3]), uchar(w[3] >> 8), uchar(w[3] >> 16), uchar(w[3] >> 24));
}

} // namespace

std::optional<LogEntry> LogEntry::parse(const QString& line) {
    // Ensures that the 23-character time stamp, the separator at index 23 and at least two more
    // characters exist, so the fixed slices below stay in range. The time stamp's own format is
    // not checked.
    if (line.size() < 26) return std::nullopt;
    LogEntry entry;
    entry.id = randomId();
    entry.raw = line;
    entry.m_hasTimestamp = true;
    const QStringView rest = QStringView(line).mid(24);
    const qsizetype space = rest.indexOf(u' ');
    const QStringView word = space < 0 ? rest : rest.left(space);
    entry.level = levelFromWord(word);
    const qsizetype fieldStart = 24 + word.size() + 1;
    // If no space follows the level, the word reaches the line's end and fieldStart lies past it,
    // so the search is skipped. Otherwise the first ": " ends the field, and later ones stay in
    // the message.
    const qsizetype colon = fieldStart < line.size() ? line.indexOf(QLatin1String(": "), fieldStart) : -1;
    if (colon < 0) return entry; // no category: the message is the whole line
    entry.m_subsystemStart = fieldStart;
    entry.m_subsystemLength = colon - fieldStart;
    // subsystem() can be used here because its start and length were set just above. Example:
    // after "info" the field starts at 24 + 4 + 1 = 29; "com.quorlin.HaldenCore.ConfigManager" has
    // 36 characters, so the colon is at 65. The last dot is at 22 within the field, which puts the
    // category at 52 and the message at 67.
    const qsizetype dot = entry.subsystem().lastIndexOf(u'.');
    entry.m_categoryStart = dot < 0 ? fieldStart : fieldStart + dot + 1;
    entry.m_messageStart = colon + 2;
    return entry;
}

QStringView LogEntry::timestamp() const { return m_hasTimestamp ? QStringView(raw).first(23) : QStringView(); }

QStringView LogEntry::subsystem() const { return QStringView(raw).sliced(m_subsystemStart, m_subsystemLength); }

QStringView LogEntry::category() const {
    // A literal lives as long as the program, so this view is valid although the word is not in
    // `raw`.
    if (m_isReadError) return u"LogViewer";
    return QStringView(raw).sliced(m_categoryStart, m_subsystemStart + m_subsystemLength - m_categoryStart);
}

QStringView LogEntry::message() const { return QStringView(raw).sliced(m_messageStart); }

LogEntry::Level LogEntry::levelFromWord(QStringView word) {
    if (word == QLatin1String("debug")) return Level::debug;
    if (word == QLatin1String("info")) return Level::info;
    if (word == QLatin1String("error")) return Level::error;
    if (word == QLatin1String("fault")) return Level::fault;
    return Level::defaultLevel;
}

// The offsets stay 0, which makes the whole text the message and leaves the subsystem empty.
// LogFilters::matches would therefore reject this entry under every filter, so it has to be listed
// without filtering.
LogEntry LogEntry::readError(const QString& reason) {
    LogEntry entry;
    entry.id = randomId();
    entry.raw = QStringLiteral("Error reading the log: ") + reason;
    entry.level = Level::error;
    entry.m_isReadError = true;
    return entry;
}

QString LogEntry::badgeText(Level level) {
    switch (level) {
    case Level::fault: return QStringLiteral("F");
    case Level::error: return QStringLiteral("E");
    case Level::defaultLevel: return QStringLiteral("\u00B7");
    case Level::info: return QStringLiteral("I");
    case Level::debug: return QStringLiteral("D");
    }
    return {};
}

// Returns a token and not a finished colour; the delegate resolves it against its view at each
// paint.
QNColorToken LogEntry::badgeColor(Level level) {
    switch (level) {
    case Level::fault: return QNSystemColors::purple;
    case Level::error: return QNSystemColors::red;
    case Level::defaultLevel: return QNSystemColors::orange;
    case Level::info: return QNSystemColors::blue;
    case Level::debug: return QNColors::textMuted;
    }
    return QNColors::textMuted;
}

QNColorToken LogEntry::messageColor(Level level) {
    switch (level) {
    case Level::fault: return QNSystemColors::purple;
    case Level::error: return QNSystemColors::red;
    default: return QNColors::text;
    }
}

QString LogFilters::title(LogFilter filter) {
    switch (filter) {
    case LogFilter::all: return QStringLiteral("All");
    case LogFilter::windowManagement: return QStringLiteral("Window");
    case LogFilter::errorsOnly: return QStringLiteral("Errors");
    }
    return {};
}

bool LogFilters::matches(LogFilter filter, const LogEntry& entry) {
    // The closing dot is part of the test: "com.quorlin" alone, or a longer name that merely
    // begins with it, does not match.
    const bool ours = entry.subsystem().startsWith(QLatin1String("com.quorlin."));
    switch (filter) {
    case LogFilter::all: return ours;
    // Needs no check of `ours`, since this prefix already contains the shorter one.
    case LogFilter::windowManagement: return entry.subsystem().startsWith(QLatin1String("com.quorlin.WindowManagement."));
    case LogFilter::errorsOnly: return ours && (entry.level == LogEntry::Level::error || entry.level == LogEntry::Level::fault);
    }
    return false;
}

QList<LogEntry> LogFilters::parseMatching(const QStringList& lines, LogFilter filter) {
    QList<LogEntry> entries;
    for (const QString& line : lines)
        if (auto entry = LogEntry::parse(line); entry && matches(filter, *entry)) entries.append(std::move(*entry));
    return entries;
}

QString LogTimeRanges::title(LogTimeRange range) {
    switch (range) {
    case LogTimeRange::oneMin: return QStringLiteral("1m");
    case LogTimeRange::fiveMin: return QStringLiteral("5m");
    case LogTimeRange::fifteenMin: return QStringLiteral("15m");
    case LogTimeRange::oneHour: return QStringLiteral("1h");
    }
    return {};
}

// For 15 minutes this is 15 * 60 = 900; the 0 at the end is reached only by a value outside the
// enum.
qint64 LogTimeRanges::seconds(LogTimeRange range) {
    switch (range) {
    case LogTimeRange::oneMin: return 60;
    case LogTimeRange::fiveMin: return 300;
    case LogTimeRange::fifteenMin: return 900;
    case LogTimeRange::oneHour: return 3600;
    }
    return 0;
}
