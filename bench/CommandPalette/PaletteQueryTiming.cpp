// Timings of the palette's query path: the fuzzy matcher over 100,000 titles and over 100,000 full file paths
// (rejected and scored candidates apart; the paths also as lower-cased bytes) and one keystroke's whole build at 3,000 and 100,000 items with 20 uses each.
#include "CommandPalette/FuzzyMatcher.h"
#include "CommandPalette/PaletteViewModel.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThreadPool>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

const char* words[] = {"mail", "code", "visual", "studio", "system", "settings", "terminal", "files", "music", "photos",
                       "calendar", "notes", "browser", "firefox", "chrome", "editor", "text", "image", "viewer", "player",
                       "office", "writer", "calc", "draw", "network", "manager", "disk", "usage", "monitor", "clock",
                       "weather", "maps", "contacts", "camera", "screenshot", "archive", "password", "keyring", "font", "help"};

QStringList makeTitles(int count, QRandomGenerator& random) {
    QStringList titles;
    titles.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString t;
        const int n = 1 + int(random.bounded(3));
        for (int w = 0; w < n; ++w) {
            if (w) t += QLatin1Char(' ');
            QString word = QString::fromLatin1(words[random.bounded(int(std::size(words)))]);
            if (w == 0) word[0] = word[0].toUpper();
            t += word;
        }
        t += QLatin1Char(' ') + QString::number(i);
        titles.append(t);
    }
    return titles;
}

// Home-folder paths four to six folders deep, about 60 characters, with word-like names.
QStringList makePaths(int count, QRandomGenerator& random) {
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString p = QStringLiteral("/home/user");
        const int depth = 3 + int(random.bounded(3));
        for (int d = 0; d < depth; ++d) p += QLatin1Char('/') + QString::fromLatin1(words[random.bounded(int(std::size(words)))]);
        p += QStringLiteral("/%1 %2.txt").arg(QString::fromLatin1(words[random.bounded(int(std::size(words)))])).arg(i);
        paths.append(p);
    }
    return paths;
}

// This process's processor time (all its threads), in milliseconds: the keystroke's work whatever the machine's load
// does to its wall time.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void matcherTiming(const QStringList& titles, const char* what = "titles") {
    std::printf("Fuzzy matcher over %lld %s\n", (long long)titles.size(), what);
    std::printf("  %-6s %10s %10s %14s %14s %16s\n", "query", "rejected", "scored", "ns/rejected", "ns/scored", "candidates/s");
    for (const char* q : {"m", "ma", "mai", "x", "zq", "set", "vsc"}) {
        const FuzzyMatcher::PreparedQuery query{QString::fromLatin1(q)};
        QList<int> passed, rejected;
        for (int i = 0; i < titles.size(); ++i) (FuzzyMatcher::canMatch(query, titles[i]) ? passed : rejected).append(i);
        const int rounds = 5;
        volatile int sink = 0;
        auto t0 = Clock::now();
        for (int r = 0; r < rounds; ++r)
            for (int i : rejected) sink = sink + FuzzyMatcher::canMatch(query, titles[i]);
        auto t1 = Clock::now();
        for (int r = 0; r < rounds; ++r)
            for (int i : passed) sink = sink + FuzzyMatcher::score(query, titles[i]).value_or(0);
        auto t2 = Clock::now();
        const double nsRejected = rejected.isEmpty() ? 0 : std::chrono::duration<double, std::nano>(t1 - t0).count() / (rounds * rejected.size());
        const double nsScored = passed.isEmpty() ? 0 : std::chrono::duration<double, std::nano>(t2 - t1).count() / (rounds * passed.size());
        const double allNs = std::chrono::duration<double, std::nano>(t2 - t0).count() / (rounds * titles.size());
        std::printf("  %-6s %10lld %10lld %14.1f %14.1f %16.0f\n", q, (long long)rejected.size(), (long long)passed.size(), nsRejected,
                    nsScored, 1e9 / allNs);
    }
}

