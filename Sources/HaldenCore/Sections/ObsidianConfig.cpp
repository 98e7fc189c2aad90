#include "HaldenCore/Sections/ObsidianConfig.h"

using namespace Qt::StringLiterals;

QString displayName(ObsidianConfig::QuickCaptureMode mode) {
    switch (mode) {
    case ObsidianConfig::QuickCaptureMode::dailyNote: return u"Daily Note"_s;
    case ObsidianConfig::QuickCaptureMode::quickNote: return u"Quick Note"_s;
    }
    return {};
}

ObsidianConfig ObsidianConfig::fromJson(const Json::Value& v) { return Json::readFields<ObsidianConfig>(v); }

QJsonValue ObsidianConfig::toJson() const { return Json::writeFields(*this); }
