/*
 * Checks how a speech model is selected from language tags, how model folders are recognized on
 * disk, and what the helper prints about them. The selection tests pass made-up lists and an
 * explicit current locale, so neither the machine's models nor its language settings matter. The
 * folder test builds a tree of empty files and follows one found model into a status query. The
 * last two tests start the helper as a process and compare its JSON, the first against the
 * machine's own models and the second against an empty folder.
 */
#include "Fixtures.h"
#include "HelperRun.h"

#include "pennet-helper/SpeechModel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace pennet;

namespace {

// Only the tag is filled in and the four other members stay empty, so a choice made from this list
// can rest on nothing but the tags.
QList<SpeechModelFiles> models(const QStringList& tags) {
    QList<SpeechModelFiles> list;
    for (const QString& t : tags) list.append({t, {}, {}, {}, {}});
    return list;
}

// An explicit preference is held to its region, while the current locale may settle for another
// region of its language. So a preference for de-AT passes over de-DE and leaves the decision to
// en_GB, yet a current locale of fr_CA accepts fr-FR. When neither matches, en-US is taken if it
// is offered, and otherwise there is no choice at all.
TEST(HelperSpeechChoice, PrefersTheMaximalFormThenTheCurrentLocaleThenEnUS) {
    struct Case {
        const char* label;
        QStringList supported;
        std::optional<QString> preferred;
        QString current;
        std::optional<QString> chosen; // BCP-47
    };
    // The order within a supported list matters: for fr_CH both fr-BE and fr-FR share only the
    // language, and fr-BE wins because it stands first.
    const Case cases[] = {
        {"en means en-US", {"en-GB", "en-US"}, "en", "fr_FR", "en-US"},
        {"exact preference", {"de-DE", "en-US"}, "de-DE", "en_US", "de-DE"},
        {"underscore preference", {"de-DE", "en-US"}, "de_DE", "en_US", "de-DE"},
        {"de-AT is not de-DE: the current locale decides", {"de-DE", "en-GB"}, "de-AT", "en_GB", "en-GB"},
        {"fr_CA picks fr-FR by language", {"en-US", "fr-FR"}, std::nullopt, "fr_CA", "fr-FR"},
        {"same language and region first", {"fr-BE", "fr-CA", "fr-FR"}, std::nullopt, "fr_CA", "fr-CA"},
        {"the first of the language otherwise", {"fr-BE", "fr-FR"}, std::nullopt, "fr_CH", "fr-BE"},
        {"an unknown language falls to en-US", {"de-DE", "en-US"}, std::nullopt, "ja_JP", "en-US"},
        {"the C locale falls to en-US", {"de-DE", "en-US"}, std::nullopt, "C", "en-US"},
        {"no en-US: nothing", {"de-DE"}, std::nullopt, "ja_JP", std::nullopt},
        {"an unreadable preference is dropped", {"en-US"}, "zz-Qq", "C", "en-US"},
        {"no models", {}, "en-US", "en_US", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto choice = SpeechModel::choose(c.preferred, models(c.supported), QLocale(c.current));
        // A case without an expected tag ends here, since the checks below dereference both
        // optionals.
        if (!c.chosen) {
            EXPECT_FALSE(choice.has_value()) << c.label;
            continue;
        }
        // An empty choice must end the test here, because the next lines read through it; the
        // cases after it are then not run.
        ASSERT_TRUE(choice.has_value()) << c.label;
        EXPECT_EQ(choice->model.bcp47, *c.chosen) << c.label;
        // QLocale names use an underscore where the tag has a hyphen, so "de-DE" is compared as
        // "de_DE". The replacement works on a temporary copy and leaves the case unchanged.
        EXPECT_EQ(choice->locale.name(), QString(*c.chosen).replace(u'-', u'_')) << c.label;
        // The choice carries the whole list of offered tags in its given order, not just the
        // chosen one.
        EXPECT_EQ(choice->supported, c.supported) << c.label;
    }
}

// With both French tags offered, the preference for fr-CA outranks the current locale fr_BE. With
// fr-FR alone, the result still shares the language of the current locale fr_CA. An empty list
// gives no tag, even for en_US.
TEST(HelperSpeechChoice, PickTakesTheEquivalentOnlyWhenOffered) {
    EXPECT_EQ(SpeechModel::pick({"fr-CA", "fr-FR"}, QString("fr-CA"), QLocale("fr_BE")), std::optional<QString>("fr-CA"));
    EXPECT_EQ(SpeechModel::pick({"fr-FR"}, QString("fr-CA"), QLocale("fr_CA")), std::optional<QString>("fr-FR"));
    EXPECT_EQ(SpeechModel::pick({}, std::nullopt, QLocale("en_US")), std::nullopt);
}

// Parent folders are made first because opening a QFile does not create them. The assertion
// returns from this function only, so a test goes on after a failed touch and fails later at its
// own checks.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The files are all empty, so a model is recognized by file names and layout, not by contents.
TEST(HelperSpeechModels, AreFoldersWithAllThreePartsNamedByLocale) {
    QTemporaryDir root;
    const auto at = [&](const QString& rel) { return root.filePath(rel); };
    // Complete, laid out as pocketsphinx-en-us does.
    touch(at("en-us/en-us/mdef"));
    touch(at("en-us/en-us/means"));
    touch(at("en-us/en-us-phone.lm.bin"));
    touch(at("en-us/en-us.lm.bin"));
    touch(at("en-us/cmudict-en-us.dict"));
    // Complete, with the acoustic model in the folder itself and only a phone model beside the word model.
    touch(at("de_DE/mdef"));
    touch(at("de_DE/means"));
    // This phone model sorts by name before voxforge.lm, so a search that simply took the first
    // language model would return the wrong file.
    touch(at("de_DE/a-phone.lm.bin"));
    touch(at("de_DE/voxforge.lm"));
    touch(at("de_DE/de.dic"));
    // No dictionary; no language model but a phone model; no locale name.
    touch(at("fr-fr/fr/mdef"));
    touch(at("fr-fr/fr/means"));
    touch(at("fr-fr/fr.lm.bin"));
    touch(at("es-es/es/mdef"));
    touch(at("es-es/es/means"));
    touch(at("es-es/es-phone.lm.bin"));
    touch(at("es-es/es.dict"));
    touch(at("model/m/mdef"));
    touch(at("model/m/means"));
    touch(at("model/m.lm.bin"));
    touch(at("model/m.dict"));

    const auto found = SpeechModel::installedModels(root.path());
    // The size is asserted because the checks below index both entries. They also expect de-DE
    // first, although its folder was created second.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].bcp47, "de-DE");
    // The acoustic model is the folder that directly holds mdef and means: the locale folder
    // itself here, a subfolder for en-US.
    EXPECT_EQ(found[0].acousticModel, at("de_DE"));
    EXPECT_EQ(found[0].languageModel, at("de_DE/voxforge.lm"));
    EXPECT_EQ(found[0].dictionary, at("de_DE/de.dic"));
    EXPECT_EQ(found[1].bcp47, "en-US");
    EXPECT_EQ(found[1].acousticModel, at("en-us/en-us"));
    EXPECT_EQ(found[1].languageModel, at("en-us/en-us.lm.bin"));
    EXPECT_EQ(found[1].dictionary, at("en-us/cmudict-en-us.dict"));

    SpeechChoice choice;
    // Only the model is set; the status is reached without the choice's locale or its supported
    // list.
    choice.model = found[1];
    EXPECT_EQ(SpeechModel::status(choice), "installed");
    // The choice object stays the same and only the disk changes, so the status has to look at the
    // files again on each call.
    QFile::remove(found[1].dictionary);
    EXPECT_EQ(SpeechModel::status(choice), "unsupported");
}

TEST(HelperSpeechModels, TheInstalledEnglishModelIsReportedOnce) {
    const HelperOutcome run = runPennetHelper({"speech-model", "--install", "--locale", "en"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines().size(), 1);
    const QJsonObject line = run.object();
    // A missing model is not a failure of the helper: the exit status above is 0 in that case too,
    // and only this field tells the two apart.
    if (line.value("status") == "unsupported") GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    EXPECT_EQ(line, (QJsonObject{{"engine", "PocketSphinx"}, {"locale", "en_US"}, {"locales", QJsonArray{"en-US"}}, {"status", "installed"}}));
}

TEST(HelperSpeechModels, WithoutModelsTheReportHoldsOnlyLocalesAndStatus) {
    QTemporaryDir empty;
    // The variable points the helper at an empty folder, so models installed on the machine cannot
    // change the result.
    const HelperOutcome run = runPennetHelper({"speech-model", "--install"}, [&](QProcessEnvironment& env) {
        env.insert("PENNET_SPEECH_MODELS", empty.path());
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    // Comparing the raw bytes also fixes the key order and the single closing newline, and rules
    // out an engine or locale key.
    EXPECT_EQ(run.out, "{\"locales\":[],\"status\":\"unsupported\"}\n");
}

} // namespace
