// The general search narrows from the queries typed before, goes back to them on a backspace and shows a kept
// ranking again when a query comes back: whatever the keys, each row list equals a scan of every item.
#include "PaletteTestSupport.h"

#include <QCollator>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Long enough to be scanned in several chunks; titles, aliases and keywords in and outside ASCII, composed and
// decomposed, and a sign whose lower case is ASCII.
QList<CommandItem> narrowingItems(const QString& prefix) {
    const QStringList words = {QStringLiteral("note"), QStringLiteral("Café"), QStringLiteral("cafe\u0301"), QStringLiteral("cat"),
                               QStringLiteral("Ärger"), QStringLiteral("naïve"), QStringLiteral("Straße"), QStringLiteral("\u212Aelvin"),
                               QStringLiteral("notion"), QStringLiteral("tone"), QStringLiteral("settings"), QStringLiteral("kettle")};
    QList<CommandItem> items;
    for (int i = 0; i < 12000; ++i) {
        const QString& a = words[i % words.size()];
        const QString& b = words[(i / words.size()) % words.size()];
        CommandItem item = paletteItem(prefix + QString::number(i), a + QLatin1Char(' ') + b + QLatin1Char(' ') + QString::number(i % 97));
        if (i % 5 == 0) item.alias = b.left(3);
        if (i % 7 == 1) item.keywords = {words[(i / 3) % words.size()], QStringLiteral("extra")};
        if (i % 11 == 2) item.category = CommandItem::Category::app;
        items.append(item);
    }
    return items;
}

struct Step {
    QString field;                                    // the whole field after the key
    std::function<void(PaletteFixture&)> before = {}; // changes made before this key (for both lists)
    bool runSecondRow = false;                        // before this key, the second row is run (a use)
};

struct Sequence {
    const char* label;
    QList<Step> steps;
};

void replaceItems(PaletteFixture& f) { f.model->setItems(narrowingItems(QStringLiteral("y"))); }
void switchOffApps(PaletteFixture& f) {
    f.config.search.disabledGeneralSources = {GeneralSearchSource::apps()};
    f.reconfigure();
}

