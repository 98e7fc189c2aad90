/*
 * Checks the engine's rules for vocabulary, history, private files and model choice by calling
 * their functions directly, without starting an engine. Most tests are tables of cases run through
 * one function, with a label that names the case that failed. The file tests work in temporary
 * folders of their own and compare what is on disk afterwards, including mode and leftovers. Time
 * is passed in as a number, so the retention limit can be tested to the millisecond.
 */
#include "ondel/EngineFiles.h"
#include "ondel/History.h"
#include "ondel/SpeechModels.h"
#include "ondel/Vocabulary.h"

#include "EngineProcess.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>
#include <sys/resource.h>

using namespace ondel;

namespace {

TEST(OndelVocabulary, FormsBecomeTheTermAsWholeWordsLongestFirst) {
    struct Case {
        const char* label;
        QList<VocabularyTerm> terms;
        QString text;
        QString expected;
    };
    const QList<VocabularyTerm> gitHub{{"GitHub", {"get hub"}}};
    // "open" stands before "open ai" in its list on purpose: replaced in that order, the text
    // would become "OpenAI ai is OpenAI". A form ending in a full stop needs no word boundary
    // after it, so "dr." matches in "dr.Who". The ß must count as a letter, or "strasse" would be
    // found inside "Großstrasse". Terms are applied in list order: "get hub actions" becomes
    // "GitHub actions", then "GitHub Actions".
    const Case cases[] = {
        {"a sounds-like form", gitHub, "I pushed it to get hub", "I pushed it to GitHub"},
        {"the term in another letter case", gitHub, "GITHUB and github", "GitHub and GitHub"},
        {"inside a longer word", {{"cat", {"cat"}}}, "concatenate", "concatenate"},
        {"no boundary after a full stop", {{"Doctor", {"dr."}}}, "ask dr.Who", "ask DoctorWho"},
        {"the longer form first", {{"OpenAI", {"open", "open ai"}}}, "open ai is open", "OpenAI is OpenAI"},
        {"metacharacters match literally", {{"C++", {"c (plus) *"}}}, "c (plus) * or c plus", "C++ or c plus"},
        {"a dollar and a backslash are inserted as written", {{"$1\\n", {"money"}}}, "money talks", "$1\\n talks"},
        {"blank forms are ignored, padded ones trimmed", {{"Quorlin", {"", "  core lin  "}}}, "core lin", "Quorlin"},
        {"a blank term changes nothing", {{"   ", {"hello"}}}, "hello", "hello"},
        {"a later term sees what an earlier one wrote", {{"GitHub", {"get hub"}}, {"GitHub Actions", {"GitHub actions"}}},
         "get hub actions", "GitHub Actions"},
        {"Unicode word characters", {{"Strasse", {"strasse"}}}, "Großstrasse und strasse", "Großstrasse und Strasse"},
        {"an empty text", gitHub, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Vocabulary::apply(c.text, c.terms), c.expected) << c.label;
}

QJsonObject entryAt(qint64 timestampMs) {
    return {{"timestamp_ms", timestampMs}, {"raw_text", "x"}, {"final_text", "x"}, {"application", QJsonValue()}, {"audio_ms", 0}};
}

TEST(OndelHistoryFile, AnEntryAtTheCutOffStaysAndOneAMillisecondOlderGoes) {
    QTemporaryDir dir;
    const QString file = dir.filePath("history.json");
    constexpr qint64 now = 10'000'000'000;
    constexpr qint64 week = 7 * 86'400'000LL;
    // A week is 604,800,000 ms, so the cut-off is 10,000,000,000 - 604,800,000 = 9,395,200,000.
    // The entry at 9,395,199,999 goes and the one at 9,395,200,000 stays.
    writeFileBytes(file, QJsonDocument(QJsonObject{{"entries", QJsonArray{entryAt(now - week - 1), entryAt(now - week)}}}).toJson());
    History history(file);
    ASSERT_TRUE(history.prune(HistoryRetention::week, now));
    ASSERT_TRUE(history.append({now, "new", "New", QStringLiteral("Mail"), 1200}, HistoryRetention::week, now));
    const QJsonArray entries = QJsonDocument::fromJson(readFileBytes(file)).object().value("entries").toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject().value("timestamp_ms").toInteger(), now - week);
    EXPECT_EQ(entries[1].toObject(), (QJsonObject{{"timestamp_ms", now}, {"raw_text", "new"}, {"final_text", "New"},
                                                  {"application", "Mail"}, {"audio_ms", 1200}}));
    EXPECT_EQ(fileMode(file), 0600);
}

TEST(OndelFiles, AnExistingFileWithAWiderModeIsRewrittenForTheOwnerAlone) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.json");
    writeFileBytes(file, "{}");
    // Widens the mode to 0644 first, so that the 0600 expected below can only come from the
    // rewrite.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    ASSERT_TRUE(EngineFiles::writePrivateJson(file, {{"history_retention", "day"}}));
    EXPECT_EQ(fileMode(file), 0600);
    EXPECT_EQ(EngineFiles::loadJsonObject(file, 1024), (QJsonObject{{"history_retention", "day"}}));
    // A missing file gives nullopt, which a caller can tell from a file holding an empty object.
    EXPECT_EQ(EngineFiles::loadJsonObject(dir.filePath("missing.json"), 1024), std::nullopt);
}

