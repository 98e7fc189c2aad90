/*
 * Reads a typed line such as "1h30 acme review at 14:00" into a duration, a start and end,
 * candidate projects and a note, and converts projects from and to JSON. parse splits the text
 * into tokens and hands the same list to one step after another; each step removes what it
 * recognises, and what is left becomes the note. The order of the steps therefore decides what a
 * number means. Times are worked out as moments and turned into clock readings in the parser's
 * zone only at the end.
 */
#include "CommandPalette/Integrations/TimeTrackingParser.h"

#include <QLocale>
#include <QSet>

#include <cmath>

// --- projects -------------------------------------------------------------------------------------------------------------

TimeTrackingProject TimeTrackingProject::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("id")), o.required<QString>(QStringLiteral("name")),
            o.required<QString>(QStringLiteral("status")), o.optional<QString>(QStringLiteral("customerName"))};
}

QJsonValue TimeTrackingProject::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("status"), status)
        .set(QStringLiteral("customerName"), customerName);
}

// --- words ----------------------------------------------------------------------------------------------------------------

namespace {

// Both unit sets hold lower-case words, so callers lower the token before looking it up.
const QSet<QString>& hourUnits() {
    static const QSet<QString> units{"h", "hr", "hrs", "hour", "hours", "std", "stunde", "stunden"};
    return units;
}
const QSet<QString>& minuteUnits() {
    static const QSet<QString> units{"m", "min", "mins", "minute", "minutes", "minuten"};
    return units;
}
// QChar::isDigit would also accept digits of other scripts, which the number parsing here does not
// expect.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// True for an empty string, so callers check the length as well.
bool allDigits(const QString& s) { return std::all_of(s.begin(), s.end(), isAsciiDigit); }

// One number and the letters right after it. isWhole is false as soon as a decimal separator was
// typed, even for "1.0".
struct Chunk {
    double value = 0;
    bool isWhole = true;
    QString unit;
};

// Numbers with their units inside one token ("1h30" is 1 "h" and 30 ""); none when the token is not made of them.
std::optional<QList<Chunk>> chunks(const QString& token) {
    if (token.isEmpty()) return std::nullopt;
    QList<Chunk> out;
    qsizetype pos = 0;
    while (pos < token.size()) {
        QString number;
        bool sawDigit = false;
        // A point or comma belongs to the number only between digits: "1,5" reads as 1.5, while
        // "1." stops before the point and is refused further down.
        while (pos < token.size()) {
            const QChar c = token[pos];
            if (isAsciiDigit(c)) {
                number += c;
                sawDigit = true;
                ++pos;
            } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && sawDigit && pos + 1 < token.size() && isAsciiDigit(token[pos + 1])) {
                number += QLatin1Char('.');
                ++pos;
            } else {
                break;
            }
        }
        bool ok = false;
        const double value = number.toDouble(&ok);
        // An ordinary word ends here with an empty number, and "1.2.3" fails the conversion. The
        // ceiling keeps the later minute sums small: 100000 hours are 6,000,000 minutes.
        if (number.isEmpty() || !ok || value > 100000) return std::nullopt;
        QString unit;
        while (pos < token.size() && token[pos].isLetter()) unit += token[pos++];
        out.append({value, !number.contains(QLatin1Char('.')), unit});
        // After the unit only another number may follow, so "1h30" goes on and "1h-30" is refused.
        // It also means each round starts on a digit and moves forward.
        if (pos < token.size() && !isAsciiDigit(token[pos])) return std::nullopt;
    }
    return out;
}

// One duration found in the tokens. span is how many tokens it takes up, kind and wholeWithUnit
// decide whether "1h" may be joined by a following "30m", and bareWhole marks a plain number,
// which removeDuration takes only as a last resort.
struct Component {
    enum class Kind { hours, minutes, other };
    qint64 minutes = 0;
    int span = 1;
    Kind kind = Kind::other;
    bool wholeWithUnit = false;
    bool bareWhole = false;
};

// Rounds to the nearest minute: 0.33 hours are 19.8 and become 20.
qint64 roundedMinutes(double value, double factor) { return qint64(std::llround(value * factor)); }

