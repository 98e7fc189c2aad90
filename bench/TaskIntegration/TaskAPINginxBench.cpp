// GET /v1/tasks with 1,000 tasks against nginx serving the same answer body as a static file, in one run:
// this process is the task API (its routes on this main thread), nginx runs with as many workers as there are
// server cores, both pinned to the same cores; wrk, pinned to other cores, drives each in turn (one connection per
// request: "Connection: close", as the task API closes after every answer). Rounds alternate which server goes
// first; printed per round and as medians: requests/s, p50, p99, server CPU per request, and the ratios.
// With --app PORT --token TEXT --pid PID it drives the running application's task API instead of its own (the
// application's CPU figure is of its whole process; nginx gets the body the application serves).
// Needs nginx and wrk (bench/install-peers).
// Usage: TaskAPINginxBench [--server-cpus 0-3] [--client-cpus 4-11] [--clients 8] [--seconds 5] [--rounds 5]
//                          [--app PORT --token TEXT --pid PID]
#include "BenchSockets.h"
#include "BenchTasks.h"

#include "TaskIntegration/TaskAPIHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Not const: with --app, main replaces it before the first request. Both the Authorization header
// given to wrk and the host's token provider read it at the time of use.
QByteArray token = "bench-token";

// One wrk run against one server. Latencies are in milliseconds. A figure that wrk's output does
// not yield stays 0, and perSecond == 0 is what marks a failed run.
struct Figures {
    double perSecond = 0, p50 = 0, p99 = 0, cpuPerRequestUs = 0, switchesPerRequest = 0;
    qint64 errors = 0;
};

// "0-3,6" as a CPU set.
cpu_set_t cpuSet(const QString& list) {
    // A part without a dash has one element, so first and last are the same: "0-3,6" sets 0, 1, 2,
    // 3 and then 6, five cores in all. An empty list gives an empty set.
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        const int first = range.first().toInt(), last = range.last().toInt();
        for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &set);
    }
    return set;
}

double milliseconds(const QString& value, const QString& unit) {
    const double v = value.toDouble();
    if (unit == QLatin1String("us")) return v / 1000;
    if (unit == QLatin1String("s")) return v * 1000;
    return v;
}

// Running totals since the process began, so a single reading says little: Driver::run takes one
// before and one after a run and uses the difference.
struct Usage {
    double cpuSeconds = 0; // user and system
    double switches = 0;   // voluntary and involuntary context switches
};

// Covers all threads of this process but not its children, so the CPU time of wrk, which is
// started from here, stays out of the task API's figure.
Usage ownUsage() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are added separately: 1 s 600,000 us of user time and 0 s
    // 500,000 us of system time give 1 + 1.1 = 2.1 s.
    return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
            double(usage.ru_nvcsw + usage.ru_nivcsw)};
}

// The same for a process and its children that still run (nginx's master and workers).
Usage processTreeUsage(qint64 root) {
    // /proc gives CPU times in clock ticks; at 100 ticks per second, 250 ticks are 2.5 s.
    const double tick = double(::sysconf(_SC_CLK_TCK));
    Usage total;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process can end between the directory listing and this open; it is then left out.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // The command name stands in parentheses and may itself hold spaces or parentheses, so the
        // split starts after the last ')' and the space behind it. That makes fields[0] the state,
        // fields[1] the parent's pid, and fields[11] and fields[12] the user and system time.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13) continue;
        const qint64 pid = entry.toLongLong(), parent = fields[1].toLongLong();
        // Keeps the root and its direct children; processes further down the tree are not counted.
        if (pid != root && parent != root) continue;
        total.cpuSeconds += (fields[11].toDouble() + fields[12].toDouble()) / tick;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly)) continue;
        // The text matches two rows, the voluntary and the nonvoluntary count, and both are added.
        for (const QByteArray& row : status.readAll().split('\n'))
            if (row.contains("ctxt_switches:")) total.switches += row.mid(row.indexOf(':') + 1).trimmed().toDouble();
    }
    return total;
}

