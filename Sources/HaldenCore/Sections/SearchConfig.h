#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Palette/CommandItem.h"

#include <QSet>
#include <QString>

// A source of the palette's general (unfiltered) search.
enum class GeneralSearchSource {
    apps, commands, clipboard, files, web, ai, calculator, timer, github, whatsapp, obsidian, homeAssistant,
    reachy, betterDisplay, systemSettings,
};

template <> struct Json::EnumTraits<GeneralSearchSource> {
    using E = GeneralSearchSource;
    static constexpr std::string_view name = "GeneralSearchSource";
    static constexpr std::array<std::pair<E, std::string_view>, 15> cases{{
        {E::apps, "apps"}, {E::commands, "commands"}, {E::clipboard, "clipboard"}, {E::files, "files"},
        {E::web, "web"}, {E::ai, "ai"}, {E::calculator, "calculator"}, {E::timer, "timer"}, {E::github, "github"},
        {E::whatsapp, "whatsapp"}, {E::obsidian, "obsidian"}, {E::homeAssistant, "homeAssistant"},
        {E::reachy, "reachy"}, {E::betterDisplay, "betterDisplay"}, {E::systemSettings, "systemSettings"},
    }};
};

QString displayName(GeneralSearchSource source);
QString iconName(GeneralSearchSource source); // a system symbol name
QString offHint(GeneralSearchSource source);  // shown under a source that is switched off
// The root key of the section whose `enabled` flag lists the source in the settings; empty for one always listed.
QString gatingSection(GeneralSearchSource source);

// The source a palette entry belongs to: by module first, then by category.
GeneralSearchSource generalSearchSource(const CommandItem& item);

// The "search" section: the palette's trigger texts, display switches and general-search sources.
// Triggers are stored as given (no trimming, no checks); the palette interprets them.
struct SearchConfig {
    static constexpr qint64 minFileSearchLength = 1;
    static constexpr qint64 maxFileSearchLength = 6;

    QString commandTrigger = QStringLiteral(">");
    QString appTrigger = QStringLiteral("@");
    QString clipboardTrigger = QStringLiteral("#");
    QString aiTrigger = QStringLiteral("/");
    QString fileTrigger = QStringLiteral("!");
    QString webTrigger = QStringLiteral(".");
    QString githubTrigger = QStringLiteral("gh ");
    QString whatsappTrigger = QStringLiteral("wa ");
    QString obsidianTrigger = QStringLiteral("ob ");
    QString timerTrigger = QStringLiteral("t ");
    QString betterDisplayTrigger = QStringLiteral("bd ");
    QString homeAssistantTrigger = QStringLiteral("ha ");
    QString timeTrackingTrigger = QStringLiteral("tt ");
    bool showFilterHints = true;
    bool showPaletteLogo = true;
    QSet<GeneralSearchSource> disabledGeneralSources;
    // Clamped to 1...6 when decoded or passed through clampedFileSearchMinLength; assignment keeps any value.
    qint64 generalFileSearchMinLength = 2;

    static qint64 clampedFileSearchMinLength(qint64 length);

    bool isGeneralSourceEnabled(GeneralSearchSource source) const { return !disabledGeneralSources.contains(source); }
    bool allowsInGeneralSearch(const CommandItem& item) const { return isGeneralSourceEnabled(generalSearchSource(item)); }

    static SearchConfig fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const SearchConfig&) const = default;
};
