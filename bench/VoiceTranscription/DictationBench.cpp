// The dictation module's own cost: press to acknowledgement through the module against the bare client call on
// the fake engine (100 starts each, medians and p95), and the vocabulary corrector with 500 entries of two spoken
// forms on 1,000 characters (median of 50 runs).
#include "VoiceTranscription/RecordingShortcutModeHandler.h"
#include "VoiceTranscription/VocabularyCorrector.h"
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include "Platform/Linux/ProcProcessTable.h"

#include "Support/FakeOndelEngine.h"
#include "Support/TestFolders.h"
#include "Support/StandInOndelEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Sorts its own copy and picks the nearest rank. For 50 values the median is index 25, the upper
// of the two middle ones, and p95 is index 47 (0.95 * 49 + 0.5 = 47.05). An empty list is not
// allowed.
double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values[i];
}

// The bare call and the module's press alternate within each round, on the same client and fake
// engine, so a slow spell of the machine touches both series and their difference stays with the
// module.
bool pressToAcknowledgement() {
    QTemporaryDir folder;
    FakeOndelEngine fake;
    OndelClient client(fake.discoveryFile());
    OndelEngine engine(standInOndelEngineOptions(folder.filePath("ondel"), folder.filePath("Ondel"), client));
    // The module's clock, read by reference through services.uptime, so the loop below can move
    // time forward without waiting.
    double uptime = 1000;
    VoiceTranscriptionModule::Services services;
    services.uptime = [&] { return uptime; };
    VoiceTranscriptionModule module(engine, services);
    const DictationProfile profile = DictationProfile::defaultDictate();
    TranscriptionConfig config;
    config.enabled = true;
    config.profiles = {profile};
    module.setEnabled(true);
    module.apply(config);
    engine.start();
    if (!waitUntil([&] { return engine.state().isRunning(); }, 10000)) return false;

    QList<double> bare, throughModule;
    for (int i = 0; i < 100; ++i) {
        bool answered = false;
        QElapsedTimer clock;
        clock.start();
        // The callback writes to a local of this round, which is sound because the loop below does
        // not leave the round before the answer is in.
        client.startDictation(false, std::nullopt, std::nullopt, [&](OndelResult<void>) { answered = true; });
        while (!answered) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        bare.append(double(clock.nsecsElapsed()) / 1e6);

        // Each press comes 2 seconds after the last on the module's clock (1002, 1004, ...), so it
        // is not taken for a repeat of the press before.
        uptime += 2;
        clock.restart();
        module.handleShortcut(profile.shortcutId());
        while (module.phase() != VoiceTranscriptionModule::Phase::recording) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        throughModule.append(double(clock.nsecsElapsed()) / 1e6);
        // The clock has been read by now. Cancelling the session, releasing the key and resetting
        // the profile's handler bring the module back, so that the next round's press starts a
        // recording again instead of acting on this one.
        module.cancelSession();
        module.handleShortcutKeyUp(profile.shortcutId());
        waitUntil([] { return false; }, 5);
        module.handler(profile.id)->reset();
    }
    // The figure the module adds is the difference of the two medians, not the median of the
    // differences per round.
    std::printf("press to acknowledgement: module median %.2f ms (p95 %.2f), bare client median %.2f ms (p95 %.2f); "
                "module adds %.2f ms (limit 10 ms)\n", percentile(throughModule, 0.5), percentile(throughModule, 0.95),
                percentile(bare, 0.5), percentile(bare, 0.95), percentile(throughModule, 0.5) - percentile(bare, 0.5));
    return true;
}

void vocabulary() {
    QList<VocabularyEntry> entries;
    for (int i = 0; i < 500; ++i)
        entries.append({QString::number(i), QStringLiteral("Term%1").arg(i),
                        {QStringLiteral("spoken %1").arg(i), QStringLiteral("heard as %1").arg(i)}, true});
    QString text;
    while (text.size() < 1000) text += QStringLiteral("we said spoken 17 and heard as 250 while talking about Term3 ");
    // The sentence has 61 characters, so 17 copies make 1,037 and the last one is cut. It uses a
    // first form (entry 17) and a second form (entry 250); Term3 is already in its written form.
    text.truncate(1000);
    QList<double> times;
    QString result;
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer clock;
        clock.start();
        result = VocabularyCorrector::apply(text, entries);
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    // The input itself never contains "Term17", so finding it in the result proves that "spoken
    // 17" was replaced and that the time is not that of a corrector doing nothing.
    std::printf("vocabulary corrector, 500 entries of two forms on %lld characters: median %.2f ms, p95 %.2f ms "
                "(limit: median 20 ms)%s\n", qlonglong(text.size()), percentile(times, 0.5), percentile(times, 0.95),
                result.contains("Term17") ? "" : " — forms were not replaced!");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.quorlin.*=false"));
    vocabulary();
    return pressToAcknowledgement() ? 0 : 1;
}
