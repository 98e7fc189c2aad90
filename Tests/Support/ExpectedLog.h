#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <atomic>

// A message a test provokes on purpose, such as the critical line of an error path. While the guard lives, messages
// of `type` whose category begins with `categoryPrefix` and whose text contains `text` are counted and kept from
// the handlers before it, so the test main does not take them for a fault; every other message passes on. At its
// end the test fails unless at least one came. Guards nest; created and ended on the main thread, in reverse order;
// messages may come from any thread.
class ExpectedLog {
public:
    ExpectedLog(QString categoryPrefix, QString text, QtMsgType type = QtCriticalMsg);
    ~ExpectedLog();
    ExpectedLog(const ExpectedLog&) = delete;
    ExpectedLog& operator=(const ExpectedLog&) = delete;

    int count() const { return m_count.load(); }
    // Blocks this thread, without running its event loop, until one came from another thread; false on time-out.
    bool waitForIt(int timeoutMs = 10000) const;

private:
    bool takes(QtMsgType type, const QMessageLogContext& context, const QString& message) const;
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QString m_prefix;
    QString m_text;
    QtMsgType m_type;
    std::atomic<int> m_count{0};
};
