/*
 * Supplies the tests with a fixed calendar, a bare TCP client, small HTTP helpers and a way to run
 * programs. The client sends raw bytes and gathers whatever comes back, so tests can also produce
 * input that a proper HTTP library would not send. A typical path builds the bytes with request,
 * passes them through exchange and reads the answer with parseReply; curl ends in the same parser.
 * The waits take a time limit, so a silent peer ends in a result the test can check.
 */
#include "TaskTestSupport.h"

#include "Support/TestFolders.h"

#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TaskTest {

// Zone and locale are fixed so that dates and texts do not depend on the machine running the
// tests.
TaskCalendar calendar() {
    return TaskCalendar(QTimeZone(QByteArrayLiteral("Europe/Amsterdam")), QLocale(QLocale::English, QLocale::UnitedStates));
}

// Reads the parts as Amsterdam wall time: noon on 12 March 2025 is 11:00 UTC.
QDateTime local(int year, int month, int day, int hour, int minute, int second) {
    return calendar().momentAt(QDate(year, month, day), QTime(hour, minute, second));
}

// A colon in the host selects IPv6, as an IPv4 address has none. If connecting fails the
// descriptor becomes -1, and the other methods then do nothing with the socket.
RawConnection::RawConnection(quint16 port, const QString& host) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (host.contains(QLatin1Char(':'))) {
        auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(port);
        ::inet_pton(AF_INET6, host.toLatin1().constData(), &address->sin6_addr);
        length = sizeof *address;
    } else {
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(port);
        ::inet_pton(AF_INET, host.toLatin1().constData(), &address->sin_addr);
        length = sizeof *address;
    }
    m_fd = ::socket(storage.ss_family, SOCK_STREAM, 0);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection() { close(); }

// Setting -1 makes a second call harmless, which the destructor relies on after an explicit close.
// Bytes already received stay available.
void RawConnection::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Loops because the system may take only part of the bytes at a time. Without a connection it
// returns false, unless there is nothing to send.
bool RawConnection::send(const QByteArray& bytes) {
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and end the test process.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += n;
    }
    return sent == bytes.size();
}

// The peer sees the end of the input while its answer can still be received.
void RawConnection::shutdownWrite() {
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_WR);
}

// Takes in everything that has arrived without blocking and tells whether the peer has ended the
// connection. A connection that was never made does not count as closed.
bool RawConnection::poll() {
    char buffer[65536];
    while (m_fd >= 0 && !m_peerClosed) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_received.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        m_peerClosed = true; // end of input or reset
    }
    return m_peerClosed;
}

// Searches all bytes received so far, so a needle split over two reads is found, and so is one
// that came earlier.
bool RawConnection::waitFor(const QByteArray& needle, int timeoutMs) {
    return waitUntil([&] {
        poll();
        return m_received.contains(needle);
    }, timeoutMs);
}

bool RawConnection::waitForClose(int timeoutMs) {
    return waitUntil([&] { return poll(); }, timeoutMs);
}

// Returns what arrived until the peer closed or the time ran out; a peer that keeps the connection
// open costs the full timeout.
QByteArray exchange(quint16 port, const QByteArray& request, bool halfClose, int timeoutMs) {
    RawConnection connection(port);
    connection.send(request);
    if (halfClose) connection.shutdownWrite();
    connection.waitForClose(timeoutMs);
    return connection.received();
}

QByteArray HTTPReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// Gives nothing until the blank line after the headers is there. The status is the second word, so
// "HTTP/1.1 404 Not Found" gives 404.
std::optional<HTTPReply> parseReply(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    HTTPReply reply;
    reply.statusLine = QString::fromUtf8(lines.first()).trimmed();
    const QList<QByteArray> words = lines.first().split(' ');
    if (words.size() < 2) return std::nullopt;
    reply.status = words[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) reply.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // The body is all that follows the four bytes of the blank line, unchecked against any
    // Content-Length.
    reply.body = bytes.mid(end + 4);
    return reply;
}

QByteArray request(const QByteArray& method, const QByteArray& target, const QByteArray& token, const QByteArray& body,
                   const QList<QByteArray>& extraHeaders) {
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty()) out += "Authorization: Bearer " + token + "\r\n";
    for (const QByteArray& header : extraHeaders) out += header + "\r\n";
    // POST and PATCH announce a length of 0 when the body is empty, so the server need not guess
    // whether one follows.
    if (!body.isEmpty() || method == "POST" || method == "PATCH")
        out += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

ProcessResult run(const QString& program, const QStringList& arguments, const QByteArray& input, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted(5000)) return result;
    if (!input.isEmpty()) process.write(input);
    // Closing the input lets a program that reads to its end finish.
    process.closeWriteChannel();
    result.finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    // A program that overruns is killed; finished stays false, and the output it wrote until then
    // is still returned.
    if (!result.finished) {
        process.kill();
        process.waitForFinished(2000);
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool haveProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

std::optional<HTTPReply> curl(const QStringList& arguments) {
    // The option -i puts the headers into the output, where parseReply needs them. An HTTP error
    // status alone does not make curl fail, so callers still have to look at the status.
    const ProcessResult result = run(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-i"),
                                                                          QStringLiteral("--max-time"), QStringLiteral("10")} + arguments);
    if (!result.finished || result.exitCode != 0) return std::nullopt;
    return parseReply(result.out);
}

} // namespace TaskTest