// The same over the texts lower-cased once into bytes, as the palette's item texts and the file index keep them:
// no conversion per candidate and the ASCII scoring path. Candidates per second, best and worst of 5 rounds.
void byteMatcherTiming(const QStringList& texts, const char* what, const char* only = nullptr) {
    std::vector<std::string> lowered;
    lowered.reserve(size_t(texts.size()));
    for (const QString& t : texts) lowered.push_back(t.toLower().toStdString());
    std::printf("Fuzzy matcher over %zu %s as lower-cased bytes\n", lowered.size(), what);
    // Two ways of calling it: the byte check, then scoring what passes (as the file index does), and one pass that
    // scores and tells whether the candidate held the query in order (as the palette's item texts do).
    std::printf("  %-6s %10s %10s %16s %16s %16s %16s\n", "query", "rejected", "scored", "check+score best", "worst",
                "one pass best", "worst");
    for (const char* q : {"m", "ma", "mai", "x", "zq", "set", "vsc"}) {
        if (only && QByteArray(q) != only) continue;
        const FuzzyMatcher::PreparedQuery query{QString::fromLatin1(q)};
        long long scored = 0;
        for (const std::string& t : lowered) scored += FuzzyMatcher::canMatchLowercasedUtf8(query, t);
        volatile int sink = 0;
        auto rate = [&](auto&& one) {
            double best = 0, worst = 1e18;
            for (int r = 0; r < 5; ++r) {
                const auto t0 = Clock::now();
                for (const std::string& t : lowered) one(t);
                const double perSecond = double(lowered.size()) / std::chrono::duration<double>(Clock::now() - t0).count();
                best = std::max(best, perSecond);
                worst = std::min(worst, perSecond);
            }
            return std::pair{best, worst};
        };
        const auto [checkBest, checkWorst] = rate([&](const std::string& t) {
            if (FuzzyMatcher::canMatchLowercasedUtf8(query, t)) sink = sink + FuzzyMatcher::scoreLowercasedAscii(query, t).value_or(0);
        });
        const auto [oneBest, oneWorst] = rate([&](const std::string& t) {
            bool inOrder = false;
            sink = sink + FuzzyMatcher::scoreLowercasedAscii(query, t, inOrder).value_or(0) + inOrder;
        });
        std::printf("  %-6s %10lld %10lld %16.0f %16.0f %16.0f %16.0f\n", q, (long long)lowered.size() - scored, scored, checkBest,
                    checkWorst, oneBest, oneWorst);
    }
}

