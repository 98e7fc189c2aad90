#include "VoiceTranscription/TranscriptionPrompts.h"
#include "VoiceTranscription/VocabularyCorrector.h"

#include <gtest/gtest.h>

namespace {

using Intent = TranscriptionProcessingIntent;

VocabularyEntry entry(QString term, QStringList forms, bool enabled = true) {
    return VocabularyEntry{QStringLiteral("id-") + term, std::move(term), std::move(forms), enabled};
}

TEST(TranscriptionPrompts, TextsHaveTheirLinesAndLengths) {
    const struct {
        const char* label;
        const QString& text;
        qsizetype length;
        qsizetype lines;
    } cases[] = {
        {"correction", TranscriptionPrompts::correctionSystemPrompt, 955, 9},
        {"dictation cleanup", TranscriptionPrompts::dictationCleanupPrompt, 2002, 8},
        {"screen-aware writing", TranscriptionPrompts::screenAwareWritingPrompt, 1003, 6},
        {"dictation context preamble", TranscriptionPrompts::dictationContextPreamble, 384, 1},
        {"recording context preamble", TranscriptionPrompts::recordingContextPreamble, 383, 1},
        {"vocabulary header", TranscriptionPrompts::vocabularyHeader, 246, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.text.size(), c.length);
        EXPECT_EQ(c.text.split(QLatin1Char('\n')).size(), c.lines);
        EXPECT_FALSE(c.text.startsWith(QLatin1Char('\n')));
    }
    EXPECT_TRUE(TranscriptionPrompts::vocabularyHeader.startsWith("## Preferred vocabulary\nThe user maintains"));
    EXPECT_TRUE(TranscriptionPrompts::vocabularyHeader.endsWith("guess.\n"));
    EXPECT_TRUE(TranscriptionPrompts::correctionSystemPrompt.endsWith(
        QStringLiteral("Output ONLY the corrected text \u2014 identical to the input except for minimal word substitutions.")));
}

TEST(TranscriptionPrompts, TheVocabularyBlockListsEnabledTermsWithTheirForms) {
    const QList<VocabularyEntry> vocabulary{
        entry("  GitHub ", {" get hub", "", "git hub "}),
        entry("Qt", {" ", ""}),
        entry("Off", {"of"}, false),
        entry("   ", {"blank"}),
    };
    EXPECT_EQ(TranscriptionPrompts::vocabularyInstruction(vocabulary),
              TranscriptionPrompts::vocabularyHeader + "- GitHub (may be misheard as: get hub, git hub)\n- Qt");
    EXPECT_FALSE(TranscriptionPrompts::vocabularyInstruction({entry("Off", {}, false), entry(" ", {})}));
    EXPECT_FALSE(TranscriptionPrompts::vocabularyInstruction({}));

    EXPECT_EQ(TranscriptionPrompts::lightSystemPrompt(std::nullopt, {entry("Qt", {})}),
              TranscriptionPrompts::correctionSystemPrompt + "\n\n" + TranscriptionPrompts::vocabularyHeader + "- Qt");
    EXPECT_EQ(TranscriptionPrompts::lightSystemPrompt(std::nullopt, {entry("Off", {}, false)}),
              TranscriptionPrompts::correctionSystemPrompt)
        << "nothing qualifies: the prompt ends with its last line";
}

TEST(TranscriptionPrompts, TheContextBlockFollowsTheFieldOrderAndTheIntentsPreamble) {
    RecordingContextSnapshot snapshot;
    snapshot.bundleId = "org.gnome.Evolution.desktop";
    EXPECT_EQ(TranscriptionPrompts::appendingContext(snapshot, "P", Intent::dictation), "P") << "a bundle id alone adds nothing";
    EXPECT_EQ(TranscriptionPrompts::appendingContext(std::nullopt, "P", Intent::dictation), "P");

    snapshot.clipboardText = "## not a heading\ncopied";
    EXPECT_EQ(TranscriptionPrompts::appendingContext(snapshot, "P", Intent::dictation),
              "P\n\n" + TranscriptionPrompts::dictationContextPreamble + "\n\n## Clipboard\n## not a heading\ncopied");

    snapshot = RecordingContextSnapshot{QString("Mail"), QString("id"), QString("Inbox"), QString("sel"), QString("field"),
                                        QString("clip"), QString("screen")};
    const QString block = "\n## Active application\nMail\n## Window title\nInbox\n## Selected text\nsel\n## Focused field\nfield"
                          "\n## Clipboard\nclip\n## Visible screen text (OCR)\nscreen";
    const QString dictation = TranscriptionPrompts::appendingContext(snapshot, "P", Intent::dictation);
    const QString writing = TranscriptionPrompts::appendingContext(snapshot, "P", Intent::screenAwareWriting);
    EXPECT_EQ(dictation, "P\n\n" + TranscriptionPrompts::dictationContextPreamble + "\n" + block);
    EXPECT_EQ(writing, "P\n\n" + TranscriptionPrompts::recordingContextPreamble + "\n" + block);

    EXPECT_EQ(TranscriptionPrompts::customSystemPrompt("Be brief.", snapshot, {}), "Be brief.\n\n" +
              TranscriptionPrompts::recordingContextPreamble + "\n" + block) << "a custom prompt always takes the writing preamble";
    EXPECT_TRUE(TranscriptionPrompts::improveSystemPrompt(snapshot, {}, Intent::screenAwareWriting)
                    .startsWith(TranscriptionPrompts::screenAwareWritingPrompt + "\n\n" + TranscriptionPrompts::recordingContextPreamble));
    EXPECT_TRUE(TranscriptionPrompts::improveSystemPrompt(snapshot, {entry("Qt", {})}, Intent::dictation)
                    .startsWith(TranscriptionPrompts::dictationCleanupPrompt + "\n\n" + TranscriptionPrompts::vocabularyHeader +
                                "- Qt\n\n" + TranscriptionPrompts::dictationContextPreamble));
}

TEST(VocabularyCorrector, ReplacesWholeWordsByTheTermAsWritten) {
    const struct {
        const char* label;
        QList<VocabularyEntry> vocabulary;
        QString text;
        QString expected;
    } cases[] = {
        {"a spoken form", {entry("GitHub", {"get hub"})}, "I pushed it to get hub", "I pushed it to GitHub"},
        {"the term in another case", {entry("GitHub", {"get hub"})}, "GITHUB and github", "GitHub and GitHub"},
        {"inside a longer word", {entry("Cat", {"cat"})}, "concatenate", "concatenate"},
        {"a form ending in punctuation", {entry("Doctor", {"dr."})}, "see dr.who and Dr. Ng", "see Doctorwho and Doctor Ng"},
        {"the longer form first", {entry("OpenAI", {"open", "open ai"})}, "open ai and open", "OpenAI and OpenAI"},
        {"metacharacters match literally", {entry("Cpp", {"c++", "a.b", "(x)*"})}, "c++ axb a.b (x)* (x)", "Cpp axb Cpp Cpp (x)"},
        {"a term with $1 and backslashes", {entry("$1\\1\\\\", {"money"})}, "money talks", "$1\\1\\\\ talks"},
        {"Unicode word boundaries", {entry("Strasse", {"strasse"})}, "Großstrasse strasse", "Großstrasse Strasse"},
        {"Unicode case folding", {entry("Ärger", {})}, "ÄRGER", "Ärger"},
        {"forms trimmed, empty ones ignored", {entry(" Qt ", {"  cute ", "", " "})}, "a cute app", "a Qt app"},
        {"a disabled entry", {entry("GitHub", {"get hub"}, false)}, "get hub", "get hub"},
        {"a blank term", {entry("  ", {"get hub"})}, "get hub", "get hub"},
        {"earlier entries first", {entry("Hub", {"get hub"}), entry("Center", {"hub"})}, "get hub", "Center"},
        {"an empty text", {entry("GitHub", {"get hub"})}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(VocabularyCorrector::apply(c.text, c.vocabulary), c.expected);
    }
}

} // namespace
