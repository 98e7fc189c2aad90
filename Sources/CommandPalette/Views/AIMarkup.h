#pragma once

#include <QList>
#include <QString>

// Prepares an AI answer for the Markdown pass: TeX math spans ($…$, $$…$$, \(…\), \[…\]) are lifted out and
// replaced by private-use placeholders (U+E000, index, U+E001), so the Markdown parser neither escapes nor
// mangles them; the page puts them back rendered. Code spans and fenced code keep their dollars. An opening
// delimiter without its closing one stays text, and so does "$" that looks like money ("$5 and $10").
namespace AIMarkup {

struct MathSpan {
    QString tex;    // between the delimiters
    bool display = false;
    QString source; // with the delimiters, shown when rendering fails
    bool operator==(const MathSpan&) const = default;
};

struct Prepared {
    QString markdown;
    QList<MathSpan> spans;
};

Prepared prepare(const QString& text);

inline constexpr QChar placeholderOpen = QChar(0xE000);
inline constexpr QChar placeholderClose = QChar(0xE001);

} // namespace AIMarkup
