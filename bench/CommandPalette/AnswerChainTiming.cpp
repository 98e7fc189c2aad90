// Times the answers a palette keystroke computes synchronously, per query, over a fixed mix of 10,000 queries.
#include "CommandPalette/Tools/CalculatorEngine.h"
#include "CommandPalette/Tools/ConversionEngine.h"
#include "CommandPalette/Tools/CurrencyService.h"
#include "CommandPalette/Tools/TimerModule.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

QStringList mixedQueries(int count) {
    const QStringList samples{
        QStringLiteral("2+3*4"),         QStringLiteral("(12.5 - 3) * 4 / 7"), QStringLiteral("2^10"),
        QStringLiteral("ans*2"),         QStringLiteral("\\frac{1}{3}"),      QStringLiteral("\\sqrt[3]{27} + 1"),
        QStringLiteral("1,5+1"),         QStringLiteral("1 km to m"),         QStringLiteral("100 c to f"),
        QStringLiteral("14miles"),       QStringLiteral("5 kg"),              QStringLiteral("10 knots"),
        QStringLiteral("2 gb to mb"),    QStringLiteral("100 usd to eur"),    QStringLiteral("50 € in chf"),
        QStringLiteral("25 swiss franc to yen"), QStringLiteral("5"),         QStringLiteral("1h30m"),
        QStringLiteral("timer 10"),      QStringLiteral("sw"),                QStringLiteral("1:30"),
        QStringLiteral("firefox"),       QStringLiteral("terminal"),          QStringLiteral("open settings"),
        QStringLiteral("github"),        QStringLiteral("quarterly report.pdf"), QStringLiteral("how to bake bread"),
        QStringLiteral("wa "),           QStringLiteral("t 90"),              QStringLiteral("c"),
    };
    // The fixed seed gives the same queries in the same order on every run, so that timings of two
    // builds can be compared.
    QRandomGenerator random(20261217);
    QStringList queries;
    queries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // bounded(n) yields 0 to n - 1, so a prefix has 1 to size() characters: "2^10" can become
        // "2", "2^", "2^1" or stay whole. No query is empty, and slightly more than half are
        // complete samples.
        const QString& sample = samples[random.bounded(int(samples.size()))];
        // Half of the queries are typed prefixes, as each keystroke sees them.
        queries << (random.bounded(2) ? sample : sample.left(1 + random.bounded(int(sample.size()))));
    }
    return queries;
}

// What the palette computes for one query before anything asynchronous starts: the calculator (gate and parse),
// else the unit conversion, else the currency question, and the timer-like test.
int answerChain(const QString& query) {
    int answers = 0;
    // Each engine runs only when those before it gave nothing, so a plain word such as "firefox"
    // can cost all three attempts while a sum stops at the first. Reordering them changes what is
    // measured.
    if (CalculatorEngine::evaluateValue(query, DecimalSeparatorMode::both, 4.0)) ++answers;
    else if (ConversionEngine::evaluate(query, true)) ++answers;
    else if (CurrencyQuery::parse(query)) ++answers;
    // Outside the else chain, so it is timed for every query and one query can count two answers.
    if (TimerModule::isTimerLikeQuery(query)) ++answers;
    return answers;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList queries = mixedQueries(10'000);
    for (const QString& q : queries) answerChain(q); // warm the one-time tables and caches

    std::vector<double> micros;
    micros.reserve(queries.size());
    long answered = 0;
    for (const QString& q : queries) {
        // The second clock reading is taken before push_back stores the value, so storing isn't
        // timed. The steady clock is not moved by changes to the system time.
        const auto start = std::chrono::steady_clock::now();
        answered += answerChain(q);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // The percentiles and micros.back(), the maximum, read by rank and need ascending order.
    std::sort(micros.begin(), micros.end());
    // The rank is cut to a whole index and held to the last one: with 10,000 values p95 reads
    // micros[9500], and p = 1 would read micros[9999]. It needs at least one value, which the
    // fixed query count provides.
    auto percentile = [&](double p) { return micros[std::min(micros.size() - 1, size_t(p * double(micros.size())))]; };
    double total = 0;
    for (double m : micros) total += m;
    std::printf("queries %zu, answers %ld\n", micros.size(), answered);
    std::printf("per query: mean %.2f us, p50 %.2f us, p95 %.2f us, p99 %.2f us, max %.2f us\n", total / double(micros.size()),
                percentile(0.50), percentile(0.95), percentile(0.99), micros.back());
    // The verdict is only printed; the exit code is 0 either way, so a script has to read this
    // line.
    std::printf("target p95 <= 20 us: %s\n", percentile(0.95) <= 20.0 ? "met" : "NOT met");
    return 0;
}
