#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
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
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const TaskIntegrationConfig&) const = default;
};

template <class Self, class F> void TaskIntegrationConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"apiPort"_s, self.apiPort);
    f(u"allowLocalNetwork"_s, self.allowLocalNetwork);
    f(u"showOverlay"_s, self.showOverlay);
    f(u"createTasksFromDictation"_s, self.createTasksFromDictation);
    f(u"varnelServerURL"_s, self.varnelServerURL);
}
