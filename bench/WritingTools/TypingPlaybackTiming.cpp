// Timing of typing on an X display with openbox (run under scripts/with-xvfb): 2,000 characters (or the count given
// as the argument) at 60 ms gaps into
// a window of this program, each key's arrival against its place on the plan's time line, and the whole run against
// the plan; then one non-ASCII character on a spare key (remap, press, release, and the server done with them).
#include "WritingTools/TypingPlanGenerator.h"
#include "WritingTools/TypingSimulatorModule.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/Pasteboard.h"
#include "Platform/TextTyper.h"
#include "Platform/X11/X11KeyEventTaps.h"
#include "Platform/X11/X11TextTyper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QElapsedTimer clockTimer;
double nowMs() { return clockTimer.nsecsElapsed() / 1e6; }

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    const double end = nowMs() + timeoutMs;
    while (!done() && nowMs() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

double percentile(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}

class TextPasteboard : public Pasteboard {
public:
    QString text;
    qint64 changeCount() override { return 1; }
    Item contents() override { return {{QStringLiteral("text/plain"), text.toUtf8()}}; }
    void setContents(const Item&) override {}
    QString plainText() override { return text; }
    void setPlainText(const QString& t) override { text = t; }
    bool lastWriteWasRead() override { return true; }
    QString primaryText() override { return {}; }
    void setPrimaryText(const QString&) override {}
};

// Notes when each key is handed to the typer, to tell timer lateness from delivery to the window.
class TimingTyper : public TextTyper {
public:
    explicit TimingTyper(std::shared_ptr<TextTyper> inner) : m_inner(std::move(inner)) {}
    Result<void, PlatformError> type(const QString& character) override {
        posted.push_back(nowMs());
        return m_inner->type(character);
    }
    Result<void, PlatformError> backspace() override { return m_inner->backspace(); }
    void finish() override { m_inner->finish(); }
    Result<quint16, PlatformError> heldModifiers() override { return m_inner->heldModifiers(); }
    std::vector<double> posted;

private:
    std::shared_ptr<TextTyper> m_inner;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    clockTimer.start();
    QProcess wm;
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    spinUntil([] { return false; }, 500);
    QPlainTextEdit edit;
    edit.resize(600, 400);
    edit.show();
    if (!spinUntil([&] { edit.activateWindow(); return QApplication::focusWidget() == &edit; }, 10000)) {
        std::printf("the window did not get the focus\n");
        return 1;
    }

    TypingSimulatorConfig settings;
    settings.typoRate = 0;
    settings.wordsPerMinute = 5000; // every gap at the 60 ms floor
    settings.thinkingPauseChance = 0;
    settings.clausePauseMs = settings.sentencePauseMs = settings.paragraphPauseMs = 0;
    settings.startCountdownSeconds = 0;
    settings.cleanTextBeforeTyping = false;
    QString text;
    const QString letters = QString::fromUtf16(u"the quick brown fox jumps over a lazy dog, déjà vu; ");
    const qsizetype length = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 2000;
    while (text.size() < length) text += letters;
    text.truncate(length);
    static constexpr quint64 seed = 5;
    const TypingPlan plan = TypingPlanGenerator::generate(text, settings, seed);

    auto typer = std::make_shared<X11TextTyper>();
    auto pasteboard = std::make_shared<TextPasteboard>();
    pasteboard->text = text;
    HaldenHUD hud;
    TypingSimulatorModule::Services s;
    s.pasteboard = pasteboard;
    auto timing = std::make_shared<TimingTyper>(typer);
    s.typer = timing;
    s.taps = std::make_shared<X11KeyEventTaps>();
    s.canType = [] { return true; };
    s.settings = [&] { return settings; };
    s.cleanupRules = [] { return TextCleanupConfig(); };
    s.hud = &hud;
    s.seed = [] { return std::optional<quint64>(seed); };
    TypingSimulatorModule module(s);

    std::vector<double> arrivals;
    QObject::connect(&edit, &QPlainTextEdit::textChanged, [&] {
        while (qsizetype(arrivals.size()) < edit.toPlainText().size()) arrivals.push_back(nowMs());
    });
    module.start();
    if (!spinUntil([&] { return !module.isRunning(); }, 600'000) ||
        !spinUntil([&] { return edit.toPlainText().size() >= text.size(); }, 3000)) {
        std::printf("typing did not finish: %lld of %lld characters\n", static_cast<long long>(edit.toPlainText().size()),
                    static_cast<long long>(text.size()));
        return 1;
    }
    // Each insert's place on the time line is the pauses before it; the line starts where the quickest key puts it
    // (the earliest arrival against its place), so lateness is what a key lost against the best one.
    std::vector<double> offset;
    double scheduled = 0;
    size_t key = 0;
    for (const TypingOperation& op : plan.operations) {
        if (op.kind == TypingOperation::Kind::pause) scheduled += double(op.milliseconds);
        else if (op.kind == TypingOperation::Kind::insert && key < arrivals.size())
            offset.push_back(arrivals[key++] - scheduled);
    }
    const double start = *std::min_element(offset.begin(), offset.end());
    std::vector<double> late;
    for (double o : offset) late.push_back(o - start);
    std::printf("first key %.2f ms behind the line\n", offset.front() - start);
    // The same against the moment each key was handed to the typer: the timer's share of the lateness.
    std::vector<double> postedLate, delivery;
    scheduled = 0;
    key = 0;
    for (const TypingOperation& op : plan.operations) {
        if (op.kind == TypingOperation::Kind::pause) scheduled += double(op.milliseconds);
        else if (op.kind == TypingOperation::Kind::insert && key < timing->posted.size()) {
            postedLate.push_back(timing->posted[key] - timing->posted.front() - scheduled);
            if (key < arrivals.size()) delivery.push_back(arrivals[key] - timing->posted[key]);
            ++key;
        }
    }
    std::printf("keys handed to the typer: lateness median %.2f ms, p95 %.2f ms; handed to arrived: median %.2f ms, "
                "p95 %.2f ms\n",
                percentile(postedLate, 50), percentile(postedLate, 95), percentile(delivery, 50), percentile(delivery, 95));
    const double total = arrivals.back() - arrivals.front();
    std::printf("%zu keys at 60 ms gaps: lateness median %.2f ms, p95 %.2f ms, worst %.2f ms\n", late.size(),
                percentile(late, 50), percentile(late, 95), percentile(late, 100));
    std::printf("whole run %.0f ms against the plan's %lld ms: %+.3f %%\n", total,
                static_cast<long long>(plan.estimatedDurationMs),
                100.0 * (total - double(plan.estimatedDurationMs)) / double(plan.estimatedDurationMs));

    // One non-ASCII character each time on a key remapped for it (more characters than the pool has keys); the
    // keyboard state query is a round trip, so the server has done the remap, press and release when it returns.
    const QString wide = QString::fromUtf16(u"αβγδεζηθικλμνξοπρστυφχψω");
    std::vector<double> one;
    for (int round = 0; round < 20; ++round)
        for (const QChar ch : wide) {
            const double start = nowMs();
            (void)typer->type(QString(ch));
            (void)typer->heldModifiers();
            one.push_back(nowMs() - start);
        }
    typer->finish();
    std::printf("one non-ASCII character (remap, press, release) over %zu: median %.3f ms, p95 %.3f ms\n", one.size(),
                percentile(one, 50), percentile(one, 95));
    spinUntil([] { return false; }, 500);
    wm.kill();
    wm.waitForFinished(2000);
    return 0;
}
