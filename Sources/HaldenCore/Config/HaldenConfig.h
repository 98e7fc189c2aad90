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
    // The modes section as the modes module sees it: without mouse profiles while the mouse section is off.
    ModesConfig effectiveModes() const;
};

// The content of a configuration export file; both keys are required.
struct ConfigExportEnvelope {
    HaldenConfig config;
    QList<ShortcutBinding> shortcutOverrides;

    static ConfigExportEnvelope fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const ConfigExportEnvelope&) const = default;
};
