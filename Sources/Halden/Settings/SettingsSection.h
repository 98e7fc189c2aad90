#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

class HaldenConfig;

// A section of the settings window, named by its raw value (identifier text). The shell's own sections are named
// here; a module's section is declared beside its pane (`SettingsSections::<name>`). Which sections exist, in what
// order, and their titles come from the panes' entries (SettingsPanes::entries()).
class SettingsSection {
public:
    constexpr explicit SettingsSection(std::string_view rawValue) : m_rawValue(rawValue) {}
    constexpr std::string_view rawValue() const { return m_rawValue; }
    friend constexpr bool operator==(const SettingsSection&, const SettingsSection&) = default;

    static const SettingsSection general, shortcuts, advanced, windowManagement, clipboard, finder, search,
        applications, webSearch, integrationStore, voiceTranscription;

private:
    std::string_view m_rawValue;
};

inline constexpr SettingsSection SettingsSection::general{"general"};
inline constexpr SettingsSection SettingsSection::shortcuts{"shortcuts"};
inline constexpr SettingsSection SettingsSection::advanced{"advanced"};
inline constexpr SettingsSection SettingsSection::windowManagement{"windowManagement"};
inline constexpr SettingsSection SettingsSection::clipboard{"clipboard"};
inline constexpr SettingsSection SettingsSection::finder{"finder"};
inline constexpr SettingsSection SettingsSection::search{"search"};
inline constexpr SettingsSection SettingsSection::applications{"applications"};
inline constexpr SettingsSection SettingsSection::webSearch{"webSearch"};
inline constexpr SettingsSection SettingsSection::integrationStore{"integrationStore"};
inline constexpr SettingsSection SettingsSection::voiceTranscription{"voiceTranscription"};

// The four groups of the sidebar, in sidebar order.
enum class SettingsSidebarGroup { essentials, builtIn, integrations, advanced };

namespace SettingsSections {
// All 28 sections in case order (the order of the panes' entries).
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

namespace SettingsSidebarGroups {
const QList<SettingsSidebarGroup>& allCases();
QString rawValue(SettingsSidebarGroup group);
// The text above the group's rows; empty for advanced, which shows a gap instead.
QString header(SettingsSidebarGroup group);
// The group's sections, unfiltered, in sidebar order.
QList<SettingsSection> sections(SettingsSidebarGroup group);
} // namespace SettingsSidebarGroups
