#include "WritingTools/TypingCharacters.h"

#include <QTextBoundaryFinder>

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
    return c;
}

QList<TypingCharacter> TypingCharacter::split(const QString& text) {
    QList<TypingCharacter> characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && start < text.size(); end = finder.toNextBoundary()) {
        if (end <= start) continue;
        characters.append(of(text.mid(start, end - start)));
        start = end;
    }
    return characters;
}
