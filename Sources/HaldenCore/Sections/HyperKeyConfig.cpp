#include "HaldenCore/Sections/HyperKeyConfig.h"

using namespace Qt::StringLiterals;
using TriggerKey = HyperKeyConfig::TriggerKey;

namespace {

struct TriggerKeyInfo {
    QString displayName;
    QString tapDescription;
    QString systemImage;
    quint16 keyCode;
};

TriggerKeyInfo info(TriggerKey key) {
    switch (key) {
    case TriggerKey::capsLock: return {u"Caps Lock"_s, u"Escape"_s, u"capslock"_s, 57};
    case TriggerKey::rightShift: return {u"Right Shift"_s, u"Nothing"_s, u"shift"_s, 60};
    case TriggerKey::rightOption: return {u"Right Option"_s, u"Nothing"_s, u"option"_s, 61};
    case TriggerKey::rightCommand: return {u"Right Command"_s, u"Nothing"_s, u"command"_s, 54};
    case TriggerKey::rightControl: return {u"Right Control"_s, u"Nothing"_s, u"control"_s, 62};
    case TriggerKey::tab: return {u"Tab"_s, u"Tab"_s, u"arrow.right.to.line"_s, 48};
    }
    return {};
}

} // namespace

QString displayName(TriggerKey key) { return info(key).displayName; }
QString tapDescription(TriggerKey key) { return info(key).tapDescription; }
QString systemImage(TriggerKey key) { return info(key).systemImage; }
quint16 keyCode(TriggerKey key) { return info(key).keyCode; }

HyperKeyConfig HyperKeyConfig::fromJson(const Json::Value& v) { return Json::readFields<HyperKeyConfig>(v); }

QJsonValue HyperKeyConfig::toJson() const { return Json::writeFields(*this); }
