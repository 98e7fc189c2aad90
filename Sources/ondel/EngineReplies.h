#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

namespace ondel {

// Why the engine turned a command down: the code callers act on and the text a person reads.
struct Refusal {
    QString code;
    QString message;
};

namespace EngineReplies {

inline QJsonObject ok() { return QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}}; }

inline QJsonObject error(const Refusal& refusal) {
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                       {QStringLiteral("code"), refusal.code},
                       {QStringLiteral("message"), refusal.message}};
}

// A reply object with "status" set to `status` and the given members.
inline QJsonObject with(const QString& status, QJsonObject members = {}) {
    members.insert(QStringLiteral("status"), status);
    return members;
}

} // namespace EngineReplies

// Answers one command; called once, on the main thread.
using Reply = std::function<void(QJsonObject)>;

} // namespace ondel
