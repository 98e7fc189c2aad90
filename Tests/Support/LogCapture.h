#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// Collects the log messages of categories that begin with a prefix while it lives (and passes every message on
// to the handler before it). Created on the main thread, one at a time; messages may come from any thread.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    explicit LogCapture(QString categoryPrefix);
    ~LogCapture();

    QList<Line> lines() const;
    QStringList messages() const;
    bool contains(const QString& message) const { return messages().contains(message); }
    qsizetype count(const QString& message) const { return messages().count(message); }
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QString m_prefix;
    mutable QMutex m_mutex;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
};
