// Streamed-answer parsing and first-delta latency of the chat-completions client.
#include "AITextProcessing/ChunkStream.h"
#include "AITextProcessing/OpenAICompatibleProvider.h"
#include "AITextProcessing/SSELineSplitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The content is pasted in without escaping, so it must not hold quotes, backslashes or line
// breaks. The blank line at the end closes the event.
QByteArray deltaEvent(const QByteArray& content) {
    return "data: {\"choices\":[{\"delta\":{\"content\":\"" + content + "\"}}]}\n\n";
}

// An event stream whose deltas add up to `bytes` characters, 16 per delta.
QByteArray eventStream(qsizetype bytes) {
    // Whole pieces only, so the size is rounded up: 20 bytes asked for give two deltas and 32
    // characters, while 1 MiB is exactly 65536 deltas.
    QByteArray stream;
    const QByteArray piece = "abcdefghijklmno ";
    for (qsizetype n = 0; n < bytes; n += piece.size()) stream += deltaEvent(piece);
    return stream + "data: [DONE]\n\n";
}

// Milliseconds to split and read the whole stream in reads of `readSize` bytes (best of five).
double parseMs(const QByteArray& stream, qsizetype readSize, qint64* characters) {
    // The fastest round is kept, as the one least disturbed by other work on the machine.
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        // Both objects carry state from one read to the next, so each round needs fresh ones.
        SSELineSplitter splitter;
        ChunkStream chunks;
        qint64 reported = 0;
        bool done = false;
        for (qsizetype at = 0; at < stream.size() && !done; at += readSize) {
            // A read may end in the middle of a line, and the splitter has to join the parts. The
            // last slice is simply shorter, as mid stops at the end of the data.
            splitter.feed(stream.mid(at, readSize), [&](const QByteArray& line) {
                auto step = chunks.consume(line);
                // A failed step and a step that reports the end are treated alike: false tells the
                // splitter to stop, and done ends the loop over the reads.
                if (!step || *step) {
                    done = true;
                    return false;
                }
                // Taken after each line that lets the stream go on, so the value left at the end
                // is the count from before the closing line.
                reported = chunks.characterCount();
                return true;
            });
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
        *characters = reported;
    }
    return best;
}

void parsing() {
    // Two sizes, one double the other, show whether the time grows in step with the answer. Reads
    // of 7 bytes cut practically every line into pieces, while 4096 bytes hold many events at
    // once.
    for (qsizetype size : {qsizetype(1) << 20, qsizetype(2) << 20}) {
        const QByteArray stream = eventStream(size);
        for (qsizetype read : {qsizetype(7), qsizetype(4096)}) {
            qint64 characters = 0;
            const double ms = parseMs(stream, read, &characters);
            std::printf("parse %4lld KiB answer, %4lld-byte reads: %7.1f ms (%lld characters)\n",
                        static_cast<long long>(size >> 10), static_cast<long long>(read), ms,
                        static_cast<long long>(characters));
        }
    }
}

void firstDeltaLatency() {
    httplib::Server server;
    // Written on a server thread and read on the main thread, hence atomic.
    std::atomic<qint64> firstWriteNs{0};
    server.Post("/v1/chat/completions", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [&](size_t, httplib::DataSink& sink) {
            const std::string first = deltaEvent("Hello").toStdString();
            // Stamped just before the write, so the latency includes the write, the loopback
            // connection, the parsing and the hand-over to the main thread.
            firstWriteNs = std::chrono::steady_clock::now().time_since_epoch().count();
            sink.write(first.data(), first.size());
            // The gap keeps the first delta apart from the rest, so progress has to come from that
            // delta alone and not from a read that holds the whole answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const std::string rest = deltaEvent(" there").toStdString() + "data: [DONE]\n\n";
            sink.write(rest.data(), rest.size());
            sink.done();
            return true;
        });
    });
    server.set_tcp_nodelay(true); // a streaming peer flushes each event; no Nagle delay on the fake's side
    // Binding comes before the thread starts, so the port is already known here when the
    // provider's address is put together.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    OpenAICompatibleProvider provider(
        AIProviderConfig{"bench", QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(port)), QString(), "m"});
    std::vector<double> latencies;
    for (int i = 0; i < 200; ++i) {
        QEventLoop loop;
        // Progress can be reported more than once in a request, and only the first report is timed
        // against firstWriteNs.
        bool first = true;
        provider.complete(
            "s", "u",
            [&](qint64) {
                if (!first) return;
                first = false;
                // The same steady clock as on the server side, in the same process, so the two
                // values can be subtracted. The division takes its ticks as nanoseconds and gives
                // milliseconds.
                const qint64 now = std::chrono::steady_clock::now().time_since_epoch().count();
                latencies.push_back((now - firstWriteNs.load()) / 1e6);
            },
            [&](std::expected<QString, AIFailure>) { loop.quit(); });
        // Requests run one after another. An overlapping one would overwrite firstWriteNs before
        // this one had read it.
        loop.exec();
    }
    // Stopping makes listen_after_bind return, without which the join would wait for ever.
    server.stop();
    thread.join();
    std::sort(latencies.begin(), latencies.end());
    // With 200 samples the median is the one at index 100 and the 95th percentile the one at index
    // 190.
    std::printf("first delta written -> progress on the main thread over %zu requests: median %.2f ms, p95 %.2f ms\n",
                latencies.size(), latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100]);
}

} // namespace

// The application object has to exist before firstDeltaLatency runs its event loops.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    parsing();
    firstDeltaLatency();
    return 0;
}
