// Random texts for the palette calculator and the kanata layout reader, from a seed so that a failing run can be
// repeated: `ParserFuzz [runs] [seed]`. A run that crashes ends the program; the last line names the run.
#include "CommandPalette/Tools/CalculatorEngine.h"
#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

const QStringList calculatorPieces = {
    "0", "1", "2", "9", "12.5", ",", ".", "+", "-", "*", "/", "%", "^", "(", ")", " ", "{", "}", "[", "]", "ans",
    "$", "\\(", "\\)", "\\frac", "\\sqrt", "\\left", "\\right", "\\cdot", "\\times", "\\div", "\\sin", "\\ln",
    "\\pi", "\\e", "1e308", "\u00a0", "\t", "x",
};

const QStringList kanataPieces = {
    "(", ")", "(", ")", " ", "\n", "defsrc", "deflayer", "defalias", "defcfg", "tap-hold", "tap-dance", "multi",
    "layer-switch", "layer-toggle", "a", "b", "lctl", "lmet", "_", "XX", "@a", "@b", "200", "-1", ";;", "\"",
    "\\\"", "#|", "|#", "\u00e9", "\u2728", "\t",
};

class Generator {
public:
    explicit Generator(quint64 seed) : m_random(seed) {}

    int below(int n) { return int(m_random() % quint64(n)); }

    // Pieces in a random order; now and then one piece repeated thousands of times (the pasted-text shape).
    QString text(const QStringList& pieces, int maxPieces) {
        QString out;
        const int count = below(maxPieces) + 1;
        for (int i = 0; i < count; ++i) {
            const QString& piece = pieces[below(int(pieces.size()))];
            out += below(200) == 0 ? piece.repeated(below(40000) + 1) : piece;
        }
        return out;
    }

private:
    std::mt19937_64 m_random;
};

struct Tally {
    qint64 values = 0;
    qint64 layouts = 0;
};

void calculate(Generator& generator, Tally& tally) {
    const QString text = generator.text(calculatorPieces, 64);
    const auto mode = DecimalSeparatorMode(generator.below(3));
    const std::optional<double> answer = generator.below(2) ? std::optional<double>(42) : std::nullopt;
    if (const auto value = CalculatorEngine::evaluateValue(text, mode, answer)) {
        ++tally.values;
        CalculatorEngine::formatResult(*value);
    }
    CalculatorEngine::evaluateLatex(text, answer);
}

// The reader, then what the keyboard pane asks of a layout: rows, readable actions and one replaced entry.
void readLayout(Generator& generator, Tally& tally) {
    const QString text = QStringLiteral("(defsrc a b c)") + generator.text(kanataPieces, 96);
    const auto layout = KanataLayout::parse(text);
    if (!layout) return;
    ++tally.layouts;
    for (const QString& layer : layout->layerNames()) {
        for (const KanataLayout::Row& row : layout->rows(layer))
            for (const KanataLayout::Key& key : row.keys) {
                layout->readableAction(key.action);
                layout->shortActionLabel(key.action);
            }
        layout->replacingAction(layer, generator.below(4), generator.text(kanataPieces, 6));
    }
}

} // namespace

int main(int argc, char** argv) {
    const qint64 runs = argc > 1 ? std::atoll(argv[1]) : 20000;
    const quint64 seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261218;
    Generator generator(seed);
    Tally tally;
    QElapsedTimer clock;
    clock.start();
    for (qint64 run = 0; run < runs; ++run) {
        calculate(generator, tally);
        readLayout(generator, tally);
    }
    std::printf("seed %llu: %lld runs of each parser in %.1f s, no crash (%lld calculations had a value, %lld layouts read)\n",
                static_cast<unsigned long long>(seed), static_cast<long long>(runs), clock.elapsed() / 1000.0,
                static_cast<long long>(tally.values), static_cast<long long>(tally.layouts));
    return 0;
}
