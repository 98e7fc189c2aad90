#pragma once

#include "TaskIntegration/TaskCalendar.h"
#include "TaskIntegration/TaskModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }

namespace TaskTest {

// Europe/Amsterdam with English month names: the calendar of the tests.
TaskCalendar calendar();
inline TaskInput titled(const QString& title) {
    TaskInput input;
    input.title = title;
    return input;
}

// A local wall-clock moment in that calendar.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A clock the test moves by hand.
struct ManualClock {
    QDateTime now = local(2025, 3, 12, 10, 0);
    TaskClock clock() { return [this] { return now; }; }
};

// A TCP client on one blocking socket, used from the main thread; waiting keeps the event loop running.
class RawConnection {
public:
    explicit RawConnection(quint16 port, const QString& host = QStringLiteral("127.0.0.1")); // IPv4 or IPv6 address
    ~RawConnection();
    bool isConnected() const { return m_fd >= 0; }

    bool send(const QByteArray& bytes);
    void shutdownWrite();
    // Reads what has arrived; true once the peer has closed.
    bool poll();
    bool waitFor(const QByteArray& needle, int timeoutMs = 5000);
    bool waitForClose(int timeoutMs = 5000);
    const QByteArray& received() const { return m_received; }
    bool peerClosed() const { return m_peerClosed; }
    void close();

private:
    int m_fd = -1;
    QByteArray m_received;
    bool m_peerClosed = false;
};

// Sends one request and collects everything until the server closes.
QByteArray exchange(quint16 port, const QByteArray& request, bool halfClose = false, int timeoutMs = 5000);

struct HTTPReply {
    int status = 0;
    QString statusLine;
    QList<QPair<QByteArray, QByteArray>> headers; // in order, as sent
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};
std::optional<HTTPReply> parseReply(const QByteArray& bytes);

// A request with the usual headers.
QByteArray request(const QByteArray& method, const QByteArray& target, const QByteArray& token = {},
                   const QByteArray& body = {}, const QList<QByteArray>& extraHeaders = {});

struct ProcessResult {
    int exitCode = -1;
    bool finished = false;
    QByteArray out;
    QByteArray err;
};
// Runs a program to its end while the event loop keeps running.
ProcessResult run(const QString& program, const QStringList& arguments, const QByteArray& input = {}, int timeoutMs = 20000);
bool haveProgram(const QString& program);

// curl with -i, so the reply holds the status line and headers.
std::optional<HTTPReply> curl(const QStringList& arguments);

} // namespace TaskTest
