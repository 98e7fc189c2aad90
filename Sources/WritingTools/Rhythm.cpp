/*
 * Turns the typing settings into the numbers a plan draws its delays from. The constructor settles
 * the spread first, then the recorded pairs, then the mean effort over the reference pairs, and
 * only then the base gap, because each step uses the ones before it. The reference pairs and their
 * average are built once and shared by later calls.
 */
#include "WritingTools/Rhythm.h"

#include "WritingTools/TypingPractice.h"

#include <algorithm>
#include <cmath>

namespace {

double shift(const TypingCharacter& c) { return c.isUppercase ? 1.2 : 1.0; }

} // namespace

double Rhythm::pairFactor(const TypingCharacter& previous, const TypingCharacter& next) {
    // The tests run from special to general, so a space wins whatever the fingers are.
    if (next.text.size() == 1 && next.text.at(0) == u' ') return 1.15;
    const int a = previous.finger, b = next.finger;
    if (a != 0 && b != 0) {
        if (!next.isLetter) return 1.35;
        if (previous.lower == next.lower) return 1.2;
        if (a == b) return 1.3;
        // Fingers below 5 form one hand: 2 then 3 gives 1.05, while 2 then 7 gives 0.9.
        if ((a < 5) == (b < 5)) return 1.05;
        return 0.9;
    }
    return next.isLetter ? 1.3 : 1.35;
}

double Rhythm::pairFactor(const QString& previous, const QString& next) {
    return pairFactor(TypingCharacter::of(previous), TypingCharacter::of(next));
}

const QList<std::pair<TypingCharacter, TypingCharacter>>& Rhythm::referencePairs() {
    static const QList<std::pair<TypingCharacter, TypingCharacter>> pairs = [] {
        const QList<TypingCharacter> text =
            TypingCharacter::split(TypingPractice::passages(TypingPractice::Language::english).join(QLatin1Char(' ')));
        QList<std::pair<TypingCharacter, TypingCharacter>> list;
        for (qsizetype i = 0; i + 1 < text.size(); ++i) list.append({text[i], text[i + 1]});
        return list;
    }();
    return pairs;
}

double Rhythm::averagePairFactor() {
    static const double average = [] {
        double sum = 0;
        for (const auto& [a, b] : referencePairs()) sum += pairFactor(a, b) * shift(b);
        return sum / double(referencePairs().size());
    }();
    return average;
}

Rhythm::Rhythm(const TypingSimulatorConfig& config) {
    // NaN is caught first because std::min and std::max would let it through; other values are
    // held to 0.05 to 1.
    sigma = std::isnan(config.rhythmVariation) ? 0.05 : std::max(std::min(config.rhythmVariation, 1.0), 0.05);
    const std::optional<TypingProfile> profile = config.useRecordedRhythm ? config.recordedProfile : std::nullopt;

    if (profile && profile->allDigraphs.count() >= 50) {
        const double typical = std::exp(profile->allDigraphs.meanLog());
        for (auto it = profile->digraphs.cbegin(); it != profile->digraphs.cend(); ++it) {
            // A pair seen fewer than three times is left out and falls back to pairFactor().
            if (it->count() < 3) continue;
            recordedPairs.insert(it.key(), {std::exp(it->meanLog()) / typical, std::clamp(it->sigma(), 0.1, 0.9)});
        }
    }

    double meanFactor = 0;
    if (!recordedPairs.isEmpty()) {
        for (const auto& [a, b] : referencePairs()) {
            double f = 0, s = sigma;
            if (const auto pair = recordedPairs.constFind(a.lower + b.lower); pair != recordedPairs.constEnd()) {
                f = pair->ratio;
                s = pair->sigma;
            } else {
                f = pairFactor(a, b);
            }
            // The mean of a log-normal gap is its median times exp(s²/2), so a wider spread raises
            // the mean: s = 0.5 adds about 13%.
            meanFactor += shift(b) * f * std::exp(s * s / 2);
        }
        meanFactor /= double(referencePairs().size());
    } else {
        meanFactor = std::exp(sigma * sigma / 2) * averagePairFactor();
    }
    const double wpm = std::isnan(config.wordsPerMinute) ? 5.0 : std::max(config.wordsPerMinute, 5.0);
    // At five characters a word, 60 words a minute allow 12000 / 60 = 200 ms a character; a mean
    // factor of 1.25 makes the base 160 ms.
    baseMs = 12000 / wpm / meanFactor;

    const std::optional<qint64> backspace = profile ? profile->backspaceInterval.typicalMs(3) : std::nullopt;
    backspaceMs = backspace ? double(*backspace) : std::max(baseMs * 0.6, 70.0);

    // The double just below 0.67: a typist without a recording types on a little less than every other time.
    double extra = 0.6699999999999999;
    // One backspace per correction removes the typo itself; those beyond it count characters typed
    // on.
    if (profile && profile->corrections >= 1)
        extra = std::max(double(profile->backspaces) / double(profile->corrections) - 1, 0.0);
    // A chance p repeated after each character gives p / (1 - p) further characters on average. 30
    // backspaces in 10 corrections give extra = 2 and p = 2/3; from extra = 3 the cap of 0.75
    // holds.
    keepGoingChance = std::min(extra / (extra + 1), 0.75);
}
