#include "HaldenCore/Sections/HelpDocument.h"
#include "HaldenCore/Sections/IntegrationDescriptor.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

struct DocumentShape {
    HelpDocument (*make)();
    const char* id;
    // Per section: bullets and examples.
    QList<std::pair<int, int>> counts;
};

QList<DocumentShape> shapes() {
    return {
        {HelpDocument::keyboard, "keyboard", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {HelpDocument::aiProcessing, "aiProcessing", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {HelpDocument::voiceTranscription, "voiceTranscription", {{4, 0}, {7, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {HelpDocument::github, "github", {{0, 0}, {0, 0}}},
        {HelpDocument::textCleanup, "textCleanup", {{6, 0}, {0, 0}}},
        {HelpDocument::typingSimulator, "typingSimulator", {{3, 0}, {3, 0}, {2, 0}}},
        {HelpDocument::whatsApp, "whatsapp", {{0, 0}, {0, 0}}},
        {HelpDocument::obsidian, "obsidian", {{0, 0}, {0, 0}}},
        {HelpDocument::betterDisplay, "betterDisplay", {{0, 0}, {0, 0}}},
        {HelpDocument::homeAssistant, "homeAssistant", {{0, 0}, {0, 0}, {0, 0}}},
        {HelpDocument::reachy, "reachy", {{0, 0}, {0, 0}, {0, 0}}},
        {HelpDocument::yourls, "yourls", {{0, 0}, {0, 0}}},
        {HelpDocument::timeTracking, "timeTracking", {{0, 0}, {0, 0}, {0, 5}, {0, 4}, {0, 0}}},
        {HelpDocument::shortcuts, "shortcuts", {{0, 0}, {0, 0}, {0, 0}}},
        {HelpDocument::routine, "routine", {{4, 0}, {5, 0}, {0, 0}, {3, 0}}},
        {HelpDocument::tasks, "tasks", {{5, 2}, {4, 0}, {0, 0}, {4, 0}, {0, 0}, {3, 1}, {4, 0}}},
        {HelpDocument::mouse, "mouse", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {HelpDocument::modes, "modes", {{3, 0}, {0, 1}, {0, 0}}},
    };
}

TEST(HelpDocument, EveryDocumentHasItsShape) {
    QSet<QString> ids;
    for (const DocumentShape& shape : shapes()) {
        const HelpDocument doc = shape.make();
        ids.insert(doc.id);
        EXPECT_EQ(doc.id, shape.id);
        EXPECT_FALSE(doc.title.isEmpty() || doc.summary.isEmpty()) << shape.id;
        ASSERT_EQ(doc.sections.size(), shape.counts.size()) << shape.id;
        for (qsizetype i = 0; i < doc.sections.size(); ++i) {
            const HelpSection& s = doc.sections[i];
            EXPECT_FALSE(s.title.trimmed().isEmpty()) << shape.id << " " << i;
            EXPECT_FALSE(s.body.trimmed().isEmpty()) << shape.id << " " << qPrintable(s.title);
            EXPECT_EQ(s.bullets.size(), shape.counts[i].first) << shape.id << " " << qPrintable(s.title);
            EXPECT_EQ(s.examples.size(), shape.counts[i].second) << shape.id << " " << qPrintable(s.title);
            for (const HelpExample& e : s.examples) EXPECT_FALSE(e.value.isEmpty());
        }
        EXPECT_EQ(shape.make(), doc); // made once, equal copies
    }
    EXPECT_EQ(ids.size(), 18);
}

TEST(HelpDocument, ExamplesAndExactTexts) {
    const HelpDocument tasks = HelpDocument::tasks();
    for (const HelpExample& e : tasks.sections[0].examples) EXPECT_FALSE(e.label) << qPrintable(e.value);
    EXPECT_EQ(tasks.sections[0].examples[1].value, "task submit report in 2 weeks remind 5 days before");
    EXPECT_EQ(tasks.sections[5].examples[0], HelpExample("Authorization: Bearer <token>", QString("Header")));

    const HelpDocument time = HelpDocument::timeTracking();
    EXPECT_EQ(time.sections[2].examples[3], HelpExample("1h30, 1h30m, 1h 30m, 1:30", QString("1 hour 30 minutes")));
    EXPECT_EQ(time.sections[3].examples[1], HelpExample("at 3:30pm 45", QString("14:45 to 15:30")));
    EXPECT_TRUE(time.sections[2].body.contains(QString::fromUtf8("für")));

    EXPECT_EQ(HelpDocument::modes().sections[1].examples[0],
              HelpExample("/minecraft/runtime/", QString("Minecraft: Java Edition")));
    EXPECT_TRUE(HelpDocument::shortcuts().sections[0].body.contains(QString::fromUtf8("press Alt+Enter to open it")));

    // The confirmation sentences are the ones the break feature asks for.
    const QStringList bypasses = HelpDocument::routine().sections[3].bullets;
    EXPECT_TRUE(bypasses[1].contains("I am skipping this break"));
    EXPECT_TRUE(bypasses[2].contains("I am pausing my routine"));
    EXPECT_EQ(HelpDocument::whatsApp().id, "whatsapp");
}

TEST(IntegrationCatalogue, SeventeenEntriesInStoreOrder) {
    const QList<IntegrationDescriptor> all = IntegrationDescriptor::builtIn();
    QStringList ids;
    for (const IntegrationDescriptor& d : all) {
        ids << d.id;
        EXPECT_EQ(d.author, "Quorlin");
        EXPECT_EQ(d.version, "1.0");
        EXPECT_TRUE(d.canDisable);
        ASSERT_TRUE(d.helpDocument) << qPrintable(d.id);
        EXPECT_FALSE(d.description.isEmpty());
    }
    EXPECT_EQ(ids, QStringList({"keyboard", "mouse", "modes", "aiProcessing", "github", "whatsapp", "obsidian",
                                "betterDisplay", "homeAssistant", "reachy", "yourls", "timeTracking", "shortcuts",
                                "tasks", "routine", "textCleanup", "typingSimulator"}));
    // Each entry carries the help document of the same member; only dictation's document is left over.
    EXPECT_EQ(*IntegrationDescriptor::tasks().helpDocument, HelpDocument::tasks());
    EXPECT_EQ(*IntegrationDescriptor::whatsApp().helpDocument, HelpDocument::whatsApp());
    for (const IntegrationDescriptor& d : all) EXPECT_EQ(d.helpDocument->id, d.id);

    EXPECT_EQ(IntegrationDescriptor::keyboard().externalAppName, QString("Kanata + Espanso"));
    EXPECT_EQ(IntegrationDescriptor::shortcuts().externalAppName, QString("Shortcuts"));
    EXPECT_FALSE(IntegrationDescriptor::tasks().externalAppName);
    EXPECT_FALSE(IntegrationDescriptor::betterDisplay().externalAppName) << "the desktop's own display control needs no tool";
    EXPECT_EQ(IntegrationDescriptor::aiProcessing().category, IntegrationCategory::ai);
    EXPECT_EQ(IntegrationDescriptor::reachy().category, IntegrationCategory::home);
    EXPECT_EQ(IntegrationDescriptor::betterDisplay().icon, "display");
    EXPECT_TRUE(IntegrationDescriptor::homeAssistant().description.contains(QString::fromUtf8(" — straight")));
    EXPECT_TRUE(IntegrationDescriptor::shortcuts().description.endsWith(QString::fromUtf8("with Alt+Enter.")));
}

TEST(IntegrationCategory, RawValuesAreTitles) {
    EXPECT_EQ(Json::fromRawValue<IntegrationCategory>("AI"), IntegrationCategory::ai);
    EXPECT_FALSE(Json::fromRawValue<IntegrationCategory>("ai"));
    EXPECT_EQ(Json::rawValue(IntegrationCategory::home), "Home");
    EXPECT_EQ(icon(IntegrationCategory::productivity), "bolt");
    EXPECT_EQ(Json::allCases<IntegrationCategory>().size(), 6u);
    EXPECT_EQ(Json::decodeValue<IntegrationCategory>(QJsonValue("Developer")).value(), IntegrationCategory::developer);
}

} // namespace
