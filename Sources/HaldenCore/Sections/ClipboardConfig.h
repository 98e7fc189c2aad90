#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QStringList>

// The "clipboard" section: the clipboard history. No bounds are applied here.
struct ClipboardConfig {
    bool enabled = true;
    qint64 historySize = 500;
    qint64 retentionDays = 30;
    QStringList excludedApps; // in the order added; duplicates kept
    bool preserveOrderOnPaste = false;

    static ClipboardConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const ClipboardConfig&) const = default;
};
