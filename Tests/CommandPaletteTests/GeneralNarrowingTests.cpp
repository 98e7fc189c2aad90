// The general search narrows from the queries typed before, goes back to them on a backspace and shows a kept
// ranking again when a query comes back: whatever the keys, each row list equals a scan of every item.
#include "PaletteTestSupport.h"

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
    f.config.search.disabledGeneralSources = {GeneralSearchSource::apps};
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

} // namespace
