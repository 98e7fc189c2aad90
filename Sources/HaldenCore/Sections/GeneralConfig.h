#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QString>

#include <optional>

// The application's colour appearance; `automatic` is stored as "auto".
enum class AppAppearance { automatic, light, dark };

template <> struct Json::EnumTraits<AppAppearance> {
    static constexpr std::string_view name = "AppAppearance";
    static constexpr std::array<std::pair<AppAppearance, std::string_view>, 3> cases{{
        {AppAppearance::automatic, "auto"}, {AppAppearance::light, "light"}, {AppAppearance::dark, "dark"},
    }};
};

// The "general" section: application-wide preferences.
struct GeneralConfig {
    // What applies while the section stores no combination of its own.
    static constexpr quint16 defaultPaletteShortcutKeyCode = 49;                      // Space
    static constexpr ModifierSet defaultPaletteShortcutModifiers{quint16(0x33)};      // Control and Option
    static constexpr quint16 defaultSettingsShortcutKeyCode = 43;                     // comma
    static constexpr ModifierSet defaultSettingsShortcutModifiers{quint16(0xF0)};     // Option and Command

    bool launchAtLogin = false;
    AppAppearance appearance = AppAppearance::automatic;
    std::optional<QString> defaultBrowserBundleId;     // none: the system's default browser
    std::optional<quint16> paletteShortcutKeyCode;      // none: Space (Ctrl+Alt+Space)
    std::optional<ModifierSet> paletteShortcutModifiers; // none: Control and Option
    std::optional<quint16> settingsShortcutKeyCode;     // none: comma
    std::optional<ModifierSet> settingsShortcutModifiers; // none: Option and Command
    bool debugLogging = false;
    bool enableCheatSheet = true;
    double cheatSheetHoldDelay = 1.5; // seconds
    bool enableFuzzyExplorer = false;
    bool autoDeepFileSearchOnNoResults = true;
    bool enableAnalytics = false;
    bool showAdvancedSettings = false;
    bool rememberPalettePosition = false;
    bool showAutocompleteHint = true;
    bool remoteControlPassthrough = true;

    // Reads the legacy "theme" and "followSystemAppearance" keys when "appearance" is missing; never writes them.
    static GeneralConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const GeneralConfig&) const = default;
};
