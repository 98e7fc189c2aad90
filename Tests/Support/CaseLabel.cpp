/*
 * Builds a test name from the case index, which keeps names distinct, and the alphanumeric runs of
 * the printed value, joined by underscores.
 */
#include "Support/CaseLabel.h"

#include <cctype>

std::string CaseLabel::label(size_t index, const std::string& printed) {
    constexpr size_t wordsLength = 28;
    std::string out = std::to_string(index);
    if (printed.find("-byte object <") != std::string::npos) return out; // a value without a printer: bytes say nothing
    std::string word;
    // A word starting below 28 characters is added whole up to 28 of its own, so the label can end
    // beyond that length.
    const auto flush = [&] {
        if (!word.empty() && out.size() < wordsLength) out += '_' + word.substr(0, wordsLength);
        word.clear();
    };
    for (unsigned char c : printed) {
        if (std::isalnum(c)) word += char(c);
        else flush();
    }
    flush();
    return out;
}
