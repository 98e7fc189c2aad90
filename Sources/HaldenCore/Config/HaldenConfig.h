#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Sections/AppLauncherConfig.h"
#include "HaldenCore/Sections/BetterDisplayConfig.h"
#include "HaldenCore/Sections/CalculatorConfig.h"
#include "HaldenCore/Sections/ClipboardConfig.h"
#include "HaldenCore/Sections/FeedbackConfig.h"
#include "HaldenCore/Sections/FinderConfig.h"
#include "HaldenCore/Sections/GeneralConfig.h"
#include "HaldenCore/Sections/GitHubConfig.h"
#include "HaldenCore/Sections/HomeAssistantConfig.h"
#include "HaldenCore/Sections/HyperKeyConfig.h"
#include "HaldenCore/Sections/KeyboardIntegrationConfig.h"
#include "HaldenCore/Sections/ModesConfig.h"
#include "HaldenCore/Sections/MouseConfig.h"
#include "HaldenCore/Sections/ObsidianConfig.h"
#include "HaldenCore/Sections/ReachyConfig.h"
#include "HaldenCore/Sections/RoutineConfig.h"
#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/ShortcutsConfig.h"
#include "HaldenCore/Sections/TaskIntegrationConfig.h"
#include "HaldenCore/Sections/TimeTrackingConfig.h"
#include "HaldenCore/Sections/TranscriptionConfig.h"
#include "HaldenCore/Sections/WebSearchConfig.h"
#include "HaldenCore/Sections/WhatsAppConfig.h"
#include "HaldenCore/Sections/WindowManagementConfig.h"
#include "HaldenCore/Sections/WritingToolsConfig.h"
#include "HaldenCore/Sections/YourlsConfig.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QList>
#include <QString>
#include <QStringList>

// The root record of "config.json": one member per settings section, each under its own root key.
// A default-constructed record is the default configuration.
struct HaldenConfig {
    GeneralConfig general;
    WindowManagementConfig windowManagement;
    ClipboardConfig clipboard;
    AIProcessingConfig aiProcessing;
    AppLauncherConfig applicationLauncher;
    FinderConfig finder;
    WebSearchConfig webSearch;
    SearchConfig search;
    GitHubConfig github;
    WhatsAppConfig whatsapp;
    ObsidianConfig obsidian;
    CalculatorConfig calculator;
    HyperKeyConfig hyperKey;
    BetterDisplayConfig betterDisplay;
    TranscriptionConfig transcription;
    HomeAssistantConfig homeAssistant;
    ReachyConfig reachy;
    YourlsConfig yourls;
    TimeTrackingConfig timeTracking;
    ShortcutsConfig shortcuts;
    TaskIntegrationConfig tasks;
    KeyboardIntegrationConfig keyboard;
    TextCleanupConfig textCleanup;
    TypingSimulatorConfig typingSimulator;
    RoutineConfig routine;
    ModesConfig modes;
    MouseConfig mouse;
    FeedbackConfig feedback;

    // What the walk tells of a section besides its value.
    struct SectionInfo {
        enum Trait { plain = 0, integration = 1, keptOnImport = 2 };
        QLatin1String key; // its root key
        int traits = plain; // integration: its `enabled` flag is switched by the integration id `key`;
                            // keptOnImport: a merging import leaves it as it is
        int storePosition = -1; // an integration's place in the integration store
        bool is(Trait t) const { return traits & t; }
    };

    // Calls f(const SectionInfo&, Section HaldenConfig::*) for every section, in member order.
    template <class F> static void forEachMember(F&& f);
    // Calls f(const SectionInfo&, Section&) for every section, in member order.
    template <class F> void forEachSection(F&& f) {
        forEachMember([&](const SectionInfo& info, auto member) { f(info, this->*member); });
    }
    template <class F> void forEachSection(F&& f) const {
        forEachMember([&](const SectionInfo& info, auto member) { f(info, this->*member); });
    }

    // The 28 root keys in member order.
    static const QStringList memberKeys;

    // Made once, on first use; every call gives a copy.
    static HaldenConfig defaultConfig();

