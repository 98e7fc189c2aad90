#include "CommandPalette/FilterMode.h"

namespace {
struct ModeRow {
    FilterMode mode;
    const char* key;
    const char* displayName;
    const char* placeholder;
    const char* iconName;
    QString SearchConfig::*trigger;
};

const ModeRow modeRows[] = {
    {FilterMode::command, "command", "Commands", "Search commands…", "terminal", &SearchConfig::commandTrigger},
    {FilterMode::app, "app", "Apps", "Search apps…", "app.badge.checkmark", &SearchConfig::appTrigger},
    {FilterMode::clipboard, "clipboard", "Clipboard", "Search clipboard…", "doc.on.clipboard", &SearchConfig::clipboardTrigger},
    {FilterMode::ai, "ai", "AI", "Ask AI…", "sparkles", &SearchConfig::aiTrigger},
    {FilterMode::file, "file", "Files", "Search files…", "doc.text.magnifyingglass", &SearchConfig::fileTrigger},
    {FilterMode::web, "web", "Web", "Search the web…", "globe", &SearchConfig::webTrigger},
    {FilterMode::github, "github", "GitHub Repos", "Search repositories…", "chevron.left.forwardslash.chevron.right", &SearchConfig::githubTrigger},
    {FilterMode::whatsapp, "whatsapp", "WhatsApp Contacts", "Search contacts…", "message.fill", &SearchConfig::whatsappTrigger},
    {FilterMode::timer, "timer", "Timer", "Set a timer…", "timer", &SearchConfig::timerTrigger},
    {FilterMode::obsidian, "obsidian", "Obsidian", "Search Obsidian vault…", "book.closed", &SearchConfig::obsidianTrigger},
    {FilterMode::betterDisplay, "betterDisplay", "Display", "Search display profiles…", "display", &SearchConfig::betterDisplayTrigger},
    {FilterMode::homeAssistant, "homeAssistant", "Home Assistant", "Search lights, switches & scenes…", "house.fill", &SearchConfig::homeAssistantTrigger},
    {FilterMode::timeTracking, "timeTracking", "Time Tracking", "Log time: 1h30 at 12 project note…", "clock.badge.checkmark", &SearchConfig::timeTrackingTrigger},
};

const ModeRow& row(FilterMode mode) { return modeRows[int(mode)]; }
} // namespace

namespace FilterModes {
const QList<FilterMode>& all() {
    static const QList<FilterMode> list = [] {
        QList<FilterMode> l;
        for (const ModeRow& r : modeRows) l.append(r.mode);
        return l;
    }();
    return list;
}
const QList<FilterMode>& characterTriggered() {
    static const QList<FilterMode> list = all().mid(0, 6);
    return list;
}
const QList<FilterMode>& wordTriggered() {
    static const QList<FilterMode> list = all().mid(6);
    return list;
}
QString key(FilterMode mode) { return QString::fromUtf8(row(mode).key); }
QString displayName(FilterMode mode) { return QString::fromUtf8(row(mode).displayName); }
QString placeholder(FilterMode mode) { return QString::fromUtf8(row(mode).placeholder); }
QString iconName(FilterMode mode) { return QString::fromUtf8(row(mode).iconName); }
QString trigger(FilterMode mode, const SearchConfig& search) { return search.*(row(mode).trigger); }
std::optional<FilterMode> fromKey(const QString& key) {
    for (const ModeRow& r : modeRows)
        if (key == QLatin1String(r.key)) return r.mode;
    return std::nullopt;
}
} // namespace FilterModes

namespace ClipboardTypeFilters {
const QList<ClipboardTypeFilter>& all() {
    static const QList<ClipboardTypeFilter> list{ClipboardTypeFilter::text, ClipboardTypeFilter::image, ClipboardTypeFilter::file};
    return list;
}
QString rawValue(ClipboardTypeFilter f) {
    switch (f) {
    case ClipboardTypeFilter::text: return QStringLiteral("text");
    case ClipboardTypeFilter::image: return QStringLiteral("image");
    case ClipboardTypeFilter::file: return QStringLiteral("file");
    }
    return {};
}
QString displayName(ClipboardTypeFilter f) {
    switch (f) {
    case ClipboardTypeFilter::text: return QStringLiteral("Text");
    case ClipboardTypeFilter::image: return QStringLiteral("Images");
    case ClipboardTypeFilter::file: return QStringLiteral("Files");
    }
    return {};
}
QString iconName(ClipboardTypeFilter f) {
    switch (f) {
    case ClipboardTypeFilter::text: return QStringLiteral("doc.plaintext");
    case ClipboardTypeFilter::image: return QStringLiteral("photo");
    case ClipboardTypeFilter::file: return QStringLiteral("doc");
    }
    return {};
}
std::optional<ClipboardTypeFilter> fromRawValue(const QString& raw) {
    for (ClipboardTypeFilter f : all())
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}
bool admits(ClipboardTypeFilter f, const std::optional<QString>& type) {
    if (!type) return false;
    switch (f) {
    case ClipboardTypeFilter::text: return *type == QLatin1String("plainText") || *type == QLatin1String("richText");
    case ClipboardTypeFilter::image: return *type == QLatin1String("image");
    case ClipboardTypeFilter::file: return *type == QLatin1String("fileURL");
    }
    return false;
}
} // namespace ClipboardTypeFilters
