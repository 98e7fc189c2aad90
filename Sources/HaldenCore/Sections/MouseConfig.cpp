/*
 * Finds the user's names for onboard mouse profiles and supplies the mouse section's JSON
 * conversion, help and store entry. In name(), the device id of a MouseProfileRef selects a list
 * in profileNames and the profile number selects a position in it. An unknown id, a number out of
 * range and a blank name all end as nullopt, so callers have a single case to handle.
 */
#include "HaldenCore/Sections/MouseConfig.h"

using namespace Qt::StringLiterals;

MouseProfileRef MouseProfileRef::fromJson(const Json::Value& v) { return Json::readFields<MouseProfileRef>(v); }

QJsonValue MouseProfileRef::toJson() const { return Json::writeFields(*this); }

namespace {

// Spaces and tabs, not line breaks.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimmedOfBlanks(const QString& text) {
    // The end index is one past the last kept character. In a blank text start runs up to end, and
    // the end > start test then stops the second loop; for an empty text it also prevents a read
    // at index -1. Since a line break does not count as blank, "Work \n" comes back whole.
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text.at(start))) ++start;
    while (end > start && isBlank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<QString> MouseConfig::name(const MouseProfileRef& ref) const {
    const auto it = profileNames.constFind(ref.deviceId);
    if (it == profileNames.cend()) return std::nullopt;
    // This check must precede at(), which requires a valid index. With the names "Work" and
    // "Games", profile 1 reads index 0 and profile 2 index 1, while 0 and 3 give no name.
    if (ref.profile < 1 || ref.profile > it->size()) return std::nullopt;
    const QString trimmed = trimmedOfBlanks(it->at(qsizetype(ref.profile - 1)));
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

MouseConfig MouseConfig::fromJson(const Json::Value& v) { return Json::readFields<MouseConfig>(v); }

QJsonValue MouseConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument MouseConfig::help() {
    static const HelpDocument document{
        u"mouse"_s,
        u"Mouse"_s,
        u"Edit the profiles stored on a supported gaming mouse."_s,
        {
            {u"Supported mice"_s,
             u"Quorlin supports the Redragon M801 RGB (USB 04d9:fc58) with its USB cable plugged in."_s},
            {u"Profiles"_s,
             u"The mouse keeps five profiles. Each has its own DPI stages, polling rate, lighting and buttons; give "
             "them names to tell them apart."_s},
            {u"Applying changes"_s,
             u"Changes are written to the mouse when you apply them. If writing fails, the mouse's previous settings "
             "are restored."_s},
            {u"DPI and buttons"_s,
             u"The DPI button cycles through the enabled DPI stages. Each button can click, change the DPI stage, or "
             "do nothing."_s},
        },
    };
    return document;
}

IntegrationDescriptor MouseConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"mouse"_s, u"Mouse"_s, IntegrationCategory::productivity, u"computermouse.fill"_s, std::nullopt, help(),
        u"Edit the onboard profiles of a supported gaming mouse (Redragon M801 RGB): DPI, polling rate, lighting and "
        "buttons. Modes can switch its profile per app."_s);
    return d;
}
