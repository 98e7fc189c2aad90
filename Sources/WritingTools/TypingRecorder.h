#pragma once

#include "HaldenCore/Sections/TypingProfile.h"

#include <QString>
#include <QStringList>

#include <optional>

// One key press as the recorder sees it: a typed character (Return as "\n"), Backspace, or anything else.
struct RecordedKey {
    enum class Kind { character, backspace, other };
    Kind kind = Kind::other;
    QString character; // one grapheme cluster, for `character`

    static RecordedKey of(const QString& character) { return {Kind::character, character}; }
    static RecordedKey backspace() { return {Kind::backspace, {}}; }
    static RecordedKey other() { return {Kind::other, {}}; }
    bool operator==(const RecordedKey&) const = default;
};

// Measures how the user types, one key at a time: letter pairs, pauses at clause, sentence and paragraph ends,
// hesitations between words, typo reactions and backspace pace. Only timings and counts are kept, never the text.
class TypingRecorder {
public:
    // `seconds` on a steadily increasing clock, keys in the order they were pressed.
    void record(const RecordedKey& key, double seconds);
    const TypingProfile& profile() const { return m_profile; }

private:
    void classify(double gapMs, const QString& previous, const QString* beforePrevious, const QString& next);

    TypingProfile m_profile;
    std::optional<double> m_lastTime;
    std::optional<RecordedKey::Kind> m_lastKind;
    QStringList m_recent; // the characters as they stand in the text being typed
};