// Runs a program while this thread keeps its event loop going (the task API's routes run here).
QByteArray runWhileServing(const QString& program, const QStringList& arguments) {
    // A nested event loop takes the place of waitForFinished(), which would block this thread and
    // leave the requests wrk is sending without their routes.
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started never emits finished(), so without this connection the loop
    // would go on for ever.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    // Standard error is appended so that a message from taskset or wrk reaches the caller, which
    // prints the text when it finds no rate in it.
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// Runs wrk with one fixed load and turns its printed report into Figures. Both servers go through
// the same object, so they differ only in the port and in how their usage is read.
class Driver {
public:
    Driver(QString clientCpus, int clients, int seconds) : m_cpus(std::move(clientCpus)), m_clients(clients), m_seconds(seconds) {}

    // serverUsage is called right before and right after wrk runs and must return growing totals
    // of the server under test. A seconds value of 0 means the length given to the constructor;
    // the warm-up passes its own.
    Figures run(quint16 port, const std::function<Usage()>& serverUsage, int seconds = 0) const {
        // This process is pinned to the server cores and its children inherit that, so wrk has to
        // go through taskset to get onto the client cores. As many threads as connections are
        // asked for, so each thread drives one: 8 clients give -t8 -c8.
        const QStringList arguments{QStringLiteral("-c"), m_cpus, QStringLiteral("wrk"), QStringLiteral("-t%1").arg(m_clients),
                                    QStringLiteral("-c%1").arg(m_clients), QStringLiteral("-d%1s").arg(seconds ? seconds : m_seconds),
                                    QStringLiteral("--latency"), QStringLiteral("-H"),
                                    QStringLiteral("Authorization: Bearer ") + QString::fromLatin1(token), QStringLiteral("-H"),
                                    QStringLiteral("Connection: close"),
                                    QStringLiteral("http://127.0.0.1:%1/v1/tasks").arg(port)};
        const Usage before = serverUsage();
        const QString output = QString::fromUtf8(runWhileServing(QStringLiteral("taskset"), arguments));
        const Usage after = serverUsage();
        Figures figures;
        const QRegularExpression perSecond(QStringLiteral("Requests/sec:\\s+([0-9.]+)"));
        // The whitespace before the number and the % right after it pick the rows of the latency
        // distribution; a value such as 75.50% elsewhere in the report does not match.
        const QRegularExpression percentile(QStringLiteral("\\s(50|99)%\\s+([0-9.]+)(us|ms|s)"));
        const QRegularExpression total(QStringLiteral("(\\d+) requests in"));
        const QRegularExpression errors(QStringLiteral("Non-2xx or 3xx responses: (\\d+)|Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)"));
        if (const auto m = perSecond.match(output); m.hasMatch()) figures.perSecond = m.captured(1).toDouble();
        for (auto it = percentile.globalMatch(output); it.hasNext();) {
            const auto m = it.next();
            (m.captured(1) == QLatin1String("50") ? figures.p50 : figures.p99) = milliseconds(m.captured(2), m.captured(3));
        }
        // The two alternatives fill different groups, 1 or 2 to 5, and a group that took no part
        // converts to 0, so one loop sums either line: "connect 0, read 3, write 0, timeout 1"
        // adds 4.
        for (auto it = errors.globalMatch(output); it.hasNext();) {
            const auto m = it.next();
            for (int i = 1; i <= 5; ++i) figures.errors += m.captured(i).toLongLong();
        }
        // The count of requests is the divisor, so a run without any leaves both per-request
        // figures at 0. For example, 2 s of CPU over 100,000 requests is 20 us each.
        if (const auto m = total.match(output); m.hasMatch() && m.captured(1).toLongLong() > 0) {
            figures.cpuPerRequestUs = (after.cpuSeconds - before.cpuSeconds) * 1e6 / m.captured(1).toDouble();
            figures.switchesPerRequest = (after.switches - before.switches) / m.captured(1).toDouble();
        }
        if (figures.perSecond == 0) std::fprintf(stderr, "wrk said:\n%s\n", qUtf8Printable(output));
        return figures;
    }

private:
    QString m_cpus;
    int m_clients, m_seconds;
};

// The port in the zeroed address is 0, which asks the kernel to choose one; getsockname then reads
// the choice back, in network byte order.
quint16 freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// nginx on `port` serving `body` at /v1/tasks, as a static file (sendfile, no access log), with `workers` workers.
class Nginx {
public:
    // Writes the body and a configuration below `folder`, starts nginx and returns once it answers
    // or the tries run out. It reports no failure itself; main finds out by comparing body() with
    // what it passed in.
    Nginx(const QString& folder, const QByteArray& body, int workers, quint16 port) : m_port(port) {
        QDir(folder).mkpath(QStringLiteral("nginx/temp"));
        const QString root = folder + QStringLiteral("/nginx");
        QFile file(root + QStringLiteral("/tasks.json"));
        file.open(QIODevice::WriteOnly);
        file.write(body);
        file.close();
        // Started as root, nginx runs its workers as another user, who must be able to pass
        // through each folder on the way and read the file; a QTemporaryDir is open to its owner
        // only.
        for (const QString& path : {folder, root, root + QStringLiteral("/temp"), file.fileName()})
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        QFile config(root + QStringLiteral("/nginx.conf"));
        config.open(QIODevice::WriteOnly);
        // "daemon off" keeps the master as the direct child of m_process, so pid() is the
        // master's, its workers are found as its children, and terminate() reaches it.
        // "keepalive_timeout 0" closes each connection after its answer. The temp paths lie in the
        // folder so that no system directory has to be writable.
        config.write(QStringLiteral(
            "worker_processes %1;\ndaemon off;\npid %2/nginx.pid;\nerror_log %2/error.log;\n"
            "events { worker_connections 4096; }\n"
            "http {\n  access_log off;\n  sendfile on;\n  tcp_nopush on;\n  keepalive_timeout 0;\n"
            "  client_body_temp_path %2/temp; proxy_temp_path %2/temp; fastcgi_temp_path %2/temp;\n"
            "  uwsgi_temp_path %2/temp; scgi_temp_path %2/temp;\n"
            "  server {\n    listen 127.0.0.1:%3;\n    location = /v1/tasks { default_type application/json; alias %2/tasks.json; }\n  }\n}\n")
                         .arg(workers).arg(root).arg(port).toUtf8());
        config.close();
        m_process.start(QStringLiteral("nginx"), {QStringLiteral("-c"), config.fileName(), QStringLiteral("-p"), root});
        m_process.waitForStarted();
        // nginx is running before it listens, so it is asked until an answer comes, up to 200
        // times with 10 ms between, about 2 s of sleep at most.
        for (int i = 0; i < 200 && BenchSockets::exchange(port, "GET /v1/tasks HTTP/1.1\r\nHost: x\r\n\r\n").isEmpty(); ++i)
            QThread::msleep(10);
    }
    ~Nginx() {
        // SIGTERM makes the master stop its workers and exit; it has 5 s for that before it is
        // killed.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
    }
    qint64 pid() const { return m_process.processId(); }
    quint16 port() const { return m_port; }
    QByteArray body() const {
        const QByteArray answer = BenchSockets::exchange(m_port, "GET /v1/tasks HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        return answer.mid(answer.indexOf("\r\n\r\n") + 4);
    }

private:
    quint16 m_port;
    QProcess m_process;
};

// Takes a copy because it sorts, which leaves the caller's rounds in order. With an even count it
// returns the upper of the two middle values: 5 values give index 2, and so do 4. No values give
// 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll().trimmed());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("server-cpus"), QStringLiteral("Cores of both servers."), QStringLiteral("list"), QStringLiteral("0-3")},
                       {QStringLiteral("client-cpus"), QStringLiteral("Cores of wrk."), QStringLiteral("list"), QStringLiteral("4-11")},
                       {QStringLiteral("clients"), QStringLiteral("Connections at once."), QStringLiteral("n"), QStringLiteral("8")},
                       {QStringLiteral("seconds"), QStringLiteral("Length of one run."), QStringLiteral("s"), QStringLiteral("5")},
                       {QStringLiteral("rounds"), QStringLiteral("Runs of each server."), QStringLiteral("n"), QStringLiteral("5")},
                       {QStringLiteral("app"), QStringLiteral("Port of a running application's task API."), QStringLiteral("port")},
                       {QStringLiteral("token"), QStringLiteral("Its token."), QStringLiteral("text")},
                       {QStringLiteral("pid"), QStringLiteral("Its process."), QStringLiteral("pid")}});
    parser.process(app);
    for (const char* program : {"nginx", "wrk", "taskset"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty() &&
            QStandardPaths::findExecutable(QString::fromLatin1(program), {QStringLiteral("/usr/sbin")}).isEmpty()) {
            std::printf("%s is not installed (bench/install-peers)\n", program);
            return 1;
        }
    // Every thread this process starts from now on (the task API's among them) runs on the server cores.
    const cpu_set_t serverCpus = cpuSet(parser.value(QStringLiteral("server-cpus")));
    // 0 stands for the calling thread. Threads and child processes inherit the cores when they are
    // created, so this has to come before the host is made and before nginx is started.
    if (::sched_setaffinity(0, sizeof serverCpus, &serverCpus) != 0) {
        std::perror("sched_setaffinity");
        return 1;
    }
    // Also the number of nginx workers: 0-3 gives 4.
    const int cores = CPU_COUNT(&serverCpus);

    // Declared before the host and nginx, so it is destroyed after them and the folder outlives
    // both of its users.
    QTemporaryDir dir;
    const bool againstApp = parser.isSet(QStringLiteral("app"));
    // Stays null with --app; any use of it further down has to be behind a check of againstApp.
    std::unique_ptr<TaskAPIHost> host;
    std::optional<quint16> port;
    QByteArray answer;
    if (againstApp) {
        token = parser.value(QStringLiteral("token")).toUtf8();
        port = quint16(parser.value(QStringLiteral("app")).toUInt());
        // The application's threads on the server cores too, as nginx's.
        QProcess::execute(QStringLiteral("taskset"), {QStringLiteral("-a"), QStringLiteral("-p"), QStringLiteral("-c"),
                                                      parser.value(QStringLiteral("server-cpus")), parser.value(QStringLiteral("pid"))});
        // Serves two ends: it shows that the port and token work, and its body becomes the file
        // nginx serves.
        answer = BenchSockets::exchange(*port, BenchSockets::request("GET", "/v1/tasks", token));
        if (!answer.startsWith("HTTP/1.1 200")) {
            std::printf("the application's task API did not answer the list: %s\n", answer.left(200).constData());
            return 1;
        }
    } else {
        writeBenchTasks(dir.path(), 1000);
        TaskAPIHost::Options options;
        options.folder = dir.path();
        options.tokenProvider = [] { return std::optional<QString>(QString::fromLatin1(token)); };
        host = std::make_unique<TaskAPIHost>(options);
        const auto started = host->start();
        if (!started) {
            std::fprintf(stderr, "could not start: %s\n", qUtf8Printable(started.error()));
            return 1;
        }
        port = *started;
        // Calls the route directly instead of connecting to the port: the event loop is not
        // running here, so a blocking request from this thread would wait for a route that this
        // same thread has to run.
        answer = *TaskAPIServer::route(*HTTPRequest::parse(BenchSockets::request("GET", "/v1/tasks", token)), host->store());
    }
    // Only what follows the blank line goes to nginx, which writes headers of its own.
    const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    // nginx is started with QProcess, which inherits this process's cores.
    Nginx nginx(dir.path(), body, cores, freePort());
    // Equal bodies make the comparison fair. This also catches an nginx that did not come up,
    // since its empty answer differs from the list.
    if (nginx.body() != body) {
        std::printf("nginx does not serve the same body\n");
        return 1;
    }

    const Driver driver(parser.value(QStringLiteral("client-cpus")), parser.value(QStringLiteral("clients")).toInt(),
                        parser.value(QStringLiteral("seconds")).toInt());
    const qint64 appPid = parser.value(QStringLiteral("pid")).toLongLong();
    // The usage source depends on whose API is measured: getrusage for this process, /proc for the
    // application, as for nginx.
    const auto ours = [&](int seconds) {
        return driver.run(*port, againstApp ? std::function<Usage()>([&] { return processTreeUsage(appPid); }) : std::function<Usage()>(ownUsage),
                          seconds);
    };
    const auto theirs = [&](int seconds) {
        return driver.run(nginx.port(), [&] { return processTreeUsage(nginx.pid()); }, seconds);
    };
    const QString loadBefore = loadAverage();
    // The figures of both warm-up runs, 1 s each, are thrown away.
    ours(1); // warm-up: the kept answer, thread arenas
    theirs(1);
    std::printf("GET /v1/tasks, %s (%lld bytes of body), %s clients, one request per connection; servers on cores %s "
                "(task API: %s; nginx: %d workers, sendfile), wrk on cores %s\n",
                againstApp ? "the running application's list" : "1,000 tasks", qlonglong(body.size()),
                qUtf8Printable(parser.value(QStringLiteral("clients"))), qUtf8Printable(parser.value(QStringLiteral("server-cpus"))),
                againstApp ? "the application, on the cores it runs on" : qUtf8Printable(QStringLiteral("%1 worker threads").arg(host->server().workerCount())),
                cores,
                qUtf8Printable(parser.value(QStringLiteral("client-cpus"))));
    // One entry per round in each, at the same index, whichever server ran first.
    std::vector<double> ratios, p99Ratios, ourRate, theirRate, ourP99, theirP99, ourP50, theirP50, ourCpu, theirCpu;
    const int rounds = parser.value(QStringLiteral("rounds")).toInt();
    for (int round = 0; round < rounds; ++round) {
        // a is the task API and b is nginx in either order, so the ratios below keep their
        // direction.
        Figures a, b;
        if (round % 2 == 0) { // ABBA: neither server always runs first
            a = ours(0);
            b = theirs(0);
        } else {
            b = theirs(0);
            a = ours(0);
        }
        std::printf("  round %d: task API %6.0f req/s p50 %5.3f p99 %5.3f ms %5.1f us CPU %4.1f switches/req | nginx %6.0f req/s "
                    "p50 %5.3f p99 %5.3f ms %5.1f us CPU %4.1f switches/req | ratio %.2f p99 ratio %.2f%s\n",
                    round, a.perSecond, a.p50, a.p99, a.cpuPerRequestUs, a.switchesPerRequest, b.perSecond, b.p50, b.p99,
                    b.cpuPerRequestUs, b.switchesPerRequest,
                    a.perSecond / b.perSecond, a.p99 / b.p99, a.errors + b.errors ? "  (errors!)" : "");
        // Dividing within a round compares runs made close together, so a slow change in the
        // machine's speed touches both sides. 12,000 against 10,000 req/s gives 1.20, in the task
        // API's favour; for p99 a value below 1 is in its favour.
        ratios.push_back(a.perSecond / b.perSecond);
        p99Ratios.push_back(a.p99 / b.p99);
        ourRate.push_back(a.perSecond);
        theirRate.push_back(b.perSecond);
        ourP50.push_back(a.p50);
        theirP50.push_back(b.p50);
        ourP99.push_back(a.p99);
        theirP99.push_back(b.p99);
        ourCpu.push_back(a.cpuPerRequestUs);
        theirCpu.push_back(b.cpuPerRequestUs);
    }
    std::printf("medians: task API %.0f req/s p50 %.3f p99 %.3f ms %.1f us CPU/req; nginx %.0f req/s p50 %.3f p99 %.3f ms %.1f us "
                "CPU/req\n",
                median(ourRate), median(ourP50), median(ourP99), median(ourCpu), median(theirRate), median(theirP50),
                median(theirP99), median(theirCpu));
    // The median of the per-round ratios, which need not equal the ratio of the medians printed
    // above: rates 10, 20, 30 against 10, 10, 40 give ratios 1, 2 and 0.75, median 1, while the
    // medians 20 and 10 would give 2.
    std::printf("ratio req/s median %.2f lowest %.2f (target >= 1.0, never below 0.8); p99 ratio median %.2f (target <= 1.0)\n",
                median(ratios), *std::min_element(ratios.begin(), ratios.end()), median(p99Ratios));
    // The first value was read before the warm-up, so it shows whether the machine was already
    // busy; the second includes the load of the runs themselves.
    std::printf("load average before: %s; after: %s\n", qUtf8Printable(loadBefore), qUtf8Printable(loadAverage()));
    return 0;
}
