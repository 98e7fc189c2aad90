#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Collects the log messages of categories that begin with a prefix while it lives (and passes every message on
// to the handler before it). Main thread; one at a time.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    explicit LogCapture(QString categoryPrefix);
    ~LogCapture();

    const QList<Line>& lines() const { return m_lines; }
    QStringList messages() const;
    bool contains(const QString& message) const { return messages().contains(message); }
    qsizetype count(const QString& message) const { return messages().count(message); }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QString m_prefix;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
};