void keystrokeTiming(int itemCount, QRandomGenerator& random, int typingRounds = 0) {
    const QStringList titles = makeTitles(itemCount, random);
    double now = 1'700'000'000.0;
    auto tracker = std::make_unique<FrecencyTracker>(QString(), [&now] { return now; });
    QList<CommandItem> items;
    items.reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        CommandItem item;
        item.id = QStringLiteral("item.%1").arg(i);
        item.title = titles[i];
        item.moduleId = QStringLiteral("bench");
        item.actionId = item.id;
        if (i % 50 == 0) item.alias = QStringLiteral("no");
        if (i % 7 == 0) item.keywords = {QStringLiteral("notes"), QStringLiteral("writer")};
        items.append(item);
    }
    for (int i = 0; i < itemCount; ++i)
        for (int u = 0; u < 20; ++u) {
            now = 1'700'000'000.0 - double(random.bounded(30 * 86400));
            tracker->recordUsage(items[i].id);
        }
    now = 1'700'000'000.0;
    HaldenConfig config;
    PaletteViewModel model([&config] { return config; }, std::move(tracker), QString());
    model.setItems(items);
    const QStringList typed{QStringLiteral("n"), QStringLiteral("no"), QStringLiteral("not"), QStringLiteral("note"),
                            QStringLiteral("notes"), QStringLiteral("notes 1"), QStringLiteral("m"), QStringLiteral("ma"),
                            QStringLiteral("mai"), QStringLiteral("mail")};
    std::vector<double> ms;
    for (int round = 0; round < (itemCount > 10000 ? 5 : 40); ++round)
        for (const QString& text : typed) {
            const auto t0 = Clock::now();
            model.handleSearchInput(text);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            model.handleSearchInput(QString());
        }
    std::printf("One query's build after a cleared field, %d items with 20 uses each: median %.2f ms, p95 %.2f ms, max %.2f ms (%zu builds)\n",
                itemCount, percentile(ms, 0.5), percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()), ms.size());

    // Words typed a character at a time, as a person types, each on a list handed in anew (as every opening of the
    // palette does; its texts are lower-cased on a worker meanwhile); then the field is cleared and the same words
    // are typed again on the same list.
    const QStringList wordsTyped{QStringLiteral("notes 1"), QStringLiteral("mail"), QStringLiteral("settings"), QStringLiteral("vsc")};
    std::vector<double> fresh, again, clears, freshCpu, againCpu;
    auto typeWord = [&](const QString& word, std::vector<double>& into) {
        for (qsizetype n = 1; n <= word.size(); ++n) {
            const double cpu0 = processCpuMs();
            const auto t0 = Clock::now();
            model.handleSearchInput(word.left(n));
            into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            (&into == &fresh ? freshCpu : againCpu).push_back(processCpuMs() - cpu0);
        }
        const auto t0 = Clock::now();
        model.handleSearchInput(QString());
        clears.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    for (int round = 0; round < (typingRounds > 0 ? typingRounds : itemCount > 10000 ? 5 : 40); ++round)
        for (const QString& word : wordsTyped) {
            model.setItems(items);
            QThreadPool::globalInstance()->waitForDone();
            typeWord(word, fresh);
            typeWord(word, again);
        }
    std::printf("Typing on a list just handed in, %d items: median %.2f ms, p95 %.2f ms, max %.2f ms per keystroke (%zu keys)\n",
                itemCount, percentile(fresh, 0.5), percentile(fresh, 0.95), *std::max_element(fresh.begin(), fresh.end()), fresh.size());
    std::printf("  processor time per keystroke, all threads together: median %.2f ms, p95 %.2f ms\n", percentile(freshCpu, 0.5),
                percentile(freshCpu, 0.95));
    std::printf("Typing the same again after clearing the field: median %.2f ms, p95 %.2f ms, max %.2f ms; clearing the field: median %.2f ms, p95 %.2f ms\n",
                percentile(again, 0.5), percentile(again, 0.95), *std::max_element(again.begin(), again.end()), percentile(clears, 0.5),
                percentile(clears, 0.95));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QRandomGenerator random(42);
    // --paths QUERY: only the byte matcher over the full paths for one of its queries (for instruction counts).
    if (argc > 2 && QByteArray(argv[1]) == "--paths") {
        const QStringList paths = makePaths(100000, random);
        CALLGRIND_START_INSTRUMENTATION; // under callgrind, only the matcher is counted
        byteMatcherTiming(paths, "full paths", argv[2]);
        CALLGRIND_STOP_INSTRUMENTATION;
        return 0;
    }
    // --keystrokes N [ROUNDS]: only the keystroke timings at N items, the typing on a new list ROUNDS times (for a
    // profile of them).
    if (argc > 2 && QByteArray(argv[1]) == "--keystrokes") {
        keystrokeTiming(QByteArray(argv[2]).toInt(), random, argc > 3 ? QByteArray(argv[3]).toInt() : 0);
        return 0;
    }
    matcherTiming(makeTitles(100000, random));
    const QStringList paths = makePaths(100000, random);
    matcherTiming(paths, "full paths");
    byteMatcherTiming(paths, "full paths");
    keystrokeTiming(3000, random);
    keystrokeTiming(100000, random);
    return 0;
}
