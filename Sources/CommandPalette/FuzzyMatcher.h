#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

// Scores a candidate text (title, alias, keyword, file name) against what the user typed: a whole number,
// higher is better, or none when the candidate does not match. Pure and stateless; callable from any thread.
namespace FuzzyMatcher {

// A query made ready once and scored against many candidates.
struct PreparedQuery {
    // Lower-cased, NFC, whitespace runs collapsed to one space, trimmed; one entry per grapheme cluster.
    QStringList chars;
    // The same text as bytes when every character is ASCII; empty `isAscii` otherwise.
    std::string asciiBytes;
    bool isAscii = false;

    explicit PreparedQuery(const QString& text = {});
    bool isEmpty() const { return chars.isEmpty(); }
    QString text() const { return chars.join(QString()); }
};

// Lower-cased, split at whitespace with empty pieces dropped, joined with one space.
QString normalised(const QString& text);

// Cheap pre-check: false means the candidate cannot match and need not be scored.
bool canMatch(const PreparedQuery& query, const QString& candidate);

std::optional<int> score(const QString& query, const QString& candidate);
std::optional<int> score(const PreparedQuery& query, const QString& candidate);
// For callers that lower-case a candidate once and score it against several query tokens.
std::optional<int> score(const PreparedQuery& query, const QString& candidate, bool alreadyLowercased);

// For UTF-8 candidates that are already lower-cased (the file index's names): no conversion for ASCII text.
bool canMatchLowercasedUtf8(const PreparedQuery& query, std::string_view candidate);
std::optional<int> scoreLowercasedUtf8(const PreparedQuery& query, std::string_view candidate);
// The same for a candidate the caller knows to be ASCII, with an ASCII query.
std::optional<int> scoreLowercasedAscii(const PreparedQuery& query, std::string_view candidate);
// The same, also telling whether the candidate holds the query's bytes in order (`canMatchLowercasedUtf8`).
std::optional<int> scoreLowercasedAscii(const PreparedQuery& query, std::string_view candidate, bool& inOrder);

// The general path over grapheme clusters, which every fast path above agrees with.
std::optional<int> scoreGraphemes(const PreparedQuery& query, const QString& lowercasedCandidate);

// The highest score a candidate can reach when the query's first character starts no word in it (it occurs neither
// first nor after a character other than an ASCII letter or digit): such a match is never a whole word or word prefix. Lets a caller that only wants
// the best few rows skip scoring those candidates once its worst kept row scores higher.
int scoreBoundWithoutWordStart(const PreparedQuery& query);

} // namespace FuzzyMatcher
