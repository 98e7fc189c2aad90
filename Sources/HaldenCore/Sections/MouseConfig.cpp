#include "HaldenCore/Sections/MouseConfig.h"

MouseProfileRef MouseProfileRef::fromJson(const Json::Value& v) { return Json::readFields<MouseProfileRef>(v); }

QJsonValue MouseProfileRef::toJson() const { return Json::writeFields(*this); }

namespace {

// Spaces and tabs, not line breaks.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimmedOfBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text.at(start))) ++start;
    while (end > start && isBlank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<QString> MouseConfig::name(const MouseProfileRef& ref) const {
    const auto it = profileNames.constFind(ref.deviceId);
    if (it == profileNames.cend()) return std::nullopt;
    if (ref.profile < 1 || ref.profile > it->size()) return std::nullopt;
    const QString trimmed = trimmedOfBlanks(it->at(qsizetype(ref.profile - 1)));
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

MouseConfig MouseConfig::fromJson(const Json::Value& v) { return Json::readFields<MouseConfig>(v); }

QJsonValue MouseConfig::toJson() const { return Json::writeFields(*this); }
