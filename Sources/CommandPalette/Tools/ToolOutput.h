#pragma once

#include <QString>

// Reading what the command-line tools print (the Obsidian client, the shortcuts tool).
namespace ToolOutput {

// The text without leading and trailing spaces and tabs; other white space stays.
inline QString trimBlanks(const QString& text) {
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

} // namespace ToolOutput
