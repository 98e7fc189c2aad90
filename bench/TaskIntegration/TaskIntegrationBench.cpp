// Benchmarks of the task list's hot paths.
#include "BenchTasks.h"

#include "TaskIntegration/HTTPMessage.h"
#include "TaskIntegration/TaskAPIServer.h"
#include "TaskIntegration/TaskStore.h"
#include "TaskIntegration/TaskTextParser.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// A complete create request of exactly 1 MiB, as it arrives in 64 KiB reads: framing, parsing and decoding.
void ParseOneMebibyteRequest(benchmark::State& state) {
    const QByteArray head = "POST /v1/tasks HTTP/1.1\r\nAuthorization: Bearer token\r\nContent-Type: application/json\r\nContent-Length: ";
    QByteArray request;
    for (qsizetype titleLength = HTTPRequest::maximumSize - 300;; ++titleLength) {
        const QByteArray body = "{\"title\":\"" + QByteArray(titleLength, 'x') + "\"}";
        request = head + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        if (request.size() >= HTTPRequest::maximumSize) break;
    }
    for (auto _ : state) {
        HTTPRequestFramer framer;
        for (qsizetype offset = 0; offset < request.size(); offset += 65536) framer.append(request.mid(offset, 65536));
        auto parsed = HTTPRequest::parse(framer.bytes());
        auto input = Json::decode<TaskInput>(parsed->body);
        benchmark::DoNotOptimize(input);
        if (!framer.isComplete() || !input) state.SkipWithError("request not read");
    }
    state.SetBytesProcessed(state.iterations() * request.size());
}
BENCHMARK(ParseOneMebibyteRequest)->Unit(benchmark::kMillisecond);

// One change in a list of 10,000 tasks: the whole file is encoded and written atomically.
void SaveTenThousandTasks(benchmark::State& state) {
    QTemporaryDir dir;
    writeBenchTasks(dir.path(), 10'000);
    TaskStore store(dir.path());
    const QUuid id = store.tasks().first().id;
    for (auto _ : state) {
        if (!store.update(id, {})) state.SkipWithError("save failed");
    }
}
BENCHMARK(SaveTenThousandTasks)->Unit(benchmark::kMillisecond);

void LoadTenThousandTasks(benchmark::State& state) {
    QTemporaryDir dir;
    writeBenchTasks(dir.path(), 10'000);
    for (auto _ : state) {
        TaskStore store(dir.path());
        benchmark::DoNotOptimize(store.tasks().size());
    }
}
BENCHMARK(LoadTenThousandTasks)->Unit(benchmark::kMillisecond);

void OpenTasksOfThousand(benchmark::State& state) {
    QTemporaryDir dir;
    writeBenchTasks(dir.path(), 1'000);
    TaskStore store(dir.path());
    for (auto _ : state) benchmark::DoNotOptimize(store.openTasks());
}
BENCHMARK(OpenTasksOfThousand)->Unit(benchmark::kMicrosecond);

// The main thread's share of GET /v1/tasks with 1,000 tasks: the view, the JSON and the response bytes.
void ListThousandTasksRoute(benchmark::State& state) {
    QTemporaryDir dir;
    writeBenchTasks(dir.path(), 1'000);
    TaskStore store(dir.path());
    const auto request = HTTPRequest::parse("GET /v1/tasks HTTP/1.1\r\n\r\n");
    for (auto _ : state) benchmark::DoNotOptimize(TaskAPIServer::route(*request, store));
}
BENCHMARK(ListThousandTasksRoute)->Unit(benchmark::kMillisecond);

void FormatDates(benchmark::State& state) {
    const QDateTime moment = QDateTime::currentDateTimeUtc();
    for (auto _ : state) benchmark::DoNotOptimize(TaskDates::format(moment));
}
BENCHMARK(FormatDates);

// One palette keystroke's worth of parsing.
void ParseTaskLine(benchmark::State& state) {
    const TaskCalendar calendar = TaskCalendar::current();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state)
        benchmark::DoNotOptimize(TaskTextParser::parse(QStringLiteral("p2 write tests tomorrow at 5pm estimated 1.5 hours"), now, calendar));
}
BENCHMARK(ParseTaskLine)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
