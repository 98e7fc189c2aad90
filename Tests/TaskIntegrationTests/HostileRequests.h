/*
 * Builds requests as raw bytes for tests to send or feed straight to the framer and parser. Both
 * request lists weave in the caller's token, so that many inputs get past the bearer check and
 * reach the code behind it. The mutator takes one valid request and damages it in a few random
 * steps. Its whole state is the generator, so the same seed and the same sequence of calls give
 * the same bytes again.
 */
#pragma once

// Hostile inputs for the task API: a fixed table of malformed, oversized and odd requests, and a seeded mutator
// over valid ones. Used by the fuzz tests, the memory tests and the hostile-client benchmark.
#include <QByteArray>
#include <QList>

#include <random>

namespace HostileRequests {

inline QList<QByteArray> validRequests(const QByteArray& token) {
    const QByteArray auth = "Authorization: Bearer " + token + "\r\n";
    const QByteArray id = "8D2F3A52-1C4B-4E7A-9F00-1234567890AB";
    // Measures the body itself, so the length stays right when a body is edited: the PATCH body
    // below gives Content-Length: 52.
    auto withBody = [&](const QByteArray& head, const QByteArray& body) {
        return head + auth + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    };
    return {
        "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "GET /v1/tasks HTTP/1.1\r\n" + auth + "\r\n",
        "GET /v1/tasks?status=all&includeDeleted=true&changedAfter=3&updatedSince=2025-01-01T00:00:00Z HTTP/1.1\r\n" + auth + "\r\n",
        withBody("POST /v1/tasks HTTP/1.1\r\n", R"({"title":"fuzz","notes":"n","priority":"high","dueAt":"2025-03-12T09:00:00Z"})"),
        withBody("PATCH /v1/tasks/" + id + " HTTP/1.1\r\n", R"({"title":"x","expectedRevision":1,"clearNotes":true})"),
        "POST /v1/tasks/" + id + "/complete HTTP/1.1\r\n" + auth + "\r\n",
        "DELETE /v1/tasks/" + id + " HTTP/1.1\r\n" + auth + "\r\n",
    };
}

// Requests that a parser or framer could get wrong.
inline QList<QByteArray> fixedTable(const QByteArray& token) {
    const QByteArray auth = "Authorization: Bearer " + token + "\r\n";
    // Some entries hang on exact numbers. The one with the NUL byte passes its size, 32, because a
    // QByteArray made from a plain literal would end at the NUL. 18446744073709551616 is 2^64, one
    // more than an unsigned 64-bit revision can hold. In the last entry the body alone is 1 MiB,
    // so the head takes the request beyond that.
    return {
        "",
        "\r\n\r\n",
        "GET\r\n\r\n",
        "GET /v1/tasks\n\n",                                           // bare line feeds
        "GET /v1/tasks HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "POST /v1/tasks HTTP/1.1\r\nContent-Length: 9223372036854775807\r\n\r\n{}",
        "POST /v1/tasks HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n{}",
        "POST /v1/tasks HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 5000\r\n" + auth + "\r\n{}",
        "GET /v1/tasks HTTP/1.1\r\n" + auth + "Content-Length: 3\r\n\r\n\xff\xfe\xfd",     // not UTF-8
        "GET /\xc3 HTTP/1.1\r\n\r\n",                                   // a cut character
        QByteArray("GET /v1/tasks HTTP/1.1\r\nX: a\0b\r\n", 32) + auth + "\r\n",  // a NUL byte
        "GET %zz HTTP/1.1\r\n" + auth + "\r\n",
        "GET /v1/tasks?%zz=%zz&&&=&a=1&a=2 HTTP/1.1\r\n" + auth + "\r\n",
        "GET http://attacker.example/v1/tasks HTTP/1.1\r\n" + auth + "\r\n",
        "GET //v1//tasks/// HTTP/1.1\r\n" + auth + "\r\n",
        "GET /v1/tasks/../../etc/passwd HTTP/1.1\r\n" + auth + "\r\n",
        "GET /v1/tasks/00000000-0000-0000-0000-000000000000/complete/extra HTTP/1.1\r\n" + auth + "\r\n",
        "PATCH /v1/tasks/8D2F3A52-1C4B-4E7A-9F00-1234567890AB HTTP/1.1\r\n" + auth + "Content-Length: 4\r\n\r\nnull",
        "POST /v1/tasks HTTP/1.1\r\n" + auth + "Content-Length: 40000\r\n\r\n" + QByteArray(20000, '[') + QByteArray(20000, ']'),
        "POST /v1/tasks HTTP/1.1\r\n" + auth + "Content-Length: 33\r\n\r\n{\"title\":\"x\",\"dueAt\":\"9999-99-99\"}",
        "POST /v1/tasks HTTP/1.1\r\n" + auth + "Content-Length: 46\r\n\r\n{\"title\":\"x\",\"estimatedMinutes\":1e400,\"a\":1}",
        "GET /v1/tasks HTTP/1.1\r\n" + QByteArray(70000, 'h') + ": v\r\n" + auth + "\r\n",
        "GET /v1/tasks?" + QByteArray(100000, 'q') + " HTTP/1.1\r\n" + auth + "\r\n",
        "GET /v1/tasks/events HTTP/1.1\r\nLast-Event-ID: -1\r\n" + auth + "\r\n",
        "GET /v1/tasks/events HTTP/1.1\r\nLast-Event-ID: 18446744073709551616\r\n" + auth + "\r\n",
        "GET /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "POST /v1/tasks HTTP/1.1\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n7\r\n{\"a\":1}\r\n0\r\n\r\n",
        "GET /health HTTP/1.1\r\n\r\nGET /v1/tasks HTTP/1.1\r\n" + auth + "\r\n", // pipelined
        "get /v1/tasks http/1.1\r\nauthorization: BEARER " + token + "\r\n\r\n",
        "GET /v1/tasks HTTP/1.1\r\nAuthorization: Bearer  " + token + "\r\n\r\n",
        "GET /v1/tasks HTTP/1.1\r\nOrigin: http://attacker.example\r\n" + auth + "\r\n",
        "GET /v1/tasks HTTP/1.1\r\nHost: attacker.example\r\n" + auth + "\r\n",
        "POST /v1/tasks HTTP/1.1\r\n" + auth + "Content-Length: 1048576\r\n\r\n" + QByteArray(1048576, 'x'),
    };
}

// One mutation of a valid request: bytes flipped, inserted, deleted, repeated, cut or spliced.
class Mutator {
public:
    explicit Mutator(quint32 seed) : m_random(seed) {}

    QByteArray mutate(QByteArray bytes) {
        // One to four steps, each working on the result of the one before, so damage adds up and a
        // later step may meet an empty array.
        const int steps = 1 + pick(4);
        for (int s = 0; s < steps; ++s) {
            // An index of an existing byte, or 0 when there is none; inserting at 0 is valid even
            // then.
            const qsizetype at = bytes.isEmpty() ? 0 : pick(int(bytes.size()));
            switch (pick(7)) {
            case 0: if (!bytes.isEmpty()) bytes[at] = char(pick(256)); break;
            case 1: bytes.insert(at, char(pick(256))); break;
            // The count may reach past the end; remove() then takes just what is there.
            case 2: bytes.remove(at, 1 + pick(16)); break;
            // Copies up to 64 bytes and repeats them up to 8 times, so this step adds at most 512
            // bytes.
            case 3: bytes.insert(at, bytes.mid(at, 1 + pick(64)).repeated(1 + pick(8))); break;
            case 4: bytes.truncate(at); break;
            case 5: bytes.insert(at, interesting[pick(int(std::size(interesting)))]); break;
            // Appends the request's own tail. The + 1 lets the start equal the size, which appends
            // nothing; with 100 bytes and a start of 40, the last 60 are added and 160 result.
            case 6: bytes += bytes.mid(pick(int(bytes.size()) + 1)); break;
            }
        }
        return bytes;
    }
    // Gives 0 to bound - 1, and 0 for an empty range instead of dividing by zero. A plain
    // remainder is used because std::mt19937 yields the same numbers on every standard library,
    // while the standard distributions need not. Each call advances the generator, so one more
    // call anywhere changes all later mutations of that seed.
    int pick(int bound) { return bound <= 0 ? 0 : int(m_random() % quint32(bound)); }

private:
    static constexpr const char* interesting[] = {"\r\n", "\r\n\r\n", "\n", ":", " ", "%", "%00", "\xc3", "\xff", "\"",
                                                  "\\u0000", "Content-Length: 99999\r\n", "Content-Length: -1\r\n",
                                                  "18446744073709551615", "-0", "[", "{", "}", "null", "1e999"};
    std::mt19937 m_random;
};

} // namespace HostileRequests
