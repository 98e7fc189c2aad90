#pragma once

#include <QtGlobal>

#include <optional>
#include <string_view>

// The head of a plain request read where it arrived, without decoding or copying: "GET", a target without
// query or escapes, printable ASCII lines ended by CRLF, no Origin, no body. A worker answers such a request for
// the kept list itself. Anything else is left to the full parser (HTTPRequest::parse), which answers what this
// takes the same way: the parts given here are what it would read from the same bytes.
struct TaskAPIQuickHead {
    static constexpr qsizetype maximumSize = 8192;

    std::string_view target;
    std::optional<std::string_view> host;          // values without the spaces and tabs around them; the last
    std::optional<std::string_view> authorization; // of repeated headers, as the full parser keeps

    // None unless `bytes` are exactly one such head, ended by the blank line.
    static std::optional<TaskAPIQuickHead> parse(const char* bytes, qsizetype size);
};

// Whether a Host value is one of this machine's loopback names, without a port or with `portSuffix` (":" and the
// port's decimal digits): the names accepted whatever the local-network setting. False leaves the decision to the
// full check.
bool isQuickLoopbackHost(std::string_view host, std::string_view portSuffix);
// Whether an Authorization value is "Bearer " (any case) and then exactly `token`; the time taken depends only on
// the lengths.
bool isQuickBearer(std::string_view authorization, std::string_view token);
