#include "WritingTools/TypingPlanGenerator.h"

#include "WritingTools/Rhythm.h"
#include "WritingTools/SplitMix64.h"
#include "WritingTools/TypingCharacters.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>

namespace TypingPlanGenerator {

namespace {

constexpr double dayMs = 86'400'000;

// The keys around each letter on a US QWERTY keyboard, for substitution typos.
const QHash<QString, QString>& keyboardNeighbors() {
    static const QHash<QString, QString> table{
        {"a", "qwsz"}, {"b", "vghn"},   {"c", "xdfv"},   {"d", "serfcx"}, {"e", "wsdr"},   {"f", "drtgvc"}, {"g", "ftyhbv"},
        {"h", "gyujnb"}, {"i", "ujko"}, {"j", "huikmn"}, {"k", "jiolm"},  {"l", "kop"},    {"m", "njk"},    {"n", "bhjm"},
        {"o", "iklp"},   {"p", "ol"},   {"q", "wa"},     {"r", "edft"},   {"s", "awedxz"}, {"t", "rfgy"},   {"u", "yhji"},
        {"v", "cfgb"},   {"w", "qase"}, {"x", "zsdc"},   {"y", "tghu"},   {"z", "asx"},
    };
    return table;
}

bool isLineBreak(char32_t u) { return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029; }

// What the target field holds at a point of the plan. Only its end is ever read, and a typo erases at most five
// characters, so the last few are kept and the rest only counted.
class TypedText {
public:
    bool isEmpty() const { return m_size == 0; }
    qsizetype size() const { return m_size; }
    const TypingCharacter& last() const { return at(m_size - 1); }
    const TypingCharacter* beforeLast() const { return m_size >= 2 ? &at(m_size - 2) : nullptr; }
    void append(const TypingCharacter& c) { m_tail[size_t(m_size++ % tailSize)] = c; }
    void removeLast() { --m_size; }

private:
    static constexpr qsizetype tailSize = 16;
    const TypingCharacter& at(qsizetype i) const { return m_tail[size_t(i % tailSize)]; }
    std::array<TypingCharacter, tailSize> m_tail;
    qsizetype m_size = 0;
};

// The working state of one generation.
class Builder {
public:
    Builder(const TypingSimulatorConfig& config, quint64 seed) : m_config(config), m_rhythm(config), m_rng(seed) {}

    TypingPlan run(const QList<TypingCharacter>& characters) {
        TypingPlan plan;
        if (characters.isEmpty()) return plan;
        // A gap and a key per character, and a little for the typos.
        m_operations.reserve(characters.size() * 2 + characters.size() / 8 + 16);
        const double p = std::isnan(m_config.typoRate) || m_config.typoRate >= 0.2 ? 0.2 : m_config.typoRate;
        qsizetype i = 0;
        while (i < characters.size()) {
            const TypingCharacter& c = characters[i];
            if (c.isLetter && p > 0 && m_rng.uniform() < p) {
                if (const auto n = typeTypo(characters, i)) {
                    ++m_typoCount;
                    for (qsizetype k = i; k < i + *n; ++k) key(characters[k]);
                    i += *n;
                    continue;
                }
            }
            key(c);
            ++i;
        }
        plan.operations = std::move(m_operations);
        plan.estimatedDurationMs = m_durationMs;
        plan.characterCount = m_typed.size();
        plan.typoCount = m_typoCount;
        return plan;
    }

private:
    void pause(qint64 ms) {
        m_operations.append(TypingOperation::pause(ms));
        m_durationMs += ms;
    }

    // One character typed, after its gap; the first character of a plan has none.
    void key(const TypingCharacter& ch) {
        if (!m_typed.isEmpty()) {
            const TypingCharacter& previous = m_typed.last();
            qint64 gap = 0;
            if (previous.isWhitespace && !ch.isWhitespace) { // a word begins
                m_wordTempo = std::exp(0.12 * m_rng.normal());
                const std::optional<qint64> boundary = boundaryGap();
                gap = boundary ? *boundary : burstGap(previous, ch);
            } else {
                gap = burstGap(previous, ch);
            }
            if (gap >= 1) pause(gap);
        }
        m_operations.append(TypingOperation::insert(ch.text));
        m_typed.append(ch);
    }

    qint64 burstGap(const TypingCharacter& previous, const TypingCharacter& ch) {
        double f = 0, s = m_rhythm.sigma;
        const auto recorded = m_rhythm.recordedPairs.isEmpty() ? m_rhythm.recordedPairs.constEnd()
                                                               : m_rhythm.recordedPairs.constFind(previous.lower + ch.lower);
        if (recorded != m_rhythm.recordedPairs.constEnd()) {
            f = recorded->ratio;
            s = recorded->sigma;
        } else {
            f = Rhythm::pairFactor(previous, ch);
        }
        const double shift = ch.isUppercase ? 1.2 : 1.0;
        return pauseMs(m_rhythm.baseMs * (shift * f) * m_wordTempo * std::exp(s * m_rng.normal()));
    }