// Reads the duration starting at one token, looking at the next token only for a separate unit.
// The total is not limited here; parse checks the range.
std::optional<Component> component(const QStringList& tokens, qsizetype at) {
    // Lets removeDuration probe past the last token.
    if (at >= tokens.size()) return std::nullopt;
    const QString token = tokens[at].toLower();
    if (token.count(QLatin1Char(':')) == 1) {
        const QString h = token.section(QLatin1Char(':'), 0, 0), m = token.section(QLatin1Char(':'), 1);
        // Hours take one or two digits and minutes exactly two up to 59, so "1:30" is 90 minutes
        // and "1:5" is no duration.
        if (h.isEmpty() || h.size() > 2 || !allDigits(h) || m.size() != 2 || !allDigits(m) || m.toInt() > 59) return std::nullopt;
        return Component{h.toInt() * 60 + m.toInt(), 1, Component::Kind::other, false, false};
    }
    const auto cut = chunks(token);
    if (!cut) return std::nullopt;
    // The unit is passed separately because it may come from the number's own token or from the
    // next one, which span has to reflect.
    auto withUnit = [](const Chunk& c, const QString& unit, int span) -> std::optional<Component> {
        if (hourUnits().contains(unit)) return Component{roundedMinutes(c.value, 60), span, Component::Kind::hours, c.isWhole, false};
        if (minuteUnits().contains(unit)) return Component{roundedMinutes(c.value, 1), span, Component::Kind::minutes, c.isWhole, false};
        return std::nullopt;
    };
    // Whole hours followed by whole minutes: "1h30" and "1h30m" both give 60 + 30 = 90. "30m1h"
    // and "1.5h30" are refused.
    if (cut->size() == 2) {
        const Chunk& first = (*cut)[0];
        const Chunk& second = (*cut)[1];
        if (!hourUnits().contains(first.unit) || !first.isWhole || !second.isWhole ||
            !(second.unit.isEmpty() || minuteUnits().contains(second.unit)))
            return std::nullopt;
        return Component{roundedMinutes(first.value, 60) + roundedMinutes(second.value, 1), 1, Component::Kind::other, false, false};
    }
    if (cut->size() != 1) return std::nullopt;
    const Chunk& only = cut->first();
    if (!only.unit.isEmpty()) return withUnit(only, only.unit, 1);
    // Looked at before the bare number, so "45 min" takes both tokens and "min" does not end up in
    // the note.
    if (at + 1 < tokens.size()) {
        const QString next = tokens[at + 1].toLower();
        if (hourUnits().contains(next) || minuteUnits().contains(next)) return withUnit(only, next, 2);
    }
    // A bare whole number means minutes and a bare decimal means hours: "45" is 45 minutes, "1.5"
    // is 90. The decimal is not marked bareWhole, so it is found in the first pass.
    if (only.isWhole) return Component{roundedMinutes(only.value, 1), 1, Component::Kind::other, false, true};
    return Component{roundedMinutes(only.value, 60), 1, Component::Kind::hours, false, false};
}

QString formatted(const QDateTime& moment, const QTimeZone& zone, const QString& pattern) {
    // The C locale keeps month names in English whatever the system language.
    return QLocale::c().toString(moment.toTimeZone(zone), pattern);
}

} // namespace

// --- steps ----------------------------------------------------------------------------------------------------------------

QTimeZone TimeTrackingParser::viennaZone() {
    // Built once, since looking up a zone is costly next to parsing a line. A system without this
    // zone's data falls back on its own zone.
    static const QTimeZone zone = [] {
        QTimeZone vienna(QByteArrayLiteral("Europe/Vienna"));
        return vienna.isValid() ? vienna : QTimeZone::systemTimeZone();
    }();
    return zone;
}

TimeTrackingParser::TimeTrackingParser(QDateTime now, QTimeZone zone) : m_now(std::move(now)), m_zone(std::move(zone)) {}

