#pragma once

#include <QList>
#include <QString>

#include <optional>

class HaldenConfig;

// The sections of the settings window, in case order. The raw value (identifier text) equals the case name.
enum class SettingsSection {
    general,
    shortcuts,
    keyboard,
    advanced,
    windowManagement,
    clipboard,
    finder,
    mouse,
    modes,
    search,
    applications,
    webSearch,
    integrationStore,
    aiProcessing,
    voiceTranscription,
    github,
    obsidian,
    whatsapp,
    betterDisplay,
    homeAssistant,
    reachy,
    yourls,
    timeTracking,
    appleShortcuts,
    tasks,
    routine,
    textCleanup,
    typingSimulator,
};

namespace SettingsSections {
// All 28 sections in case order.
const QList<SettingsSection>& allCases();
QString rawValue(SettingsSection section);
// The section whose raw value equals `text` exactly (case-sensitive, no trimming).
std::optional<SettingsSection> fromRawValue(const QString& text);
QString title(SettingsSection section);
QString iconName(SettingsSection section);
// The integration identifier whose configuration flag decides whether the section is listed; empty when the
// section is always listed.
QString integrationId(SettingsSection section);
// False for an integration this system cannot run (Apple Shortcuts without a Shortcuts tool): neither the store
// nor the sidebar offers it, whatever its section holds.
bool isOfferedHere(const QString& integrationId);
// Listed when the section has no flag or its flag is true in `config`, and its integration is offered here.
bool isListed(SettingsSection section, const HaldenConfig& config);
// The listed sections in case order.
QList<SettingsSection> visibleSections(const HaldenConfig& config);
} // namespace SettingsSections

// The four groups of the sidebar, in sidebar order.
enum class SettingsSidebarGroup { essentials, builtIn, integrations, advanced };

namespace SettingsSidebarGroups {
const QList<SettingsSidebarGroup>& allCases();
QString rawValue(SettingsSidebarGroup group);
// The text above the group's rows; empty for advanced, which shows a gap instead.
QString header(SettingsSidebarGroup group);
// The group's sections, unfiltered, in sidebar order.
QList<SettingsSection> sections(SettingsSidebarGroup group);
} // namespace SettingsSidebarGroups
