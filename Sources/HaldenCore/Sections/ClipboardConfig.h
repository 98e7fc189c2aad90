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
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const ClipboardConfig&) const = default;
};

template <class Self, class F> void ClipboardConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"historySize"_s, self.historySize);
    f(u"retentionDays"_s, self.retentionDays);
    f(u"excludedApps"_s, self.excludedApps);
    f(u"preserveOrderOnPaste"_s, self.preserveOrderOnPaste);
}