// Reads "9", "9:30", "9pm" or "9:30pm"; the text must already be in lower case. No value means it
// is not a time of day.
std::optional<TimeTrackingParser::ClockTime> TimeTrackingParser::clockTime(const QString& lowerText) {
    QString text = lowerText;
    std::optional<QString> meridiem;
    if (text.endsWith(QLatin1String("am"))) {
        text.chop(2);
        meridiem = QStringLiteral("am");
    }
    if (text.endsWith(QLatin1String("pm"))) {
        text.chop(2);
        meridiem = QStringLiteral("pm");
    }
    const QStringList pieces = text.split(QLatin1Char(':'));
    if (pieces.size() < 1 || pieces.size() > 2) return std::nullopt;
    const QString& hourPiece = pieces[0];
    if (hourPiece.isEmpty() || hourPiece.size() > 2 || !allDigits(hourPiece)) return std::nullopt;
    int minute = 0;
    if (pieces.size() == 2) {
        if (pieces[1].size() != 2 || !allDigits(pieces[1]) || pieces[1].toInt() > 59) return std::nullopt;
        minute = pieces[1].toInt();
    }
    int hour = hourPiece.toInt();
    if (meridiem) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // 12am becomes 0, 12pm stays 12 and 3pm becomes 15.
        hour = (hour == 12 ? 0 : hour) + (*meridiem == QLatin1String("pm") ? 12 : 0);
        return ClockTime{hour, minute, false};
    }
    if (hour > 23) return std::nullopt;
    // Without am or pm, 1 to 12 can mean either half of the day, and endDate chooses. A leading
    // zero settles it: "3" is ambiguous, while "03", "0" and "15" are not.
    return ClockTime{hour, minute, hour >= 1 && hour <= 12 && !hourPiece.startsWith(QLatin1Char('0'))};
}

bool TimeTrackingParser::removeDayWord(QStringList& tokens) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString word = tokens[i].toLower();
        // Only the first such word is taken; a second one stays in the tokens.
        if (word == QLatin1String("yesterday") || word == QLatin1String("gestern")) {
            tokens.removeAt(i);
            return true;
        }
    }
    return false;
}

// Finds the time the work ended, after "at", "bis" or "until" or joined to "@". A word whose
// follower is no time is left alone and the search goes on, so "at home at 12" still finds 12.
std::optional<TimeTrackingParser::ClockTime> TimeTrackingParser::removeEndAnchor(QStringList& tokens) {
    static const QSet<QString> anchors{QStringLiteral("at"), QStringLiteral("bis"), QStringLiteral("until")};
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString word = tokens[i].toLower();
        QString candidate;
        qsizetype span = 0;
        if (anchors.contains(word) && i + 1 < tokens.size()) {
            candidate = tokens[i + 1].toLower();
            span = 2;
        } else if (word.startsWith(QLatin1Char('@')) && word.size() >= 2) {
            candidate = word.mid(1);
            span = 1;
        } else {
            continue;
        }
        if (i + span < tokens.size()) {
            const QString after = tokens[i + span].toLower();
            // Takes in a separate am or pm, so "at 3 pm" becomes "3pm" over three tokens. The
            // candidate must be a time without its own suffix.
            if ((after == QLatin1String("am") || after == QLatin1String("pm")) && clockTime(candidate) &&
                !candidate.endsWith(QLatin1String("am")) && !candidate.endsWith(QLatin1String("pm"))) {
                candidate += after;
                ++span;
            }
        }
        // Tokens are removed only once the whole candidate reads as a time; "at 15 pm" fails here
        // and stays untouched.
        if (const auto time = clockTime(candidate)) {
            tokens.remove(i, span);
            return time;
        }
    }
    return std::nullopt;
}

std::optional<qint64> TimeTrackingParser::removeDuration(QStringList& tokens) {
    qsizetype at = -1;
    std::optional<Component> found;
    // The first pass skips bare whole numbers, so "2 reviews 30m" gives 30 minutes and keeps "2
    // reviews". Only when it finds nothing does a plain number count as minutes.
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const auto c = component(tokens, i);
            if (c && (pass == 1 || !c->bareWhole)) {
                found = c;
                at = i;
                break;
            }
        }
    }
    if (!found) return std::nullopt;
    qint64 minutes = found->minutes;
    qsizetype span = found->span;
    // Joins "1h 30m" to 90 minutes. Both parts must be whole with a unit, so in "1h 30 review" the
    // 30 stays in the tokens.
    if (found->kind == Component::Kind::hours && found->wholeWithUnit) {
        const auto next = component(tokens, at + span);
        if (next && next->kind == Component::Kind::minutes && next->wholeWithUnit) {
            minutes += next->minutes;
            span += next->span;
        }
    }
    // A "for" right before the duration goes with it; moving the start back and widening the span
    // keeps the same end.
    if (at > 0) {
        const QString before = tokens[at - 1].toLower();
        if (before == QLatin1String("for") || before == QStringLiteral("für")) {
            --at;
            ++span;
        }
    }
    tokens.remove(at, span);
    return minutes;
}

