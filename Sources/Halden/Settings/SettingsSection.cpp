#include "Halden/Settings/SettingsSection.h"

#include "HaldenCore/Config/HaldenConfig.h"
#include "Platform/AppleShortcuts.h"
#include "Platform/PlatformRegistry.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {
struct Row {
    SettingsSection section;
    const char* rawValue;
    const char* title;
    const char* iconName;
    const char* integrationId; // nullptr: always listed
};

// clang-format off
constexpr Row table[] = {
    {SettingsSection::general, "general", "General", "gearshape", nullptr},
    {SettingsSection::shortcuts, "shortcuts", "Shortcuts", "keyboard", nullptr},
    {SettingsSection::keyboard, "keyboard", "Keyboard", "keyboard.fill", "keyboard"},
    {SettingsSection::advanced, "advanced", "Advanced", "wrench.and.screwdriver", nullptr},
    {SettingsSection::windowManagement, "windowManagement", "Windows", "macwindow.on.rectangle", nullptr},
    {SettingsSection::clipboard, "clipboard", "Clipboard", "doc.on.clipboard", nullptr},
    {SettingsSection::finder, "finder", "File Manager", "folder.badge.gearshape", nullptr},
    {SettingsSection::mouse, "mouse", "Mouse", "computermouse", "mouse"},
    {SettingsSection::modes, "modes", "Modes", "square.3.layers.3d", "modes"},
    {SettingsSection::search, "search", "Search Palette", "magnifyingglass", nullptr},
    {SettingsSection::applications, "applications", "Applications", "app.badge.checkmark", nullptr},
    {SettingsSection::webSearch, "webSearch", "Web Search", "globe", nullptr},
    {SettingsSection::integrationStore, "integrationStore", "Integration Store", "puzzlepiece.extension", nullptr},
    {SettingsSection::aiProcessing, "aiProcessing", "AI Processing", "sparkles", "aiProcessing"},
    {SettingsSection::voiceTranscription, "voiceTranscription", "Voice Transcription", "mic.fill", nullptr},
    {SettingsSection::github, "github", "GitHub", "chevron.left.forwardslash.chevron.right", "github"},
    {SettingsSection::obsidian, "obsidian", "Obsidian", "book.closed", "obsidian"},
    {SettingsSection::whatsapp, "whatsapp", "WhatsApp", "message.fill", "whatsapp"},
    {SettingsSection::betterDisplay, "betterDisplay", "Display", "display", "betterDisplay"},
    {SettingsSection::homeAssistant, "homeAssistant", "Home Assistant", "house.fill", "homeAssistant"},
    {SettingsSection::reachy, "reachy", "Reachy", "figure.wave", "reachy"},
    {SettingsSection::yourls, "yourls", "YOURLS", "link", "yourls"},
    {SettingsSection::timeTracking, "timeTracking", "Time Tracking", "clock.badge.checkmark", "timeTracking"},
    {SettingsSection::appleShortcuts, "appleShortcuts", "Apple Shortcuts", "square.stack.3d.up", "shortcuts"},
    {SettingsSection::tasks, "tasks", "Tasks", "checklist", "tasks"},
    {SettingsSection::routine, "routine", "Routine", "figure.mind.and.body", "routine"},
    {SettingsSection::textCleanup, "textCleanup", "Text Cleanup", "wand.and.sparkles", "textCleanup"},
    {SettingsSection::typingSimulator, "typingSimulator", "Typing Simulator", "keyboard.badge.ellipsis", "typingSimulator"},
};
// clang-format on

const Row& row(SettingsSection section) { return table[static_cast<int>(section)]; }
} // namespace

namespace SettingsSections {

const QList<SettingsSection>& allCases() {
    static const QList<SettingsSection> cases = [] {
        QList<SettingsSection> list;
        for (const Row& r : table) list << r.section;
        return list;
    }();
    return cases;
}

QString rawValue(SettingsSection section) { return QString::fromLatin1(row(section).rawValue); }

std::optional<SettingsSection> fromRawValue(const QString& text) {
    for (const Row& r : table)
        if (text == QLatin1String(r.rawValue)) return r.section;
    return std::nullopt;
}

QString title(SettingsSection section) { return QString::fromLatin1(row(section).title); }
QString iconName(SettingsSection section) { return QString::fromLatin1(row(section).iconName); }

QString integrationId(SettingsSection section) {
    const char* id = row(section).integrationId;
    return id ? QString::fromLatin1(id) : QString();
}

bool isOfferedHere(const QString& integrationId) {
    if (integrationId != QLatin1String("shortcuts")) return true;
    const auto tool = PlatformRegistry::shared().get<AppleShortcuts>();
    return tool && tool->isAvailable();
}

bool isListed(SettingsSection section, const HaldenConfig& config) {
    const QString id = integrationId(section);
    return id.isEmpty() || (config.isIntegrationEnabled(id) && isOfferedHere(id));
}

QList<SettingsSection> visibleSections(const HaldenConfig& config) {
    QList<SettingsSection> listed;
    for (SettingsSection s : allCases())
        if (isListed(s, config)) listed << s;
    return listed;
}

} // namespace SettingsSections

namespace SettingsSidebarGroups {

const QList<SettingsSidebarGroup>& allCases() {
    static const QList<SettingsSidebarGroup> cases = {SettingsSidebarGroup::essentials, SettingsSidebarGroup::builtIn,
                                                      SettingsSidebarGroup::integrations, SettingsSidebarGroup::advanced};
    return cases;
}

QString rawValue(SettingsSidebarGroup group) {
    switch (group) {
    case SettingsSidebarGroup::essentials: return QStringLiteral("essentials");
    case SettingsSidebarGroup::builtIn: return QStringLiteral("builtIn");
    case SettingsSidebarGroup::integrations: return QStringLiteral("integrations");
    case SettingsSidebarGroup::advanced: return QStringLiteral("advanced");
    }
    return {};
}

QString header(SettingsSidebarGroup group) {
    switch (group) {
    case SettingsSidebarGroup::essentials: return QStringLiteral("Essentials");
    case SettingsSidebarGroup::builtIn: return QStringLiteral("Built In");
    case SettingsSidebarGroup::integrations: return QStringLiteral("Integrations");
    case SettingsSidebarGroup::advanced: return {};
    }
    return {};
}

QList<SettingsSection> sections(SettingsSidebarGroup group) {
    using S = SettingsSection;
    switch (group) {
    case SettingsSidebarGroup::essentials: return {S::general, S::shortcuts, S::search};
    case SettingsSidebarGroup::builtIn:
        return {S::windowManagement, S::clipboard, S::finder, S::applications, S::webSearch, S::voiceTranscription};
    case SettingsSidebarGroup::integrations: {
        QList<S> list = {S::keyboard, S::mouse, S::modes, S::aiProcessing, S::tasks, S::routine,
                         S::github, S::obsidian, S::whatsapp, S::betterDisplay, S::homeAssistant, S::reachy,
                         S::yourls, S::timeTracking, S::appleShortcuts, S::textCleanup, S::typingSimulator};
        // Titles in a fixed Latin-script collation, so the order does not move with the user's locale.
        QCollator collator{QLocale(QLocale::English)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(list.begin(), list.end(), [&](S a, S b) {
            return collator.compare(SettingsSections::title(a), SettingsSections::title(b)) < 0;
        });
        list << S::integrationStore;
        return list;
    }
    case SettingsSidebarGroup::advanced: return {S::advanced};
    }
    return {};
}

} // namespace SettingsSidebarGroups
