/*
 * Recognises a simple GET head right in the received bytes, and checks Host and Authorization
 * values, without allocating a string. parse() narrows step by step: size, place of the blank
 * line, permitted bytes, request line, then the headers in order. The first thing it does not take
 * ends it without a result, so a caller gets a complete head or none. The views in the result
 * point into the caller's buffer and are valid only as long as those bytes stay.
 */
#include "TaskIntegration/TaskAPIQuickHead.h"


namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only `text` is folded, so `lowerCase` must already be in lower case: a pattern "Host" would
// match nothing.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (lower(text[i]) != lowerCase[i]) return false;
    return true;
}

bool startsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    return text.size() >= lowerCase.size() && equalsIgnoringCase(text.substr(0, lowerCase.size()), lowerCase);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Letters, digits and the path characters that need no escape and mean nothing else.
bool isPlainTargetCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '-' || c == '_' || c == '~';
}

// Printable ASCII and tabs, every line ended by CRLF and no CR or LF elsewhere.
bool isPlainHead(std::string_view head) {
    for (size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (c == '\r') {
            if (i + 1 >= head.size() || head[i + 1] != '\n') return false;
            ++i;
            continue;
        }
        // Where char is signed, bytes from 0x80 up are negative and fail the first comparison;
        // where it is unsigned, the second one catches them. A lone LF fails here too.
        if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
    }
    return true;
}

} // namespace

std::optional<TaskAPIQuickHead> TaskAPIQuickHead::parse(const char* bytes, qsizetype size) {
    // The lower bound also keeps `all.size() - 4` from wrapping around below.
    if (size < 4 || size > maximumSize) return std::nullopt;
    const std::string_view all(bytes, size_t(size));
    // Exactly one head: its blank line is the first and the last bytes (a body, or more, is the parser's).
    if (all.find("\r\n\r\n") != all.size() - 4) return std::nullopt;
    const std::string_view head = all.substr(0, all.size() - 4);
    if (!isPlainHead(head)) return std::nullopt;

    size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    if (line.substr(0, 4) != "GET ") return std::nullopt;
    TaskAPIQuickHead parsed;
    const std::string_view rest = line.substr(4);
    const size_t targetEnd = rest.find(' ');
    parsed.target = rest.substr(0, targetEnd);
    if (parsed.target.empty() || parsed.target.front() != '/') return std::nullopt;
    for (char c : parsed.target)
        if (!isPlainTargetCharacter(c)) return std::nullopt;

    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        // The last header has no CRLF within `head`, since that was cut off with the blank line:
        // npos then means "to the end".
        line = head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        // The framer takes a body's length from such a line, even one the parser would not read as that header.
        if (startsIgnoringCase(line, "content-length:")) return std::nullopt;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        if (equalsIgnoringCase(name, "origin")) return std::nullopt;
        if (equalsIgnoringCase(name, "host")) parsed.host = trimmed(line.substr(colon + 1));
        else if (equalsIgnoringCase(name, "authorization")) parsed.authorization = trimmed(line.substr(colon + 1));
    }
    return parsed;
}

bool isQuickLoopbackHost(std::string_view host, std::string_view portSuffix) {
    for (std::string_view name : {std::string_view("127.0.0.1"), std::string_view("localhost"), std::string_view("[::1]")}) {
        if (!startsIgnoringCase(host, name)) continue;
        const std::string_view rest = host.substr(name.size());
        // No name here begins another, so the first match decides. With the suffix ":8080",
        // "localhost:8080" passes, while "localhost.lan" leaves ".lan" and fails.
        return rest.empty() || rest == portSuffix;
    }
    return false;
}

bool isQuickBearer(std::string_view authorization, std::string_view token) {
    if (!startsIgnoringCase(authorization, "bearer ")) return false;
    const std::string_view given = authorization.substr(7);
    if (given.size() != token.size()) return false;
    unsigned char difference = 0;
    // No early exit at a mismatch: any differing bit stays set in `difference`, as 'a' ^ 'b'
    // leaves 3.
    for (size_t i = 0; i < given.size(); ++i) difference |= uchar(given[i]) ^ uchar(token[i]);
    return difference == 0;
}
