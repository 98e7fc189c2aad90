#include "WritingTools/TypingCharacters.h"

#include <QTextBoundaryFinder>

#include <array>

namespace {

// The 42 keys of the eight typing fingers.
const std::array<qint8, 128>& fingerTable() {
    static const std::array<qint8, 128> table = [] {
        std::array<qint8, 128> t{};
        const std::pair<int, const char*> rows[] = {
            {1, "qaz1"}, {2, "wsx2"}, {3, "edc3"}, {4, "rfvtgb45"}, {5, "yhnujm67"}, {6, "ik,8"}, {7, "ol.9"}, {8, "p;/0'-"},
        };
        for (const auto& [finger, keys] : rows)
            for (const char* k = keys; *k; ++k) t[size_t(*k)] = qint8(finger);
        return t;
    }();
    return table;
}

} // namespace

TypingCharacter TypingCharacter::of(const QString& cluster) {
    TypingCharacter c;
    c.text = cluster;
    c.lower = cluster.toLower();
    if (cluster.isEmpty()) return c;
    const QChar unit = cluster.at(0);
    c.first = unit.isHighSurrogate() && cluster.size() > 1 ? QChar::surrogateToUcs4(unit, cluster.at(1)) : unit.unicode();
    c.isLetter = QChar::isLetter(c.first);
    c.isUppercase = QChar::isUpper(c.first);
    c.isWhitespace = QChar::isSpace(c.first);
    if (c.lower.size() == 1 && c.lower.at(0).unicode() < 128) c.finger = fingerTable()[c.lower.at(0).unicode()];
    return c;
}

QList<TypingCharacter> TypingCharacter::split(const QString& text) {
    QList<TypingCharacter> characters;
    characters.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && start < text.size(); end = finder.toNextBoundary()) {
        if (end <= start) continue;
        characters.append(of(text.mid(start, end - start)));
        start = end;
    }
    return characters;
}
