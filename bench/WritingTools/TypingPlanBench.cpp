// Timing of the typing plan generator: a plan for 100,000 characters of English prose with the default settings
// (typos on), and the settings pane's page estimate; prints the median and the slowest of several runs.
#include "WritingTools/TypingPlanGenerator.h"
#include "WritingTools/TypingPractice.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main() {
    const QString passages = TypingPractice::passages(TypingPractice::Language::english).join(QStringLiteral("\n\n"));
    QString text;
    while (text.size() < 100'000) text += passages + QStringLiteral("\n\n");
    text.truncate(100'000);
    const TypingSimulatorConfig config;
    std::vector<double> ms;
    qint64 operations = 0;
    for (quint64 seed = 1; seed <= 15; ++seed) {
        QElapsedTimer timer;
        timer.start();
        const TypingPlan plan = TypingPlanGenerator::generate(text, config, seed);
        ms.push_back(timer.nsecsElapsed() / 1e6);
        operations = plan.operations.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("plan for %lld characters (%lld operations) over %zu runs: median %.1f ms, slowest %.1f ms\n",
                static_cast<long long>(text.size()), static_cast<long long>(operations), ms.size(), ms[ms.size() / 2],
                ms.back());

    // The settings pane's page estimate: the English passages joined by line feeds, seed 1.
    const QString page = TypingPractice::passages(TypingPractice::Language::english).join(QLatin1Char('\n'));
    std::vector<double> estimate;
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer timer;
        timer.start();
        const TypingPlan plan = TypingPlanGenerator::generate(page, config, 1);
        estimate.push_back(timer.nsecsElapsed() / 1e6);
        if (plan.characterCount == 0) return 1;
    }
    std::sort(estimate.begin(), estimate.end());
    std::printf("page estimate (%lld characters) over %zu runs: median %.3f ms, slowest %.3f ms\n",
                static_cast<long long>(page.size()), estimate.size(), estimate[estimate.size() / 2], estimate.back());
    return 0;
}
