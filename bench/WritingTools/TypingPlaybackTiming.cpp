// Timing of typing on an X display with openbox (run under scripts/with-xvfb): 2,000 characters (or the count given
// as the argument) at 60 ms gaps into an editor window of another program (KeyArrivalPeer), each key's arrival in its
// field against its place on the plan's time line, and the whole run against the plan; where the time goes (handed to
// the typer, stamped by the X server, taken by the peer's main thread, in the field); then one non-ASCII character on
// a spare key (remap, press, release, and the server done with them).
#include "WritingTools/TypingPlanGenerator.h"
#include "WritingTools/TypingSimulatorModule.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/Pasteboard.h"
#include "Platform/TextTyper.h"
#include "Platform/X11/X11KeyEventTaps.h"
#include "Platform/X11/X11TextTyper.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// CLOCK_MONOTONIC, as the peer's stamps and the X server's event times.
double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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

// One character as the peer saw it: the X server's stamp on the key press (ms), the press taken by the peer's main
// thread and the character in its field.
struct Arrival {
    quint32 serverMs = 0;
    double seenMs = 0, inFieldMs = 0;
};

class Peer {
public:
    bool start(const QStringList& arguments) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KEY_ARRIVAL_PEER), arguments);
        return spinUntil([&] { read(); return m_focused; }, 10000);
    }
    void read() {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line == "focused") {
                m_focused = true;
                continue;
            }
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 3)
                arrivals.push_back({f[0].toUInt(), f[1].toLongLong() / 1e6, f[2].toLongLong() / 1e6});
        }
    }
    void stop() {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    std::vector<Arrival> arrivals;

private:
    QProcess m_process;
    bool m_focused = false;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QProcess wm;
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    spinUntil([] { return false; }, 500);
    // "xcb" as the second argument: into a bare X window instead of an editor.
    const bool bare = argc > 2 && qstrcmp(argv[2], "xcb") == 0;
    Peer peer;
    if (!peer.start(bare ? QStringList{QStringLiteral("--xcb")} : QStringList{})) {
        std::printf("the peer's window did not get the focus\n");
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

    module.start();
    if (!spinUntil([&] { return !module.isRunning(); }, 600'000) ||
        !spinUntil([&] { peer.read(); return qsizetype(peer.arrivals.size()) >= text.size(); }, 3000)) {
        std::printf("typing did not finish: %zu of %lld characters\n", peer.arrivals.size(),
                    static_cast<long long>(text.size()));
        return 1;
    }
    const std::vector<Arrival>& arrivals = peer.arrivals;
    // Each insert's place on the time line is the pauses before it; the line starts where the quickest key puts it
    // (the earliest arrival against its place), so lateness is what a key lost against the best one.
    std::vector<double> offset;
    double scheduled = 0;
    for (const TypingOperation& op : plan.operations) {
        if (op.kind == TypingOperation::Kind::pause) scheduled += double(op.milliseconds);
        else if (op.kind == TypingOperation::Kind::insert && offset.size() < arrivals.size())
            offset.push_back(arrivals[offset.size()].inFieldMs - scheduled);
    }
    const double start = *std::min_element(offset.begin(), offset.end());
    std::vector<double> late;
    for (double o : offset) late.push_back(o - start);
    std::printf("first key %.2f ms behind the line\n", offset.front() - start);
    // The same against the moment each key was handed to the typer: the timer's share of the lateness. Then each
    // key's way: handed to the typer -> stamped by the X server (whole ms) -> taken by the peer -> in its field.
    std::vector<double> postedLate, toServer, toPeer, toField, whole;
    scheduled = 0;
    size_t key = 0;
    for (const TypingOperation& op : plan.operations) {
        if (op.kind == TypingOperation::Kind::pause) scheduled += double(op.milliseconds);
        else if (op.kind == TypingOperation::Kind::insert && key < timing->posted.size() && key < arrivals.size()) {
            const double posted = timing->posted[key];
            const Arrival& a = arrivals[key];
            postedLate.push_back(posted - timing->posted.front() - scheduled);
            const double serverMs = posted - std::fmod(posted, 4294967296.0) + double(a.serverMs);
            toServer.push_back(serverMs - std::floor(posted));
            toPeer.push_back(a.seenMs - serverMs);
            toField.push_back(a.inFieldMs - a.seenMs);
            whole.push_back(a.inFieldMs - posted);
            ++key;
        }
    }
    const auto show = [](const char* what, const std::vector<double>& v) {
        std::printf("  %-44s median %6.2f ms, p95 %6.2f ms, worst %7.2f ms\n", what, percentile(v, 50),
                    percentile(v, 95), percentile(v, 100));
    };
    show("keys handed to the typer, against the plan", postedLate);
    show("handed to the typer -> in the peer's field", whole);
    show("  handed -> X server's stamp (whole ms)", toServer);
    show("  X server's stamp -> peer's main thread", toPeer);
    show("  peer's main thread -> in the field", toField);
    const double total = arrivals.back().inFieldMs - arrivals.front().inFieldMs;
    std::printf("%zu keys at 60 ms gaps into another program: lateness median %.2f ms, p95 %.2f ms, worst %.2f ms\n",
                late.size(), percentile(late, 50), percentile(late, 95), percentile(late, 100));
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
    peer.stop();
    wm.kill();
    wm.waitForFinished(2000);
    return 0;
}
