#pragma once

#include "HaldenCore/Config/HaldenConfig.h"

#include <QJsonObject>

// A fresh configuration with every section that has an "enabled" switch switched on.
inline HaldenConfig everySectionOn() {
    QJsonObject json = HaldenConfig().toJson().toObject();
    for (auto it = json.begin(); it != json.end(); ++it) {
        QJsonObject section = it.value().toObject();
        if (!section.contains(QStringLiteral("enabled"))) continue;
        section.insert(QStringLiteral("enabled"), true);
        it.value() = section;
    }
    return Json::decodeValue<HaldenConfig>(QJsonValue(json)).value();
}