// The kernel refuses every byte written to a file while it lives, as a full disk does (the file size limit, its
// signal ignored so that the write fails instead).
class NoRoomForFiles {
public:
    // The order matters. The old limit is read first so that it can be put back, and the signal is
    // ignored before the limit drops, since by default SIGXFSZ ends the process. Only the soft
    // limit becomes 0: a lowered hard limit could not be raised again without privileges.
    NoRoomForFiles() {
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, m_limit.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    // The limit goes back up before the signal gets its old handler, so no write in between can
    // end the process.
    ~NoRoomForFiles() {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    // False when the limit could not be lowered. The test asserts it, as writes would then succeed
    // for the wrong reason.
    bool set() const { return m_set; }

private:
    rlimit m_limit{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_set = false;
};

TEST(OndelFiles, AWriteTheDiskRefusesSaysSoAndLeavesTheOldFileOrNone) {
    QTemporaryDir dir;
    const QString old = dir.filePath("settings.json");
    writeFileBytes(old, "{\"a\":1}");
    const QString fresh = dir.filePath("plan.json");
    struct Case {
        const char* label;
        QString path;
        QByteArray bytes;
    } cases[] = {
        {"a small file, held back until the commit", fresh, "{\"small\":true}"},
        {"a large one, written at once", fresh, QByteArray(256 << 10, ' ')},
        {"over an old file", old, "{\"b\":2}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts as true so that only a reported failure passes. It lives outside the block
        // because the limit holds for the whole process: the checks run once it is lifted, when
        // their own output can be written again.
        bool written = true;
        {
            const NoRoomForFiles full;
            ASSERT_TRUE(full.set());
            written = EngineFiles::writePrivate(c.path, c.bytes);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(QFileInfo::exists(fresh)) << "no empty or partial file";
        EXPECT_EQ(readFileBytes(old), "{\"a\":1}");
        // Hidden files are listed too, so a leftover temporary file whose name begins with a dot
        // is also found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"}) << "no temporary file left";
    }
    EXPECT_TRUE(EngineFiles::writePrivate(fresh, "{}")) << "with room again";
}

TEST(OndelModels, AStartFindsTheModelByNameOrLanguage) {
    const QList<EngineModel> models{{"sphinx_en_us", "CMU Sphinx English", "en", "en-US", "/m", 1},
                                    {"sphinx_de", "CMU Sphinx German", "de", "de", "/m", 1}};
    struct Case {
        const char* label;
        std::optional<QString> selected, model, language;
        std::optional<QString> chosen;
    };
    // A model asked for by name must be there, while a remembered selection that is gone falls
    // back to the first model. A language is matched without its region, so "de-DE" finds the
    // model for "de", and one that no model speaks gives nothing instead of a fallback.
    const Case cases[] = {
        {"nothing asked: the first", {}, {}, {}, "sphinx_en_us"},
        {"nothing asked: the selected one", "sphinx_de", {}, {}, "sphinx_de"},
        {"a selection that is gone", "parakeet_v3", {}, {}, "sphinx_en_us"},
        {"by name", {}, "sphinx_de", {}, "sphinx_de"},
        {"by name, not installed", {}, "parakeet_v3", {}, std::nullopt},
        {"a language the selected one speaks", "sphinx_de", {}, "de-DE", "sphinx_de"},
        {"a language another one speaks", {}, {}, "de", "sphinx_de"},
        {"a language none speaks", {}, {}, "fr", std::nullopt},
        {"auto is no language", "sphinx_de", {}, "auto", "sphinx_de"},
    };
    for (const Case& c : cases) {
        const auto model = SpeechModels::forStart(models, c.selected, c.model, c.language);
        EXPECT_EQ(model ? std::optional<QString>(model->id) : std::nullopt, c.chosen) << c.label;
    }
    // With no models installed there is nothing to fall back to, even when nothing particular is
    // asked for.
    EXPECT_FALSE(SpeechModels::forStart({}, {}, {}, {}).has_value());
}

} // namespace