    // An absent or null root key gives the section's default; a section that fails fails the whole record.
    // Files whose transcription section has no "profiles" also take over the old root member "ondel".
    static HaldenConfig fromJson(const Json::Value& v);
    // All 28 keys, always; "ondel" and unknown keys are never written.
    QJsonValue toJson() const;
    bool operator==(const HaldenConfig&) const = default;

    // The `enabled` flag of the section an integration id names ("whatsapp", "tasks", ...); false for other ids.
    bool isIntegrationEnabled(const QString& integrationId) const;
    // Sets that flag on this value; other ids change nothing.
    void setIntegrationEnabled(const QString& integrationId, bool enabled);

    // The integrations' entries (each section's `descriptor()`), in store order.
    static QList<IntegrationDescriptor> integrations();

    // The `enabled` flag of the section a root key names; false for a key without one.
    bool sectionEnabled(const QString& key) const;

    // The palette entries the sections declare (`paletteEntry()`), in filter mode order.
    static const QList<SectionPaletteEntry>& paletteEntries();
    // Every general-search source: the palette's own and the sections' declared ones, in the settings' order.
    static const QList<GeneralSearchSourceEntry>& searchSources();
};

template <class F> void HaldenConfig::forEachMember(F&& f) {
    using S = SectionInfo;
    constexpr int P = S::plain, I = S::integration, K = S::keptOnImport;
    f(S{QLatin1String("general"), P}, &HaldenConfig::general);
    f(S{QLatin1String("windowManagement"), P}, &HaldenConfig::windowManagement);
    f(S{QLatin1String("clipboard"), P}, &HaldenConfig::clipboard);
    f(S{QLatin1String("aiProcessing"), I, 3}, &HaldenConfig::aiProcessing);
    f(S{QLatin1String("applicationLauncher"), P}, &HaldenConfig::applicationLauncher);
    f(S{QLatin1String("finder"), P}, &HaldenConfig::finder);
    f(S{QLatin1String("webSearch"), P}, &HaldenConfig::webSearch);
    f(S{QLatin1String("search"), P}, &HaldenConfig::search);
    f(S{QLatin1String("github"), I, 4}, &HaldenConfig::github);
    f(S{QLatin1String("whatsapp"), I, 5}, &HaldenConfig::whatsapp);
    f(S{QLatin1String("obsidian"), I, 6}, &HaldenConfig::obsidian);
    f(S{QLatin1String("calculator"), P}, &HaldenConfig::calculator);
    f(S{QLatin1String("hyperKey"), P}, &HaldenConfig::hyperKey);
    f(S{QLatin1String("betterDisplay"), I, 7}, &HaldenConfig::betterDisplay);
    f(S{QLatin1String("transcription"), P}, &HaldenConfig::transcription);
    f(S{QLatin1String("homeAssistant"), I | K, 8}, &HaldenConfig::homeAssistant);
    f(S{QLatin1String("reachy"), I | K, 9}, &HaldenConfig::reachy);
    f(S{QLatin1String("yourls"), I | K, 10}, &HaldenConfig::yourls);
    f(S{QLatin1String("timeTracking"), I, 11}, &HaldenConfig::timeTracking);
    f(S{QLatin1String("shortcuts"), I, 12}, &HaldenConfig::shortcuts);
    f(S{QLatin1String("tasks"), I | K, 13}, &HaldenConfig::tasks);
    f(S{QLatin1String("keyboard"), I, 0}, &HaldenConfig::keyboard);
    f(S{QLatin1String("textCleanup"), I, 15}, &HaldenConfig::textCleanup);
    f(S{QLatin1String("typingSimulator"), I, 16}, &HaldenConfig::typingSimulator);
    f(S{QLatin1String("routine"), I, 14}, &HaldenConfig::routine);
    f(S{QLatin1String("modes"), I, 2}, &HaldenConfig::modes);
    f(S{QLatin1String("mouse"), I, 1}, &HaldenConfig::mouse);
    f(S{QLatin1String("feedback"), P}, &HaldenConfig::feedback);
}

// The content of a configuration export file; both keys are required.
struct ConfigExportEnvelope {
    HaldenConfig config;
    QList<ShortcutBinding> shortcutOverrides;

    static ConfigExportEnvelope fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const ConfigExportEnvelope&) const = default;
};
