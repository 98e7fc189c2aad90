/*
 * The handler installed by the constructor passes each control request to control(), which looks
 * for a script under the full key, then under the bare command, and otherwise builds a default
 * success. Scripts, health replies and recorded commands share m_mutex, because a test changes or
 * reads them while the server's threads answer. The discovery file comes last in construction, as
 * it needs both the token and the server's port. clear() empties only the command record, so
 * scripts stay in force after it.
 */
#include "Support/FakeOndelEngine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// A body with command "dictation" and action "stop" gives "dictation stop"; a missing or
// non-string action gives "dictation" alone.
QString keyOf(const QJsonObject& body) {
    const QString command = body.value(QStringLiteral("command")).toString();
    const QJsonValue action = body.value(QStringLiteral("action"));
    return action.isString() ? command + QLatin1Char(' ') + action.toString() : command;
}

} // namespace

FakeOndelEngine::FakeOndelEngine(const QString& folder) {
    if (folder.isEmpty()) {
        // QTemporaryDir deletes its folder when this object is destroyed; a folder named by the
        // caller is created if needed and left in place.
        m_temporary = std::make_unique<QTemporaryDir>();
        m_folder = m_temporary->path();
    } else {
        m_folder = folder;
        QDir().mkpath(folder);
    }
    m_token = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    m_server.setHandler([this](const FakeHTTPServer::Request& request) -> Reply {
        if (request.path == "/health") {
            QMutexLocker lock(&m_mutex);
            if (m_health.isEmpty()) return Reply{200, {}};
            // With two replies the first request removes one, and later requests read the
            // remaining one without removing it, so the list never runs dry.
            return m_health.size() > 1 ? m_health.takeFirst() : m_health.first();
        }
        if (request.path == "/control" && request.method == "POST") return control(request);
        return Reply{404, {}};
    });
    writeDiscovery();
}

FakeOndelEngine::~FakeOndelEngine() = default;

QString FakeOndelEngine::discoveryFile() const { return QDir(m_folder).filePath(QStringLiteral("local-api.json")); }

int FakeOndelEngine::port() const { return m_server.url().port(); }

void FakeOndelEngine::writeDiscovery() {
    writeDiscoveryText(QJsonDocument(QJsonObject{{QStringLiteral("port"), port()},
                                                 {QStringLiteral("token"), QString::fromLatin1(m_token)}})
                           .toJson(QJsonDocument::Compact));
}

void FakeOndelEngine::writeDiscoveryText(const QByteArray& text) {
    // Truncating keeps the tail of a longer earlier text from surviving. The text is written
    // unchecked, so a test can also store malformed JSON.
    QFile file(discoveryFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
}

void FakeOndelEngine::removeDiscovery() { QFile::remove(discoveryFile()); }

void FakeOndelEngine::script(const QString& command, QList<Reply> replies) {
    QMutexLocker lock(&m_mutex);
    // Inserting replaces the command's earlier replies, including those not yet used.
    m_scripts.insert(command, std::move(replies));
}

void FakeOndelEngine::answer(const QString& command, const QJsonObject& reply, int delayMs) {
    script(command, {json(reply, delayMs)});
}

void FakeOndelEngine::refuse(const QString& command, const QString& code, const QString& message) {
    // A refusal still travels as HTTP 200; only the body's status tells it from a success. Use
    // raw() for a failing HTTP status.
    QJsonObject body{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("code"), code}};
    if (!message.isEmpty()) body.insert(QStringLiteral("message"), message);
    answer(command, body);
}

void FakeOndelEngine::scriptHealth(QList<Reply> replies) {
    QMutexLocker lock(&m_mutex);
    m_health = std::move(replies);
}

FakeOndelEngine::Reply FakeOndelEngine::json(const QJsonObject& body, int delayMs) {
    return Reply{200, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", delayMs};
}

FakeOndelEngine::Reply FakeOndelEngine::raw(int status, const QByteArray& body, int delayMs) {
    return Reply{status, body, "application/json", delayMs};
}

FakeOndelEngine::Reply FakeOndelEngine::defaultReply(const QString& key) {
    const auto reply = [](const char* status, std::initializer_list<std::pair<const char*, QJsonValue>> more = {}) {
        QJsonObject body{{QStringLiteral("status"), QString::fromLatin1(status)}};
        for (const auto& [k, v] : more) body.insert(QString::fromLatin1(k), v);
        return json(body);
    };
    if (key == QLatin1String("status")) return reply("status");
    if (key == QLatin1String("settings-get")) return reply("settings", {{"settings", QJsonArray()}});
    if (key == QLatin1String("model-list")) return reply("models", {{"models", QJsonArray()}});
    if (key == QLatin1String("vocabulary-list")) return reply("vocabulary", {{"entries", QJsonArray()}});
    // This needs the full key, so "dictation start" falls through to the plain "ok".
    if (key == QLatin1String("dictation stop")) return reply("transcript", {{"text", QString()}});
    return reply("ok");
}

FakeOndelEngine::Reply FakeOndelEngine::control(const FakeHTTPServer::Request& request) {
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString key = keyOf(body);
    QMutexLocker lock(&m_mutex);
    // Recording comes before the choice of a reply, so unscripted commands are kept too. A body
    // that is not a JSON object is recorded as an empty one.
    m_commands.append(body);
    auto script = m_scripts.find(key);
    // A script for "dictation" thus serves both "dictation start" and "dictation stop" unless one
    // has its own. An empty list under the full key still counts as found and leads to the default
    // reply.
    if (script == m_scripts.end()) script = m_scripts.find(body.value(QStringLiteral("command")).toString());
    if (script != m_scripts.end() && !script->isEmpty()) return script->size() > 1 ? script->takeFirst() : script->first();
    return defaultReply(key);
}

QList<QJsonObject> FakeOndelEngine::commands() const {
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

QStringList FakeOndelEngine::commandNames() const {
    QStringList names;
    // commands() returns a copy made under the lock, so the loop runs without holding it.
    for (const QJsonObject& body : commands()) names.append(keyOf(body));
    return names;
}

void FakeOndelEngine::clear() {
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}
