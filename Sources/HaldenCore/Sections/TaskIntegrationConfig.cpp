#include "HaldenCore/Sections/TaskIntegrationConfig.h"

using namespace Qt::StringLiterals;

TaskIntegrationConfig TaskIntegrationConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    TaskIntegrationConfig c;
    o.read(u"enabled"_s, c.enabled);
    o.read(u"apiPort"_s, c.apiPort);
    o.read(u"allowLocalNetwork"_s, c.allowLocalNetwork);
    o.read(u"showOverlay"_s, c.showOverlay);
    o.read(u"createTasksFromDictation"_s, c.createTasksFromDictation);
    o.read(u"varnelServerURL"_s, c.varnelServerURL);
    return c;
}

QJsonValue TaskIntegrationConfig::toJson() const {
    return Json::Writer()
        .set(u"enabled"_s, enabled)
        .set(u"apiPort"_s, apiPort)
        .set(u"allowLocalNetwork"_s, allowLocalNetwork)
        .set(u"showOverlay"_s, showOverlay)
        .set(u"createTasksFromDictation"_s, createTasksFromDictation)
        .set(u"varnelServerURL"_s, varnelServerURL);
}
