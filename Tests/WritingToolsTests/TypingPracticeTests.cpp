#include "WritingTools/TypingPractice.h"

#include "Support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using TypingPractice::Language;

QSet<QString> pairsIn(const QString& passage) {
    const QString lower = passage.toLower();
    QSet<QString> pairs;
    for (qsizetype i = 0; i + 1 < lower.size(); ++i) pairs.insert(lower.mid(i, 2));
    return pairs;
}

TypingProfile profileWith(const QStringList& pairs, int samples) {
    TypingProfile p;
    for (const QString& pair : pairs)
        for (int i = 0; i < samples; ++i) p.digraphs[pair].add(120);
    return p;
}

} // namespace

TEST(TypingPractice, PassagesFollowTheirTableAndHoldEveryTargetPair) {
    const struct {
        Language language;
        QList<std::pair<qsizetype, const char*>> passages;
        qsizetype fewest, most;
    } languages[] = {
        {Language::english,
         {{319, "The weather turned cold on Thursday"}, {282, "Please review the attached proposal"},
          {279, "Learning a new instrument"}, {302, "Our team shipped version 2.4"},
          {322, "Why do some cities feel so welcoming?"}, {298, "My cousin Adrian is a musician"}},
         71, 82},
        {Language::german,
         {{320, "Gestern Abend haben wir lange"}, {317, "Ich schreibe dir, weil ich"}, {339, "Vor zwei Wochen ist meine Nachbarin"}},
         53, 64},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(TypingPractice::rawValue(l.language).toStdString());
        const QStringList& passages = TypingPractice::passages(l.language);
        ASSERT_EQ(passages.size(), l.passages.size());
        const QSet<QString> targets(TypingPractice::targetPairs(l.language).cbegin(), TypingPractice::targetPairs(l.language).cend());
        QSet<QString> all;
        for (qsizetype i = 0; i < passages.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(passages[i].size(), l.passages[i].first);
            EXPECT_TRUE(passages[i].startsWith(QString::fromUtf8(l.passages[i].second)));
            EXPECT_EQ(passages[i].count('\n'), l.language == Language::english && i == 4 ? 0 : 1);
            const QSet<QString> covered = pairsIn(passages[i]) & targets;
            EXPECT_GE(covered.size(), l.fewest);
            EXPECT_LE(covered.size(), l.most);
            all |= covered;
        }
        EXPECT_EQ(all, targets) << "every target pair is in some passage";
    }
    EXPECT_EQ(TypingPractice::targetPairs(Language::english).size(), 120);
    EXPECT_EQ(TypingPractice::targetPairs(Language::german).size(), 80);
    EXPECT_EQ(TypingPractice::targetPairs(Language::english).first(), "th");
    EXPECT_EQ(TypingPractice::targetPairs(Language::german).last(), "eb");
}

TEST(TypingPractice, CoverageCountsPairsWithThreeSamplesAsStored) {
    EXPECT_EQ(TypingPractice::coverage(std::nullopt, Language::english), (TypingPractice::Coverage{0, 120}));
    EXPECT_EQ(TypingPractice::coverage(std::nullopt, Language::german), (TypingPractice::Coverage{0, 80}));
    TypingProfile p = profileWith({"th", "he"}, 3);
    p.digraphs["in"].add(100);
    p.digraphs["in"].add(100); // two samples: not yet
    for (const char* key : {"Th", "t ", " t"})
        for (int i = 0; i < 5; ++i) p.digraphs[key].add(100); // stored keys are compared as they are
    EXPECT_EQ(TypingPractice::coverage(p, Language::english), (TypingPractice::Coverage{2, 120}));
    EXPECT_EQ(TypingPractice::coverage(p, Language::german).covered, 1); // "he"
}

TEST(TypingPractice, TheNextPassageMeasuresTheMostMissingPairs) {
    const QStringList& english = TypingPractice::passages(Language::english);
    const QString best = TypingPractice::nextPassage(std::nullopt, Language::english);
    const QString second = TypingPractice::nextPassage(std::nullopt, Language::english, best);
    EXPECT_NE(best, second);
    EXPECT_TRUE(english.contains(best) && english.contains(second));
    // Covering what the best passage measures makes another one the best.
    QStringList inBest;
    for (const QString& pair : TypingPractice::targetPairs(Language::english))
        if (best.toLower().contains(pair)) inBest.append(pair);
    EXPECT_NE(TypingPractice::nextPassage(profileWith(inBest, 3), Language::english), best);
    // With nothing missing the first passage that is not left out wins.
    const TypingProfile complete = profileWith(TypingPractice::targetPairs(Language::english), 3);
    EXPECT_EQ(TypingPractice::nextPassage(complete, Language::english), english[0]);
    EXPECT_EQ(TypingPractice::nextPassage(complete, Language::english, english[0]), english[1]);
}

TEST(TypingPractice, LanguagesByTheirShownNames) {
    EXPECT_EQ(TypingPractice::languageFromRawValue("Deutsch"), Language::german);
    EXPECT_EQ(TypingPractice::languageFromRawValue("English"), Language::english);
    EXPECT_EQ(TypingPractice::languageFromRawValue("German"), std::nullopt);
    EXPECT_EQ(TypingPractice::allLanguages(), (QList<Language>{Language::english, Language::german}));
}
