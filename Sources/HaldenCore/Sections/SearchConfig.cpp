#include "HaldenCore/Sections/SearchConfig.h"

#include <QStringList>

#include <algorithm>

namespace {

struct SourceTexts {
    const char* displayName;
    const char* iconName;
    const char* offHint;
    const char* section; // the root key whose `enabled` flag lists the source; nullptr: always listed
};

// In declaration order of GeneralSearchSource.
constexpr std::array<SourceTexts, 15> sourceTexts{{
    {"Applications", "app.badge.checkmark", "Still available in app mode.", nullptr},
    {"Commands & Actions", "terminal", "Still available in command mode.", nullptr},
    {"Clipboard History", "doc.on.clipboard", "Still available in clipboard mode.", nullptr},
    {"Files & Folders", "folder", "Still available in file mode.", nullptr},
    {"Web Search", "globe", "Still available in its own filter mode.", nullptr},
    {"Ask AI", "sparkles", "Still available in its own filter mode.", nullptr},
    {"Calculator & Conversions", "equal.circle", "Still available in its own filter mode.", "calculator"},
    {"Timers", "timer", "Still available in its own filter mode.", nullptr},
    {"GitHub Repos", "chevron.left.forwardslash.chevron.right", "Still available in its own filter mode.", "github"},
    {"WhatsApp Contacts", "message", "Still available in its own filter mode.", "whatsapp"},
    {"Obsidian Notes", "book.closed", "Still available in its own filter mode.", "obsidian"},
    {"Home Assistant", "house", "Still available in its own filter mode.", "homeAssistant"},
    {"Reachy", "figure.wave", "Still available in its own filter mode.", nullptr},
    {"Display", "display", "Still available in its own filter mode.", "betterDisplay"},
    {"Settings", "gearshape", "Still available in command mode.", nullptr},
}};

const SourceTexts& textsOf(GeneralSearchSource source) { return sourceTexts.at(size_t(source)); }

} // namespace

QString displayName(GeneralSearchSource source) { return QString::fromUtf8(textsOf(source).displayName); }
QString iconName(GeneralSearchSource source) { return QString::fromUtf8(textsOf(source).iconName); }
QString offHint(GeneralSearchSource source) { return QString::fromUtf8(textsOf(source).offHint); }
QString gatingSection(GeneralSearchSource source) { return QString::fromLatin1(textsOf(source).section); }

GeneralSearchSource generalSearchSource(const CommandItem& item) {
    using S = GeneralSearchSource;
    static const QHash<QString, S> byModule{
        {QStringLiteral("github"), S::github},       {QStringLiteral("whatsapp"), S::whatsapp},
        {QStringLiteral("obsidian"), S::obsidian},   {QStringLiteral("homeAssistant"), S::homeAssistant},
        {QStringLiteral("reachy"), S::reachy},       {QStringLiteral("betterDisplay"), S::betterDisplay},
        {QStringLiteral("calculator"), S::calculator}, {QStringLiteral("webSearch"), S::web},
        {QStringLiteral("aiChat"), S::ai},           {QStringLiteral("systemSettings"), S::systemSettings},
    };
    if (const auto it = byModule.constFind(item.moduleId); it != byModule.cend()) return *it;

    using C = CommandItem::Category;
    switch (item.category) {
    case C::app: return S::apps;
    case C::command:
    case C::window:
    case C::system: return S::commands;
    case C::clipboard: return S::clipboard;
    case IntegrationCategory::ai: return S::ai;
    case C::file: return S::files;
    case C::web: return S::web;
    }
    return S::commands;
}

qint64 SearchConfig::clampedFileSearchMinLength(qint64 length) {
    return std::clamp(length, minFileSearchLength, maxFileSearchLength);
}

SearchConfig SearchConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    SearchConfig c;
    o.read("commandTrigger", c.commandTrigger);
    o.read("appTrigger", c.appTrigger);
    o.read("clipboardTrigger", c.clipboardTrigger);
    o.read("aiTrigger", c.aiTrigger);
    o.read("fileTrigger", c.fileTrigger);
    o.read("webTrigger", c.webTrigger);
    o.read("githubTrigger", c.githubTrigger);
    o.read("whatsappTrigger", c.whatsappTrigger);
    o.read("obsidianTrigger", c.obsidianTrigger);
    o.read("timerTrigger", c.timerTrigger);
    o.read("betterDisplayTrigger", c.betterDisplayTrigger);
    o.read("homeAssistantTrigger", c.homeAssistantTrigger);
    o.read("timeTrackingTrigger", c.timeTrackingTrigger);
    o.read("showFilterHints", c.showFilterHints);
    o.read("showPaletteLogo", c.showPaletteLogo);
    // Texts that name no source are skipped; duplicates collapse.
    for (const QString& text : o.value("disabledGeneralSources", QStringList()))
        if (const auto source = Json::fromRawValue<GeneralSearchSource>(text)) c.disabledGeneralSources.insert(*source);
    c.generalFileSearchMinLength = clampedFileSearchMinLength(o.value<qint64>("generalFileSearchMinLength", 2));
    return c;
}

QJsonValue SearchConfig::toJson() const {
    QStringList disabled;
    for (GeneralSearchSource s : disabledGeneralSources) disabled.append(Json::rawValue(s));
    disabled.sort();
    return Json::Writer()
        .set("commandTrigger", commandTrigger)
        .set("appTrigger", appTrigger)
        .set("clipboardTrigger", clipboardTrigger)
        .set("aiTrigger", aiTrigger)
        .set("fileTrigger", fileTrigger)
        .set("webTrigger", webTrigger)
        .set("githubTrigger", githubTrigger)
        .set("whatsappTrigger", whatsappTrigger)
        .set("obsidianTrigger", obsidianTrigger)
        .set("timerTrigger", timerTrigger)
        .set("betterDisplayTrigger", betterDisplayTrigger)
        .set("homeAssistantTrigger", homeAssistantTrigger)
        .set("timeTrackingTrigger", timeTrackingTrigger)
        .set("showFilterHints", showFilterHints)
        .set("showPaletteLogo", showPaletteLogo)
        .set("disabledGeneralSources", disabled)
        .set("generalFileSearchMinLength", generalFileSearchMinLength);
}
