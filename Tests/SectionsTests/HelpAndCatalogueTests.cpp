/*
 * Holds the help documents and the integration catalogue against tables kept here. One table pairs
 * each section's help function with its id and outline, and the first test calls every function
 * and walks through its sections. The later tests pin selected sentences and examples, the order
 * and shared fields of the catalogue, and the link between an entry and its document. Adding a
 * section, bullet, example or integration therefore means updating the tables too.
 */
#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The expected outline of one help document. The list of counts has one pair per section, so its
// length is also the expected number of sections.
struct DocumentShape {
    // Stored as a function pointer, not as a finished document, so the test can call it twice and
    // compare the results.
    HelpDocument (*make)();
    const char* id;
    // Per section: bullets and examples.
    QList<std::pair<int, int>> counts;
};

// Read a row as follows: "tasks" expects seven sections, the first with five bullets and two
// examples, the sixth with three bullets and one example.
QList<DocumentShape> shapes() {
    return {
        {KeyboardIntegrationConfig::help, "keyboard", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {AIProcessingConfig::help, "aiProcessing", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {TranscriptionConfig::help, "voiceTranscription", {{4, 0}, {7, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {GitHubConfig::help, "github", {{0, 0}, {0, 0}}},
        {TextCleanupConfig::help, "textCleanup", {{6, 0}, {0, 0}}},
        {TypingSimulatorConfig::help, "typingSimulator", {{3, 0}, {3, 0}, {2, 0}}},
        {WhatsAppConfig::help, "whatsapp", {{0, 0}, {0, 0}}},
        {ObsidianConfig::help, "obsidian", {{0, 0}, {0, 0}}},
        {BetterDisplayConfig::help, "betterDisplay", {{0, 0}, {0, 0}}},
        {HomeAssistantConfig::help, "homeAssistant", {{0, 0}, {0, 0}, {0, 0}}},
        {ReachyConfig::help, "reachy", {{0, 0}, {0, 0}, {0, 0}}},
        {YourlsConfig::help, "yourls", {{0, 0}, {0, 0}}},
        {TimeTrackingConfig::help, "timeTracking", {{0, 0}, {0, 0}, {0, 5}, {0, 4}, {0, 0}}},
        {ShortcutsConfig::help, "shortcuts", {{0, 0}, {0, 0}, {0, 0}}},
        {RoutineConfig::help, "routine", {{4, 0}, {5, 0}, {0, 0}, {3, 0}}},
        {TaskIntegrationConfig::help, "tasks", {{5, 2}, {4, 0}, {0, 0}, {4, 0}, {0, 0}, {3, 1}, {4, 0}}},
        {MouseConfig::help, "mouse", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {ModesConfig::help, "modes", {{3, 0}, {0, 1}, {0, 0}}},
    };
}

TEST(HelpDocument, EveryDocumentHasItsShape) {
    QSet<QString> ids;
    for (const DocumentShape& shape : shapes()) {
        const HelpDocument doc = shape.make();
        ids.insert(doc.id);
        EXPECT_EQ(doc.id, shape.id);
        EXPECT_FALSE(doc.title.isEmpty() || doc.summary.isEmpty()) << shape.id;
        // Must end the test on a mismatch, since the loop uses the same index for both lists and
        // would run past the shorter one.
        ASSERT_EQ(doc.sections.size(), shape.counts.size()) << shape.id;
        for (qsizetype i = 0; i < doc.sections.size(); ++i) {
            const HelpSection& s = doc.sections[i];
            EXPECT_FALSE(s.title.trimmed().isEmpty()) << shape.id << " " << i;
            // Trimming makes a text of nothing but blanks fail as well.
            EXPECT_FALSE(s.body.trimmed().isEmpty()) << shape.id << " " << qPrintable(s.title);
            EXPECT_EQ(s.bullets.size(), shape.counts[i].first) << shape.id << " " << qPrintable(s.title);
            EXPECT_EQ(s.examples.size(), shape.counts[i].second) << shape.id << " " << qPrintable(s.title);
            for (const HelpExample& e : s.examples) EXPECT_FALSE(e.value.isEmpty());
        }
        EXPECT_EQ(shape.make(), doc); // made once, equal copies
    }
    // The set drops duplicates, so reaching 18 also proves that no two documents share an id.
    EXPECT_EQ(ids.size(), 18);
}

TEST(HelpDocument, ExamplesAndExactTexts) {
    // Kept in a named variable because help() returns by value; looping straight over a member of
    // the returned temporary could leave the loop reading a destroyed object.
    const HelpDocument tasks = TaskIntegrationConfig::help();
    for (const HelpExample& e : tasks.sections[0].examples) EXPECT_FALSE(e.label) << qPrintable(e.value);
    // The fixed indexes here and below rely on the outline in shapes(); moving a section or
    // example means adjusting them.
    EXPECT_EQ(tasks.sections[0].examples[1].value, "task submit report in 2 weeks remind 5 days before");
    EXPECT_EQ(tasks.sections[5].examples[0], HelpExample("Authorization: Bearer <token>", QString("Header")));

    const HelpDocument time = TimeTrackingConfig::help();
    EXPECT_EQ(time.sections[2].examples[3], HelpExample("1h30, 1h30m, 1h 30m, 1:30", QString("1 hour 30 minutes")));
    // The given time is the end of the entry, not its start: 45 minutes back from 15:30 is 14:45.
    EXPECT_EQ(time.sections[3].examples[1], HelpExample("at 3:30pm 45", QString("14:45 to 15:30")));
    EXPECT_TRUE(time.sections[2].body.contains(QString::fromUtf8("für")));

    EXPECT_EQ(ModesConfig::help().sections[1].examples[0],
              HelpExample("/minecraft/runtime/", QString("Minecraft: Java Edition")));
    EXPECT_TRUE(ShortcutsConfig::help().sections[0].body.contains(QString::fromUtf8("press Alt+Enter to open it")));

    // The confirmation sentences are the ones the break feature asks for.
    const QStringList bypasses = RoutineConfig::help().sections[3].bullets;
    EXPECT_TRUE(bypasses[1].contains("I am skipping this break"));
    EXPECT_TRUE(bypasses[2].contains("I am pausing my routine"));
    EXPECT_EQ(WhatsAppConfig::help().id, "whatsapp");
}

// Comparing lists, not sets, makes the order part of what is checked. The 17 entries are the 18
// documents above without "voiceTranscription".
TEST(IntegrationCatalogue, SeventeenEntriesInStoreOrder) {
    const QList<IntegrationDescriptor> all = HaldenConfig::integrations();
    QStringList ids;
    for (const IntegrationDescriptor& d : all) {
        ids << d.id;
        EXPECT_EQ(d.author, "Quorlin");
        EXPECT_EQ(d.version, "1.0");
        EXPECT_TRUE(d.canDisable);
        // Ends the test if a document is missing, because the loop further down dereferences it
        // for every entry.
        ASSERT_TRUE(d.helpDocument) << qPrintable(d.id);
        EXPECT_FALSE(d.description.isEmpty());
    }
    EXPECT_EQ(ids, QStringList({"keyboard", "mouse", "modes", "aiProcessing", "github", "whatsapp", "obsidian",
                                "betterDisplay", "homeAssistant", "reachy", "yourls", "timeTracking", "shortcuts",
                                "tasks", "routine", "textCleanup", "typingSimulator"}));
    // Each entry carries the help document of the same member; only dictation's document is left over.
    EXPECT_EQ(*TaskIntegrationConfig::descriptor().helpDocument, TaskIntegrationConfig::help());
    EXPECT_EQ(*WhatsAppConfig::descriptor().helpDocument, WhatsAppConfig::help());
    // Catches an entry that was given the help document of another integration.
    for (const IntegrationDescriptor& d : all) EXPECT_EQ(d.helpDocument->id, d.id);

    EXPECT_EQ(KeyboardIntegrationConfig::descriptor().externalAppName, QString("Kanata + Espanso"));
    EXPECT_EQ(ShortcutsConfig::descriptor().externalAppName, QString("Shortcuts"));
    // No external app is expressed as an unset value, so callers have to check before showing a
    // name.
    EXPECT_FALSE(TaskIntegrationConfig::descriptor().externalAppName);
    EXPECT_FALSE(BetterDisplayConfig::descriptor().externalAppName) << "the desktop's own display control needs no tool";
    EXPECT_EQ(AIProcessingConfig::descriptor().category, IntegrationCategory::ai);
    EXPECT_EQ(ReachyConfig::descriptor().category, IntegrationCategory::home);
    EXPECT_EQ(BetterDisplayConfig::descriptor().icon, "display");
    EXPECT_TRUE(HomeAssistantConfig::descriptor().description.contains(QString::fromUtf8(" — straight")));
    EXPECT_TRUE(ShortcutsConfig::descriptor().description.endsWith(QString::fromUtf8("with Alt+Enter.")));
}

TEST(IntegrationCategory, RawValuesAreTitles) {
    // The lookup takes the stored title, not the enumerator's name, and is case-sensitive: "AI" is
    // found, "ai" is not.
    EXPECT_EQ(Json::fromRawValue<IntegrationCategory>("AI"), IntegrationCategory::ai);
    EXPECT_FALSE(Json::fromRawValue<IntegrationCategory>("ai"));
    EXPECT_EQ(Json::rawValue(IntegrationCategory::home), "Home");
    EXPECT_EQ(icon(IntegrationCategory::productivity), "bolt");
    // The count has to be raised whenever a category is added; the unsigned literal matches the
    // type of size().
    EXPECT_EQ(Json::allCases<IntegrationCategory>().size(), 6u);
    // Decoding from JSON goes by the same titles, so renaming one changes which stored values can
    // be read.
    EXPECT_EQ(Json::decodeValue<IntegrationCategory>(QJsonValue("Developer")).value(), IntegrationCategory::developer);
}

} // namespace