// Only the first token left can name a project, and it needs three characters, so short words do
// not narrow the list. No match returns an empty list, which parse turns into all projects.
QList<TimeTrackingProject> TimeTrackingParser::removeProject(QStringList& tokens, const QList<TimeTrackingProject>& projects) {
    if (tokens.isEmpty() || tokens.first().size() < 3) return {};
    const QString key = tokens.first().toLower();
    // A name word starts after a character that is neither a letter nor a digit; words are compared ignoring case.
    auto hasWordStartingWithKey = [&key](QStringView name) {
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (!name[i].isLetterOrNumber() || (i > 0 && name[i - 1].isLetterOrNumber())) continue;
            qsizetype end = i;
            while (end < name.size() && name[end].isLetterOrNumber()) ++end;
            if (name.mid(i, end - i).startsWith(key, Qt::CaseInsensitive)) return true;
            i = end;
        }
        return false;
    };
    // Each project is looked at once, so it is listed at most once however many of its words match.
    QList<TimeTrackingProject> candidates;
    candidates.reserve(projects.size());
    for (const TimeTrackingProject& project : projects)
        if (hasWordStartingWithKey(project.name)) candidates.append(project);
    // Removed only when it named a project; otherwise the word belongs to the note.
    if (!candidates.isEmpty()) tokens.removeFirst();
    return candidates;
}

// Finds the moment at which clocks in the zone show this reading. When clocks go back a reading
// occurs twice and the earlier moment is taken; when they go forward it may not occur at all.
QDateTime TimeTrackingParser::wallClock(const QDate& day, int hour, int minute) const {
    const QDateTime asUtc(day, QTime(hour, minute), Qt::UTC); // the wall-clock reading, as if it were UTC
    QList<QDateTime> occurrences;
    // The offsets in force around that day; an occurrence is a moment whose offset gives back the same reading.
    for (const QDateTime& probe : {asUtc.addDays(-1), asUtc, asUtc.addDays(1)}) {
        const int offset = m_zone.offsetFromUtc(probe);
        const QDateTime moment = asUtc.addSecs(-offset);
        // Kept only if the offset holds at the moment it leads to. For noon with an offset of two
        // hours that is 10:00 UTC, where the offset must still be two hours.
        if (m_zone.offsetFromUtc(moment) == offset && !occurrences.contains(moment)) occurrences.append(moment);
    }
    if (!occurrences.isEmpty()) return *std::min_element(occurrences.begin(), occurrences.end());
    // Skipped by a clock change: the first moment after the gap.
    const QTimeZone::OffsetData next = m_zone.nextTransition(asUtc.addDays(-1));
    // If clocks jump from 02:00 to 03:00, 02:30 becomes 03:00. A zone with no further change has
    // no such moment, so now stands in.
    return next.atUtc.isValid() ? next.atUtc : m_now;
}

QDateTime TimeTrackingParser::endDate(const std::optional<ClockTime>& anchor, bool yesterday) const {
    QDateTime end;
    const QDate today = m_now.toTimeZone(m_zone).date();
    if (!anchor) {
        // Seconds are cut off, so 14:07:42 ends at 14:07:00 and start and end fall on whole
        // minutes.
        end = QDateTime::fromMSecsSinceEpoch(m_now.toMSecsSinceEpoch() - m_now.toMSecsSinceEpoch() % 60000, Qt::UTC);
    } else if (!anchor->ambiguous) {
        // Stays on today even when that time is still ahead.
        end = wallClock(today, anchor->hour, anchor->minute);
    } else {
        // The reading closer to now wins, and the morning wins a tie. At 14:00, "at 3" is 11 hours
        // from 03:00 but 1 hour from 15:00, so it means 15:00. The remainder turns 12 into
        // midnight or noon.
        const QDateTime morning = wallClock(today, anchor->hour % 12, anchor->minute);
        const QDateTime afternoon = wallClock(today, anchor->hour % 12 + 12, anchor->minute);
        end = std::llabs(m_now.msecsTo(afternoon)) < std::llabs(m_now.msecsTo(morning)) ? afternoon : morning;
    }
    // Goes back by calendar day and rebuilds the reading, because taking off 24 hours would shift
    // it across a clock change.
    if (yesterday) {
        const QDateTime local = end.toTimeZone(m_zone);
        end = wallClock(local.date().addDays(-1), local.time().hour(), local.time().minute());
    }
    return end;
}

