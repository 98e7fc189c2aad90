/*
 * Sorts the time between one key press and the next into the buckets of a typing profile. Each key
 * is judged by the kind and time of the key before it and by m_recent, which follows the text so
 * that a pause can be told by the characters around it. Time and kind are stored last, once the
 * key has been judged against the old ones.
 */
#include "WritingTools/TypingRecorder.h"

#include "WritingTools/TypingCharacters.h"

namespace {

constexpr double longestGapMs = 5000;
constexpr double hesitationMs = 2000;

bool isWhitespace(const QString& c) { return TypingCharacter::of(c).isWhitespace; }

} // namespace

void TypingRecorder::record(const RecordedKey& key, double seconds) {
    // The first key has no gap. After five seconds or more, say 6000 ms, a key is still counted
    // but not timed.
    const double gapMs = m_lastTime ? (seconds - *m_lastTime) * 1000 : 0;
    const bool usable = m_lastTime && gapMs < longestGapMs;
    switch (key.kind) {
    case RecordedKey::Kind::backspace:
        ++m_profile.backspaces;
        if (m_lastKind == RecordedKey::Kind::backspace) {
            if (usable) m_profile.backspaceInterval.add(gapMs);
        } else if (m_lastKind == RecordedKey::Kind::character) {
            ++m_profile.corrections; // the first backspace after typing
            if (usable) m_profile.correctionReaction.add(gapMs);
        }
        if (!m_recent.isEmpty()) m_recent.removeLast();
        break;
    case RecordedKey::Kind::other:
        // Such a key may have moved the cursor or changed the text unseen, so the next character
        // has nothing to be paired with.
        m_recent.clear();
        break;
    case RecordedKey::Kind::character:
        ++m_profile.characters;
        if (m_lastKind == RecordedKey::Kind::character && !m_recent.isEmpty() && usable)
            classify(gapMs, m_recent.last(), m_recent.size() >= 2 ? &m_recent[m_recent.size() - 2] : nullptr,
                     key.character);
        m_recent.append(key.character);
        break;
    }
    m_lastTime = seconds;
    m_lastKind = key.kind;
}

void TypingRecorder::classify(double gapMs, const QString& previous, const QString* beforePrevious, const QString& next) {
    if (previous == u"\n") {
        if (!isWhitespace(next)) m_profile.paragraphPause.add(gapMs);
        return;
    }
    if (previous == u" " && !isWhitespace(next)) { // a word starts
        ++m_profile.wordBoundaries;
        const QString before = beforePrevious ? *beforePrevious : QString();
        if (before == u"." || before == u"!" || before == u"?") return m_profile.sentencePause.add(gapMs);
        if (before == u"," || before == u";" || before == u":") return m_profile.clausePause.add(gapMs);
        // A shorter gap falls through: 300 ms from a space to "t" is also timed as the pair " t".
        if (gapMs >= hesitationMs) return m_profile.hesitations.add(gapMs);
    }
    // A letter pair; pairs whose second key needed Shift are not measured.
    if (gapMs >= hesitationMs || TypingCharacter::of(next).isUppercase) return;
    m_profile.digraphs[previous.toLower() + next].add(gapMs);
    m_profile.allDigraphs.add(gapMs);
}
