// Timing of the typing plan generator: a plan for 100,000 characters of English prose with the default settings
// (typos on); prints the median and the slowest of several runs.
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
    return 0;
}
