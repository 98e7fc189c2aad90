#pragma once

#include "HaldenCore/Sections/WritingToolsConfig.h"
#include "WritingTools/TypingCharacters.h"

#include <QHash>
#include <QString>

// The timing model of one plan, derived from the settings (and the recorded rhythm when it is used): the median of
// an ordinary key gap, its log-normal spread, the user's own letter pairs, the backspace pace and how often a
// typist types on before noticing a typo.
struct Rhythm {
    struct RecordedPair {
        double ratio = 1; // the pair's median over the recording's overall median
        double sigma = 0;
    };

    double baseMs = 0;
    double sigma = 0;
    QHash<QString, RecordedPair> recordedPairs; // keyed lower-case earlier + lower-case later character
    double backspaceMs = 0;
    double keepGoingChance = 0;

    explicit Rhythm(const TypingSimulatorConfig& config);

    // The effort of typing `next` right after `previous` on a US keyboard: repeats, same finger, same hand,
    // alternating hands, a space, digits and punctuation.
    static double pairFactor(const TypingCharacter& previous, const TypingCharacter& next);
    static double pairFactor(const QString& previous, const QString& next);

    // The English practice passages joined with single spaces, as consecutive character pairs.
    static const QList<std::pair<TypingCharacter, TypingCharacter>>& referencePairs();
    // The mean pair factor over the reference pairs, shifted letters weighing 1.2.
    static double averagePairFactor();
};
