/*
 * Shortens text to a budget of UTF-16 units, cutting between grapheme clusters, with the ellipsis
 * variant built on the plain prefix.
 */
#include "VododoziZer/TextLimits.h"

#include <QTextBoundaryFinder>

namespace VododoziZer {

QString prefixUTF16(const QString& text, qsizetype utf16) {
    if (text.size() <= utf16) return text;
    if (utf16 <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // With a budget of 3 and two emoji of 2 units each, `end` stops at 2.
    for (qsizetype next = finder.toNextBoundary(); next != -1 && next <= utf16; next = finder.toNextBoundary()) end = next;
    return text.left(end);
}

QString truncatedUTF16(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    return prefixUTF16(text, limit - 1) + QChar(0x2026);
}

} // namespace VododoziZer