    // The pause at the start of a word, from the whitespace just typed and the character before it; none means the
    // ordinary gap. Only the character right before the last whitespace counts.
    std::optional<qint64> boundaryGap() {
        if (m_typed.isEmpty()) return std::nullopt;
        const TypingCharacter& last = m_typed.last();
        const QString before = m_typed.beforeLast() ? m_typed.beforeLast()->text : QString();
        double value = 0;
        if (isLineBreak(last.first)) {
            value = double(m_config.paragraphPauseMs);
        } else if (before == u"." || before == u"!" || before == u"?") {
            value = double(m_config.sentencePauseMs);
        } else if (before == u"," || before == u";" || before == u":") {
            value = double(m_config.clausePauseMs);
        } else {
            if (!(m_config.thinkingPauseChance > 0) || m_rng.uniform() >= m_config.thinkingPauseChance) return std::nullopt;
            value = double(m_config.thinkingPauseMs);
        }
        if (!(value > 0)) return std::nullopt;
        return pauseMs(value * std::exp(0.45 * m_rng.normal()));
    }

    // One typo at i, typed on for a few letters, noticed and erased; how many characters of the text the caller
    // types next (the letters typed on are typed again by the main loop). None: nothing was typed.
    std::optional<qsizetype> typeTypo(const QList<TypingCharacter>& characters, qsizetype i) {
        const TypingCharacter& cur = characters[i];
        const TypingCharacter* next = i + 1 < characters.size() ? &characters[i + 1] : nullptr;
        const bool nextIsLetter = next && next->isLetter;
        QList<TypingCharacter> wrong;
        qsizetype consumed = 1;
        const double m = m_rng.uniform();
        if (m < 0.5) { // substitution
            const auto w = neighbor(cur);
            if (!w) return std::nullopt;
            wrong = {*w};
        } else if (m < 0.7 && nextIsLetter) { // omission
            wrong = {*next};
            consumed = 2;
        } else if (m < 0.85 && nextIsLetter && next->text != cur.text) { // transposition
            wrong = {*next, cur};
            consumed = 2;
        } else { // insertion
            const double v = m_rng.uniform();
            TypingCharacter extra = cur;
            if (v >= 0.5)
                if (const auto w = neighbor(cur)) extra = *w;
            wrong = {cur, extra};
        }
        for (const TypingCharacter& w : std::as_const(wrong)) key(w);

        qsizetype typedOn = 0;
        for (qsizetype j = i + consumed; j < characters.size() && j < i + consumed + 3 && characters[j].isLetter; ++j) {
            if (m_rhythm.keepGoingChance <= 0) break;
            if (m_rng.uniform() >= m_rhythm.keepGoingChance) break;
            key(characters[j]);
            ++typedOn;
        }

        pause(pauseMs(double(m_config.correctionDelayMs) * std::exp(0.35 * m_rng.normal())));
        for (qsizetype b = 0; b < wrong.size() + typedOn; ++b) {
            if (b > 0) pause(pauseMs(m_rhythm.backspaceMs * std::exp(0.25 * m_rng.normal())));
            m_operations.append(TypingOperation::backspace());
            m_typed.removeLast();
        }
        return consumed;
    }

    // A key next to the letter (upper-case for an upper-case letter); none outside a to z, without a draw.
    std::optional<TypingCharacter> neighbor(const TypingCharacter& ch) {
        const auto row = keyboardNeighbors().constFind(ch.lower);
        if (row == keyboardNeighbors().constEnd()) return std::nullopt;
        const QString n = row->mid(m_rng.index(row->size()), 1);
        return TypingCharacter::of(ch.isUppercase ? n.toUpper() : n);
    }

    const TypingSimulatorConfig& m_config;
    Rhythm m_rhythm;
    SplitMix64 m_rng;
    QList<TypingOperation> m_operations;
    qint64 m_durationMs = 0;
    qint64 m_typoCount = 0;
    TypedText m_typed;
    double m_wordTempo = 1.0;
};

} // namespace

qint64 pauseMs(double milliseconds) {
    if (std::isnan(milliseconds)) return 60;
    return std::llround(std::clamp(milliseconds, 60.0, dayMs));
}

TypingPlan generate(const QString& text, const TypingSimulatorConfig& config, std::optional<quint64> seed) {
    const quint64 s = seed ? *seed : QRandomGenerator::system()->generate64();
    return Builder(config, s).run(TypingCharacter::split(text));
}

} // namespace TypingPlanGenerator
