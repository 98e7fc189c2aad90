/*
 * Serves JSON-RPC 2.0 over a pair of streams, one message per line. run() takes a line from
 * readLine() and passes it to handle(), which returns nothing or a reply made by success(),
 * protocolError() or callTool(). Messages are handled strictly in turn, so a slow tool call holds
 * up the lines behind it. handle() does not check that initialize came first.
 */
#include "QuorlinTasksMCP/MCPServer.h"

#include "HaldenCore/Json/JsonCoding.h"

#include <string>

QJsonObject MCPServer::protocolError(const QJsonValue& id, int code, const QString& message) {
    return QJsonObject{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), id},
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}},
    };
}

QJsonObject MCPServer::success(const QJsonValue& id, const QJsonObject& result) {
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id}, {QStringLiteral("result"), result}};
}

QJsonObject MCPServer::serverInfo() {
    return QJsonObject{{QStringLiteral("name"), serverName}, {QStringLiteral("version"), serverVersion}};
}

QJsonObject MCPServer::capabilities() { return QJsonObject{{QStringLiteral("tools"), QJsonObject()}}; }

QJsonObject MCPServer::initializeResult(const QJsonObject& params) {
    const QJsonValue asked = params.value(QStringLiteral("protocolVersion"));
    // A known version is echoed back. One that is unknown, missing or not a string is no error:
    // the reply offers the default version.
    const bool supported = asked.isString() &&
                           (initializeVersions.contains(asked.toString()) || discoverVersions.contains(asked.toString()));
    return QJsonObject{
        {QStringLiteral("protocolVersion"), supported ? asked.toString() : defaultProtocolVersion},
        {QStringLiteral("capabilities"), capabilities()},
        {QStringLiteral("serverInfo"), serverInfo()},
        {QStringLiteral("instructions"), instructions},
    };
}

QJsonObject MCPServer::discoverResult() {
    return QJsonObject{
        {QStringLiteral("resultType"), QStringLiteral("complete")},
        {QStringLiteral("supportedVersions"), QJsonArray::fromStringList(discoverVersions)},
        {QStringLiteral("capabilities"), capabilities()},
        {QStringLiteral("serverInfo"), serverInfo()},
        {QStringLiteral("instructions"), instructions},
    };
}

std::optional<QJsonObject> MCPServer::handle(const QByteArray& line) {
    auto parsed = Json::parse(line);
    // Without a parsed message there is no id to repeat, so the reply carries null.
    if (!parsed) return protocolError(QJsonValue::Null, parseError, invalidRequestMessage);
    const QJsonObject message = parsed->toObject();
    // Checked before the id, so {"id": 7} is answered with an error whose id is null, and a
    // message without method or id gets that error too.
    if (!parsed->isObject() || !message.value(QStringLiteral("method")).isString())
        return protocolError(QJsonValue::Null, invalidRequest, invalidRequestMessage);

    const QString method = message.value(QStringLiteral("method")).toString();
    // Tests for the key and not its value: "id": null still counts as a request and is answered.
    if (!message.contains(QStringLiteral("id"))) return std::nullopt; // a notification: no reply, no work
    const QJsonValue id = message.value(QStringLiteral("id"));
    const QJsonObject params = message.value(QStringLiteral("params")).toObject(); // empty when not an object

    // Reached when this notification carries an id; it gets no reply even so.
    if (method == QLatin1String("notifications/initialized")) return std::nullopt;
    if (method == QLatin1String("initialize")) return success(id, initializeResult(params));
    if (method == QLatin1String("server/discover")) return success(id, discoverResult());
    if (method == QLatin1String("ping")) return success(id, QJsonObject());
    if (method == QLatin1String("tools/list"))
        return success(id, QJsonObject{
                               {QStringLiteral("resultType"), QStringLiteral("complete")},
                               {QStringLiteral("tools"), tools()},
                               {QStringLiteral("ttlMs"), 60000},
                               {QStringLiteral("cacheScope"), QStringLiteral("public")},
                           });
    if (method == QLatin1String("tools/call")) return callTool(id, params);
    return protocolError(id, methodNotFound, QStringLiteral("Method not found"));
}

namespace {

// One line without its "\n" (and a "\r" before it); false at the end of input. Of a line longer than `limit` only
// the first `limit` bytes are kept and `tooLong` is set; the rest is read and dropped.
bool readLine(std::istream& input, std::string& line, bool& tooLong, std::size_t limit) {
    line.clear();
    tooLong = false;
    std::streambuf* buffer = input.rdbuf();
    bool any = false;
    for (;;) {
        // Kept as an int, so that the byte 0xFF is not taken for the end of input.
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            input.setstate(std::ios::eofbit);
            // A last line without "\n" is still delivered; the next call then returns false.
            return any;
        }
        any = true;
        if (c == '\n') break;
        // The "\r" counts towards the limit: with a limit of 4, "abcd\n" fits but "abcd\r\n" is
        // too long.
        if (line.size() < limit) line.push_back(char(c));
        else tooLong = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

} // namespace

int MCPServer::run(std::istream& input, std::FILE* output) {
    std::string line;
    bool tooLong = false;
    while (readLine(input, line, tooLong, maximumLineBytes)) {
        // A cut line is not parsed; it gets an error, and the loop goes on with the next line.
        const auto reply = tooLong ? std::optional(protocolError(QJsonValue::Null, parseError, invalidRequestMessage))
                                   : handle(QByteArray::fromStdString(line));
        if (!reply) continue;
        // The line break marks the end of a reply, so the JSON itself has to stay on one line.
        const QByteArray bytes = Json::compact(*reply) + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), output);
        // Output to a pipe is buffered, and a client waiting for this reply might otherwise never
        // see it.
        std::fflush(output);
    }
    return 0;
}
