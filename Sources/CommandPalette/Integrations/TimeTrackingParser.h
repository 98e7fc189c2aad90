#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// A project of the Brenmark dashboard.
struct TimeTrackingProject {
    QString id;
    QString name;
    QString status;
    std::optional<QString> customerName;

    static TimeTrackingProject fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const TimeTrackingProject&) const = default;
};

// Reads one line of free text ("1h30 at 12 project note") as a time entry: duration, start and end, date,
// candidate projects and note. All clock times are Vienna's, whatever the computer's zone.
class TimeTrackingParser {
public:
    enum class Problem { missingDuration, durationOutOfRange };

    struct Result {
        std::optional<int> durationMinutes; // 1...1440
        std::optional<Problem> problem;
        QString date;      // "yyyy-MM-dd" of the start
        QString startTime; // "HH:mm"
        QString endTime;   // "HH:mm"
        std::optional<QString> dayLabel; // none today; "Yesterday"; else "d MMM"
        QList<TimeTrackingProject> candidates;
        std::optional<QString> note;

        QString subtitle() const;
        static QString durationText(int minutes);
        bool operator==(const Result&) const = default;
    };

    // The zone "Europe/Vienna", or the system's zone where that one is unknown.
    static QTimeZone viennaZone();

    explicit TimeTrackingParser(QDateTime now, QTimeZone zone = viennaZone());
    Result parse(const QString& text, const QList<TimeTrackingProject>& projects) const;

private:
    struct ClockTime {
        int hour = 0;
        int minute = 0;
        bool ambiguous = false;
    };
    static std::optional<ClockTime> clockTime(const QString& lowerText);
    static bool removeDayWord(QStringList& tokens);
    static std::optional<ClockTime> removeEndAnchor(QStringList& tokens);
    static std::optional<qint64> removeDuration(QStringList& tokens);
    static QList<TimeTrackingProject> removeProject(QStringList& tokens, const QList<TimeTrackingProject>& projects);
    QDateTime endDate(const std::optional<ClockTime>& anchor, bool yesterday) const;
    // The moment of a Vienna wall-clock time on a day: a skipped time moves to the next existing one, a repeated
    // time takes its first occurrence.
    QDateTime wallClock(const QDate& day, int hour, int minute) const;
    std::optional<QString> dayLabel(const QDateTime& start) const;

    QDateTime m_now;
    QTimeZone m_zone;
};