TEST(GeneralNarrowing, EveryKeyGivesTheRowsOfAScanOfEveryItem) {
    const Sequence sequences[] = {
        {"typing on", {{"n"}, {"no"}, {"not"}, {"note"}, {"note 1"}}},
        {"backspaces", {{"n"}, {"no"}, {"not"}, {"no"}, {"n"}, {"ni"}, {""}, {"t"}}},
        {"into non-ascii", {{"c"}, {"ca"}, {"caf"}, {"café"}, {"café n"}}},
        {"out of non-ascii", {{"café"}, {"caf"}, {"ca"}, {"cat"}}},
        {"decomposed accent", {{"cafe"}, {"cafe\u0301"}, {"cafe\u0301 2"}, {"café 2"}}},
        {"upper-case non-ascii", {{"Ä"}, {"Är"}, {"Ärg"}, {"är"}}},
        {"sign lower-cased to ascii", {{"k"}, {"ke"}, {"kel"}, {"kelv"}}},
        {"case and spaces", {{"N"}, {"No"}, {"No "}, {"No t"}, {"no  t"}}},
        {"cleared and typed again", {{"no"}, {"not"}, {""}, {"n"}, {"no"}, {"not"}}},
        {"a row run before typing again", {{"n"}, {"no"}, {"", {}, true}, {"n"}, {"no"}}},
        {"a row run between keys", {{"c"}, {"ca", {}, true}, {"caf"}, {"ca", {}, true}, {"c"}}},
        {"items replaced between keys", {{"s"}, {"se"}, {"set", replaceItems}, {"se"}}},
        {"source switched off between keys", {{"k"}, {"ke"}, {"ket", switchOffApps}, {"ke"}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.label);
        PaletteFixture typed;
        typed.model->setItems(narrowingItems(QStringLiteral("x")));
        QThreadPool::globalInstance()->waitForDone(); // the lower-cased texts are ready
        QList<std::function<void(PaletteFixture&)>> changes;
        QStringList used;
        int nonEmpty = 0;
        for (const Step& step : sequence.steps) {
            SCOPED_TRACE(step.field.toStdString());
            if (step.before) {
                step.before(typed);
                changes.append(step.before);
            }
            if (step.runSecondRow) {
                typed.model->moveSelection(1);
                const auto run = typed.model->executeSelected();
                ASSERT_TRUE(run);
                used.append(run->id);
            }
            typed.model->handleSearchInput(step.field);
            // A new view model has nothing kept: it scans every item, through the strings until its texts are made.
            PaletteFixture scanned;
            for (const QString& id : used) scanned.use(id);
            scanned.model->setItems(narrowingItems(QStringLiteral("x")));
            for (const auto& change : changes) change(scanned);
            scanned.model->handleSearchInput(step.field);
            EXPECT_EQ(resultIds(*typed.model), resultIds(*scanned.model));
            nonEmpty += resultIds(*scanned.model).size() > 3; // more than the produced rows
        }
        EXPECT_GE(nonEmpty, sequence.steps.size() - 1) << "the sequence must find items";
    }
}

// The list handed in is shared, never copied (a copy of a long list costs the opening more than its whole scan), and
// the scan threads never make the view model copy it either.
TEST(GeneralScan, TheItemsHandedInAreReadWhereTheyAre) {
    const QList<CommandItem> items = narrowingItems(QStringLiteral("x"));
    PaletteFixture f;
    f.model->setItems(items);
    // General search, then the modes that list the palette's own items (commands, apps, clipboard, AI).
    for (const char* typed : {"n", "no", "", "c", "ca", "caf", "café", ">", ">c", "@", "@c", "#", "#c", "/", "/c"}) {
        f.model->handleSearchInput(QString::fromUtf8(typed));
        if (QByteArray(typed) == "no") QThreadPool::globalInstance()->waitForDone(); // on with the lower-cased texts
        EXPECT_EQ(f.model->allItems().constData(), items.constData()) << typed;
    }
}

// A long list is scanned in chunks, each keeping its own best rows: the rows shown are the best of the whole list
// however they lie over the chunks, equal scores in title order (case aside), then by id.
TEST(GeneralScan, TheBestRowsOfAllChunksAreRankedTogether) {
    QList<CommandItem> items;
    for (int i = 0; i < 20000; ++i) items.append(paletteItem(QStringLiteral("f%1").arg(i), QStringLiteral("filler %1").arg(i)));
    // Titles of one length and one kind of match, so that they score alike and their order is the titles' order;
    // near the ends of chunks and in every one of them, duplicates and case apart.
    const QStringList titles = {QStringLiteral("Zeta qd"), QStringLiteral("Zeta ab"), QStringLiteral("zeta AB"), QStringLiteral("Zeta xa"),
                                QStringLiteral("Zeta ca"), QStringLiteral("Zeta ba"), QStringLiteral("ZETA aa"), QStringLiteral("Zeta ac"),
                                QStringLiteral("Zeta zz"), QStringLiteral("Zeta ab"), QStringLiteral("Zeta mm"), QStringLiteral("Zeta aa"),
                                QStringLiteral("Zeta b1"), QStringLiteral("Zeta a9"), QStringLiteral("Zeta 10"), QStringLiteral("Zeta 09")};
    const int places[] = {19999, 150, 4095, 4096, 8191, 8300, 12500, 16600, 0, 12288, 3, 16383, 16384, 9000, 4097, 19000};
    QList<std::pair<QString, QString>> targets; // (title, id)
    for (int k = 0; k < titles.size(); ++k) {
        const QString id = QStringLiteral("t%1").arg(k, 2, 10, QLatin1Char('0'));
        items[places[k]] = paletteItem(id, titles[k]);
        targets.append({titles[k], id});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(targets.begin(), targets.end(), [&](const auto& a, const auto& b) {
        const int byTitle = collator.compare(a.first, b.first);
        return byTitle != 0 ? byTitle < 0 : a.second < b.second;
    });
    for (bool textsReady : {false, true}) {
        SCOPED_TRACE(textsReady ? "lower-cased texts" : "strings");
        PaletteFixture f;
        f.model->setItems(items);
        if (textsReady) QThreadPool::globalInstance()->waitForDone();
        f.model->handleSearchInput(QStringLiteral("zeta"));
        QStringList shown = resultIds(*f.model);
        shown.removeIf([](const QString& id) { return !id.startsWith(u't'); });
        QStringList expected;
        for (qsizetype k = 0; k < shown.size(); ++k) expected.append(targets[k].second);
        ASSERT_EQ(shown.size(), PaletteViewModel::generalResultCap + 3) << "the rows of the general search";
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