// Names the day of the start, not of the end: an hour ending today at 00:30 began at 23:30 and
// reads "Yesterday". Today has no label.
std::optional<QString> TimeTrackingParser::dayLabel(const QDateTime& start) const {
    const QDate day = start.toTimeZone(m_zone).date();
    const QDate today = m_now.toTimeZone(m_zone).date();
    if (day == today) return std::nullopt;
    if (day == today.addDays(-1)) return QStringLiteral("Yesterday");
    return formatted(start, m_zone, QStringLiteral("d MMM"));
}

TimeTrackingParser::Result TimeTrackingParser::parse(const QString& text, const QList<TimeTrackingProject>& projects) const {
    QStringList tokens;
    for (qsizetype i = 0; i < text.size();) {
        while (i < text.size() && text[i].isSpace()) ++i;
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace()) ++i;
        if (i > start) tokens.append(text.mid(start, i - start));
    }
    // The end time has to go before the duration: in "at 14:00 30m" the duration step would
    // otherwise take 14:00 as 840 minutes. The project comes last, so that its name may follow any
    // of the others.
    const bool yesterday = removeDayWord(tokens);
    const auto anchor = removeEndAnchor(tokens);
    const auto duration = removeDuration(tokens);
    const QList<TimeTrackingProject> matched = removeProject(tokens, projects);

    Result r;
    // Joined with single spaces, so runs of spaces in the text are not kept, and cut to 500 UTF-16
    // units.
    const QString note = tokens.join(QLatin1Char(' ')).left(500);
    if (!note.isEmpty()) r.note = note;
    const QDateTime end = endDate(anchor, yesterday);
    // From 1 minute to 24 hours; "0m" and "25h" are found but do not count, and the start then
    // equals the end.
    const bool counts = duration && *duration >= 1 && *duration <= 1440;
    const QDateTime start = counts ? end.addSecs(-*duration * 60) : end;
    // "yyyy-MM-dd" and "HH:mm" with ASCII digits, written directly: this runs on every keystroke.
    const QDateTime startLocal = start.toTimeZone(m_zone), endLocal = end.toTimeZone(m_zone);
    // The entry is dated by its start, so work that runs past midnight belongs to the day it
    // began.
    const QDate day = startLocal.date();
    r.date = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
    r.startTime = QString::asprintf("%02d:%02d", startLocal.time().hour(), startLocal.time().minute());
    r.endTime = QString::asprintf("%02d:%02d", endLocal.time().hour(), endLocal.time().minute());
    r.dayLabel = dayLabel(start);
    // With no project named, each one is offered and the user picks the row.
    r.candidates = matched.isEmpty() ? projects : matched;
    if (counts) r.durationMinutes = int(*duration);
    else r.problem = duration ? Problem::durationOutOfRange : Problem::missingDuration;
    return r;
}

// --- texts ----------------------------------------------------------------------------------------------------------------

QString TimeTrackingParser::Result::subtitle() const {
    QStringList parts;
    if (dayLabel) parts << *dayLabel;
    parts << startTime + QStringLiteral("–") + endTime;
    if (note) parts << *note;
    return parts.join(QStringLiteral(" · "));
}

// Gives "45 min" for 45, "2 h" for 120 and "1 h 30 min" for 90.
QString TimeTrackingParser::Result::durationText(int minutes) {
    if (minutes >= -59 && minutes <= 59) return QString::number(minutes) + QStringLiteral(" min");
    const int h = minutes / 60, r = minutes % 60;
    if (r == 0) return QString::number(h) + QStringLiteral(" h");
    return QString::number(h) + QStringLiteral(" h ") + QString::number(r) + QStringLiteral(" min");
}
