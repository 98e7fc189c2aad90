/*
 * Checks the module table's contract through its public queries. The first test pins the two
 * orders the table hands out, the second where single rows take their enabled flag from. The last
 * one walks the rows and ties them to the configuration by switching one section at a time. A
 * renamed module id or section key therefore has to change here, in the table and in the
 * configuration together.
 */
#include "Halden/Coordinator/ModuleTable.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <gtest/gtest.h>

namespace {
QStringList ids(const QList<ModuleTable::Row>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.id;
    return out;
}
} // namespace

TEST(ModuleTable, ActivationAndCreationOrders) {
    const QStringList activation{"windowManagement", "commandPalette", "clipboardManager", "applicationLauncher",
                                 "aiTextProcessing", "downloadsPaste", "github", "whatsapp", "timer", "systemSettings",
                                 "obsidian", "betterDisplay", "homeAssistant", "reachy", "yourls", "timeTracking",
                                 "shortcuts", "tasks", "voiceTranscription", "typingSimulator", "textCleanup",
                                 "routine", "modes"};
    EXPECT_EQ(ids(ModuleTable::rows()), activation);

    // The creation order is the activation order with one move: voiceTranscription goes from index
    // 18 to 12, straight after betterDisplay at 11 and before homeAssistant.
    QStringList creation = activation;
    creation.removeOne("voiceTranscription");
    creation.insert(creation.indexOf("betterDisplay") + 1, "voiceTranscription");
    EXPECT_EQ(ids(ModuleTable::creationOrder()), creation);
}

TEST(ModuleTable, EnabledSources) {
    using E = ModuleTable::EnabledSource;
    for (const QString id : {"commandPalette", "downloadsPaste", "systemSettings"})
        EXPECT_EQ(ModuleTable::row(id)->enabledSource, E::keepsOwn) << id.toStdString();
    EXPECT_EQ(ModuleTable::row("timer")->enabledSource, E::always);
    EXPECT_EQ(ModuleTable::row("clipboardManager")->section, "clipboard");
    EXPECT_EQ(ModuleTable::row("voiceTranscription")->section, "transcription");
    EXPECT_EQ(ModuleTable::row("aiTextProcessing")->section, "aiProcessing");
    // An unknown id gives a null pointer. The checks above dereference the result directly, so an
    // id missing from the table would crash them instead of failing them.
    EXPECT_EQ(ModuleTable::row("nope"), nullptr);
}

// Every row that takes its flag from a section names a section of the configuration that has one: switching that
// section on, and only that one, switches the row's module on.
TEST(ModuleTable, SectionRowsNameSectionsWithAnEnabledFlag) {
    for (const ModuleTable::Row& row : ModuleTable::rows()) {
        if (row.enabledSource != ModuleTable::EnabledSource::section) continue;
        ASSERT_TRUE(HaldenConfig::memberKeys.contains(row.section)) << row.id.toStdString();
        HaldenConfig config;
        config.forEachSection([&](const HaldenConfig::SectionInfo& info, auto& section) {
            // Both values are written, true for the row's section and false for the others, so the
            // defaults of a new configuration don't influence the result. Sections without the
            // member are skipped at compile time.
            if constexpr (requires { section.enabled; }) section.enabled = info.key == row.section;
        });
        EXPECT_TRUE(config.sectionEnabled(row.section)) << row.id.toStdString();
        for (const ModuleTable::Row& other : ModuleTable::rows()) {
            // Rows that share this row's section are left out, because they are switched on with
            // it.
            if (other.enabledSource == ModuleTable::EnabledSource::section && other.section != row.section) {
                EXPECT_FALSE(config.sectionEnabled(other.section)) << row.id.toStdString() << " " << other.id.toStdString();
            }
        }
    }
}
