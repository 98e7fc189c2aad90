#include "Halden/Settings/TasksPaneModel.h"

#include "TaskIntegration/TaskAPIServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

std::optional<quint16> TasksPaneModel::acceptedPort(const QString& text) {
    const QStringView digits = text.startsWith(QLatin1Char('+')) ? QStringView(text).mid(1) : QStringView(text);
    if (digits.isEmpty()) return std::nullopt;
    quint32 value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + quint32(c.unicode() - '0');
        if (value > 65535) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return quint16(value);
}

QString TasksPaneModel::maskedToken(const QString& token) {
    return token.isEmpty() ? QStringLiteral("Not generated") : QString(20, QChar(0x2022));
}

QString TasksPaneModel::statusText(const TaskAPIState* state) {
    if (!state) return QStringLiteral("Stopped");
    switch (state->kind) {
    case TaskAPIState::Kind::running: return QStringLiteral("Listening on port %1").arg(state->port);
    case TaskAPIState::Kind::failed: return state->message;
    case TaskAPIState::Kind::stopped: return QStringLiteral("Stopped");
    }
    return QStringLiteral("Stopped");
}

QString TasksPaneModel::apiFooter(const QString& portText) {
    return QStringLiteral("Send “Authorization: Bearer <token>” to http://<this-computer>:") + portText +
           QStringLiteral("/v1/tasks.\nGET /v1/tasks?status=open lists tasks. POST /v1/tasks creates or upserts by "
                          "source and externalId. PATCH and DELETE /v1/tasks/{id} change or remove one. "
                          "POST /v1/tasks/{id}/complete marks it done.");
}

QString TasksPaneModel::mcpConfig(const QString& command) {
    // The entry's bytes are fixed: two-space indent, " : " after keys, every "/" escaped.
    QByteArray quoted = QJsonDocument(QJsonArray{command}).toJson(QJsonDocument::Compact);
    quoted = quoted.mid(1, quoted.size() - 2).replace("/", "\\/");
    return QStringLiteral("{\n  \"mcpServers\" : {\n    \"quorlin-tasks\" : {\n      \"command\" : ") +
           QString::fromUtf8(quoted) + QStringLiteral("\n    }\n  }\n}");
}

QString TasksPaneModel::tasksMCPPath(const QString& applicationDir) {
    const QDir dir(applicationDir);
    const QString beside = dir.filePath(QStringLiteral("QuorlinTasksMCP"));
    if (QFileInfo(beside).isExecutable()) return beside;
    const QString buildTree = dir.filePath(QStringLiteral("../QuorlinTasksMCP/QuorlinTasksMCP"));
    if (QFileInfo(buildTree).isExecutable()) return QFileInfo(buildTree).canonicalFilePath();
    return beside;
}
