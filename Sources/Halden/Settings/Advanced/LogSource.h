#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// Where the log viewer and the recent-log copy read Quorlin's log.
class LogSource {
public:
    virtual ~LogSource() = default;
    // The lines written at `since` or later, oldest first; the reason when the log cannot be read. Any thread.
    virtual Result<QStringList, QString> history(const QDateTime& since) = 0;
    // Hands the lines appended from now on to `onLines`, in order and on the calling thread, while the returned
    // object lives.
    virtual std::unique_ptr<QObject> follow(std::function<void(const QStringList& lines)> onLines) = 0;
};

// Quorlin's own log file and the one it was rotated to ("<file>.1").
class FileLogSource : public LogSource {
public:
    explicit FileLogSource(QString path);
    // "Logs/quorlin.log" in the application folder.
    static std::shared_ptr<FileLogSource> quorlinLog();

    QString path() const { return m_path; }
    // Reads from the end backwards and stops at the first line older than `since`, going on into the rotated file
    // when the whole current file is newer. Lines that do not start with a time stamp (the rest of a message of
    // several lines, the cut start of a file) are kept and never stop the reading.
    Result<QStringList, QString> history(const QDateTime& since) override;
    // Watches the file and reads what is appended; a file that shrinks or is replaced (rotated) is read again from
    // its start. Only whole lines are handed on.
    std::unique_ptr<QObject> follow(std::function<void(const QStringList& lines)> onLines) override;

    // "yyyy-MM-ddTHH:mm:ss.zzz" of a moment in local time, as the log writes it.
    static QByteArray timestampText(const QDateTime& moment);
    // Whether a line begins with such a time stamp.
    static bool startsWithTimestamp(QByteArrayView line);

private:
    QString m_path;
};
