#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QString>

// The "tasks" section; the API and task-server tokens are in the Keychain.
struct TaskIntegrationConfig {
    bool enabled = false;
    quint16 apiPort = 17384;
    bool allowLocalNetwork = false; // true: the task API listens on every interface; false: loopback only
    bool showOverlay = true;
    bool createTasksFromDictation = true;
    QString varnelServerURL; // empty: no synchronisation

    static TaskIntegrationConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const TaskIntegrationConfig&) const = default;
};
