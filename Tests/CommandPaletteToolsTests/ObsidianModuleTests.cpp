/*
 * Checks ObsidianModule over real files in a temporary vault: indexing notes, ranking names,
 * reading search output, and capturing or creating notes through a command line program or an
 * obsidian: link. Harness builds the vault, a detector, a fake program and a module whose link
 * opening, clipboard, file opening and clock are plain functions that record their input or return
 * fixed values. A test writes its notes first, then calls activate, which waits for the index and
 * the availability probe, and sets the program's behaviour for the test itself after that.
 */
#include "CommandPalette/FuzzyMatcher.h"
#include "CommandPalette/Tools/ObsidianModule.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeObsidianCLI.h"

#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Parent folders are made first. A default QDateTime is invalid, so leaving out the second
// argument keeps the time at which the file was written.
void touch(const QString& path, const QDateTime& modified = {}) {
    QDir().mkpath(QFileInfo(path).path());
    writeFileBytes(path, "note");
    if (modified.isValid()) {
        // The time is set after the bytes are written, as writing would renew it. setFileTime
        // needs an open file, and ReadWrite opens it without emptying it.
        QFile f(path);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
}

// A vault "Garden" in a temporary home, found through the folder search, and a module over it with a fake program.
struct Harness {
    // Member order matters: root and detector are initialised from home and program, so those come
    // earlier. The module comes last and is therefore destroyed first, before the objects its
    // dependencies point to.
    QTemporaryDir home;
    QString root = home.filePath(QStringLiteral("Garden"));
    FakeObsidianProgram program;
    // The list of vault files is empty, which leaves the folder search under home to find the
    // vault.
    ObsidianVaultDetector detector{ObsidianVaultDetector::Locations{{}, {home.path()}}, &program.cli()};
    ObsidianConfig config;
    QList<QUrl> opened;
    // What the link function returns: false plays a system where no application takes the link.
    // The link is recorded in either case.
    bool linksTaken = true;
    QStringList copied, openedFiles;
    std::unique_ptr<ObsidianModule> module;

    // Answering version with 1.0 makes the command line count as available; the closing true lets
    // other calls exit with code 0 and no output.
    explicit Harness(const QString& body = QStringLiteral("[ \"$1\" = version ] && echo 1.0; true")) : program(body) {
        // This folder is what makes Garden a vault for the folder search.
        QDir().mkpath(root + QStringLiteral("/.obsidian"));
        ObsidianModule::Dependencies deps;
        deps.cli = &program.cli();
        deps.detector = &detector;
        deps.openURL = [this](const QUrl& url) { opened.append(url); return linksTaken; };
        deps.copyText = [this](const QString& text) { copied.append(text); };
        deps.openFile = [this](const QString& path) { openedFiles.append(path); };
        // A fixed clock makes the name of a quick note predictable: 07:08:09 on 6 May 2024 becomes
        // "Quick Note 2024-05-06 07-08", without the seconds and with a hyphen for the colon.
        deps.now = [] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); };
        module = std::make_unique<ObsidianModule>(deps);
    }
    // Brings the module to a settled state with the command line available or not. For the second
    // case the program says nothing to version, so the probe ends as unavailable.
    void activate(bool withCLI) {
        if (!withCLI) program.setBody(QStringLiteral("true"));
        bool built = false;
        // Set before activate, so the end of the indexing cannot be missed.
        module->onIndexBuilt = [&] { built = true; };
        module->activate();
        // The recorded call shows that the program was really probed. Changing its body below
        // while a probe was still pending could alter the probe's outcome.
        ASSERT_TRUE(waitUntil([&] { return built && program.cli().checkedAvailability() && !program.calls().isEmpty(); }));
        // The module's own view of availability is awaited separately, as it may follow the
        // program's by a moment.
        ASSERT_TRUE(waitUntil([&] { return module->cliAvailable() == withCLI; }));
        // From here the program succeeds silently; a test that needs other behaviour sets its own
        // body after activate.
        program.setBody(QStringLiteral("true"));
    }
};

TEST(ObsidianModule, IndexesTheVaultsMarkdownNotes) {
    Harness h;
    // Ages of one, two and three days give the order Alpha, Ideas, Loud, which is not the order in
    // which the files are written.
    touch(h.root + QStringLiteral("/Ideas.md"), QDateTime::currentDateTime().addDays(-2));
    touch(h.root + QStringLiteral("/Projects/Alpha.md"), QDateTime::currentDateTime().addDays(-1));
    // The extension is matched without regard to case, so .MD counts as Markdown.
    touch(h.root + QStringLiteral("/Projects/Loud.MD"), QDateTime::currentDateTime().addDays(-3));
    // The image is left out for its extension, the next two notes for the folders they are in;
    // three of the six files remain.
    touch(h.root + QStringLiteral("/Projects/image.png"));
    touch(h.root + QStringLiteral("/.obsidian/workspace.md"));
    touch(h.root + QStringLiteral("/.trash/Old.md"));
    h.activate(false);
    EXPECT_EQ(h.module->vaultName(), QStringLiteral("Garden"));
    ASSERT_EQ(h.module->vaultFiles().size(), 3);

    const QList<CommandItem> recent = h.module->commandPaletteItems();
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent[0].title, QStringLiteral("Alpha")); // newest first
    // The id carries the path relative to the vault, while the action and filePath carry the
    // absolute one.
    EXPECT_EQ(recent[0].id, QStringLiteral("obsidian.file.Projects/Alpha.md"));
    EXPECT_EQ(recent[0].subtitle, QStringLiteral("Projects"));
    EXPECT_EQ(recent[0].actionId, QStringLiteral("obsidian.open.") + h.root + QStringLiteral("/Projects/Alpha.md"));
    EXPECT_EQ(recent[0].filePath, h.root + QStringLiteral("/Projects/Alpha.md"));
    EXPECT_EQ(recent[0].category, CommandItem::Category::file);
    EXPECT_EQ(recent[1].title, QStringLiteral("Ideas"));
    // A note at the top of the vault has no folder to show, so the vault's name takes its place.
    EXPECT_EQ(recent[1].subtitle, QStringLiteral("Garden"));
    EXPECT_EQ(recent[2].title, QStringLiteral("Loud"));

    h.module->setEnabled(false);
    EXPECT_TRUE(h.module->commandPaletteItems().isEmpty());
}

TEST(ObsidianModule, FileNameSearchRanksAndCapsAtTwenty) {
    Harness h;
    // The numbers are padded to two digits, plan 00 to plan 24. Together with Plan.md that makes
    // 26 matches, so the limit of 20 cuts off six.
    for (int i = 0; i < 25; ++i) touch(h.root + QStringLiteral("/plans/plan %1.md").arg(i, 2, 10, QLatin1Char('0')));
    touch(h.root + QStringLiteral("/Plan.md"));
    touch(h.root + QStringLiteral("/Other.md"));
    h.activate(false);
    const QList<CommandItem> hits = h.module->filenameSearch(QStringLiteral("plan"));
    ASSERT_EQ(hits.size(), 20);
    // Best score first; equal scores keep the index's order.
    auto indexOf = [&](const CommandItem& hit) {
        const auto& files = h.module->vaultFiles();
        // The position is looked up by path, as titles need not be unique.
        return std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.path == hit.filePath; }) - files.begin();
    };
    // Comparing neighbours is enough to prove the order of the whole list. Titles are lower-cased
    // to fit the lower-case query.
    for (qsizetype i = 1; i < hits.size(); ++i) {
        const int before = *FuzzyMatcher::score(QStringLiteral("plan"), hits[i - 1].title.toLower());
        const int now = *FuzzyMatcher::score(QStringLiteral("plan"), hits[i].title.toLower());
        EXPECT_GE(before, now);
        // Only a tie falls back on the index's order; the comparison is strict because two
        // different hits cannot share a position.
        if (before == now) {
            EXPECT_LT(indexOf(hits[i - 1]), indexOf(hits[i]));
        }
    }
    for (const CommandItem& hit : hits) EXPECT_NE(hit.title, QStringLiteral("Other"));
    // An empty query gives no hits rather than the whole vault.
    EXPECT_TRUE(h.module->filenameSearch(QString()).isEmpty());
}

// The preferred vault when registered; otherwise the smallest root path, so the choice does not change between runs.
TEST(ObsidianModule, ResolvesTheVaultStably) {
    // Two vaults share the name Notes, so the root path is the key and the name is only the value.
    const QMap<QString, QString> vaults{{"/b/Work", "Work"}, {"/a/Notes", "Notes"}, {"/c/Notes", "Notes"}};
    using V = ObsidianModule::Vault;
    // "Notes" fits two roots and takes /a/Notes over /c/Notes. An unregistered name and no
    // preference at all both fall back to the smallest root, again /a/Notes.
    const QList<QPair<std::optional<QString>, V>> cases{
        {QStringLiteral("Work"), V{"/b/Work", "Work"}},
        {QStringLiteral("Notes"), V{"/a/Notes", "Notes"}},
        {QStringLiteral("Nowhere"), V{"/a/Notes", "Notes"}},
        {std::nullopt, V{"/a/Notes", "Notes"}},
    };
    for (const auto& [preferred, expected] : cases) {
        const V got = ObsidianModule::resolveVault(vaults, preferred);
        EXPECT_EQ(got.root, expected.root);
        EXPECT_EQ(got.name, expected.name);
    }
    // With no vaults there is nothing to fall back on, and the root stays empty even though a
    // preference is given.
    EXPECT_FALSE(ObsidianModule::resolveVault({}, QStringLiteral("Work")).root);
}

// Lines that are absolute or climb out of the vault are dropped; blank and padded lines are handled; at most ten.
TEST(ObsidianModule, ReadsSearchOutputInsideTheVaultOnly) {
    Harness h;
    h.activate(false);
    // Three of these lines survive: Alpha once trimmed, Projects/../Ideas.md, which resolves to
    // Ideas.md inside the vault, and "No extension". Projects/../../x.md begins inside but
    // resolves to one level above the root, so looking at the start of a line would not be enough.
    QString output = QStringLiteral("  Projects/Alpha.md \n\n\t\n../outside.md\n/etc/passwd\nProjects/../Ideas.md\n"
                                    "Projects/../../x.md\nNo extension\n");
    // Twelve more usable lines make fifteen; after the first three, n0.md to n6.md fill the ten
    // places.
    for (int i = 0; i < 12; ++i) output += QStringLiteral("n%1.md\n").arg(i);
    const QList<CommandItem> items = h.module->parseSearchResults(output);
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0].id, QStringLiteral("obsidian.content.Projects/Alpha.md"));
    EXPECT_EQ(items[0].title, QStringLiteral("Alpha"));
    EXPECT_EQ(items[0].subtitle, QStringLiteral("Content match · Projects/Alpha.md"));
    EXPECT_EQ(items[0].filePath, h.root + QStringLiteral("/Projects/Alpha.md"));
    EXPECT_EQ(items[1].filePath, h.root + QStringLiteral("/Ideas.md"));
    EXPECT_EQ(items[2].title, QStringLiteral("No extension"));
    // The slash after the root matters: without it a sibling folder such as GardenOld would pass
    // too.
    for (const CommandItem& item : items) EXPECT_TRUE(item.filePath->startsWith(h.root + QLatin1Char('/')));
}

TEST(ObsidianModule, ContentSearchUsesThePreferredVaultAndANewerSearchStopsTheOlder) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    Harness h;
    h.activate(true);
    // A preferred vault puts vault=Garden in front of the arguments. The query then comes third,
    // which is why the script below looks at $3.
    h.config.preferredVault = QStringLiteral("Garden");
    h.module->apply(h.config);
    h.program.setBody(QStringLiteral("case \"$3\" in query=slow) exec sleep 30;; *) echo Projects/Alpha.md;; esac"));
    std::optional<QList<CommandItem>> slow, fast;
    h.module->contentSearch(QStringLiteral("slow"), [&](QList<CommandItem> r) { slow = r; });
    // The availability probe was the first recorded call, so a second one shows that the slow
    // search is running before the next is sent.
    ASSERT_TRUE(waitUntil([&] { return h.program.calls().size() >= 2; }));
    h.module->contentSearch(QStringLiteral("fast"), [&](QList<CommandItem> r) { fast = r; });
    // The older search is not forgotten: its callback gets an empty list inside the call that
    // starts the newer one.
    ASSERT_TRUE(slow.has_value()); // stopped at once
    EXPECT_TRUE(slow->isEmpty());
    ASSERT_TRUE(waitUntil([&] { return fast.has_value(); }));
    ASSERT_EQ(fast->size(), 1);
    EXPECT_EQ(fast->first().title, QStringLiteral("Alpha"));
    EXPECT_EQ(h.program.calls().last(), (QStringList{"vault=Garden", "search", "query=fast", "limit=10"}));

    std::optional<QList<CommandItem>> empty;
    h.module->contentSearch(QString(), [&](QList<CommandItem> r) { empty = r; });
    // An empty query is answered within the call, so there is nothing to wait for.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(ObsidianModule, ExecutesOnlyItsOpenActions) {
    Harness h;
    // Whatever follows "obsidian.open." is the path, with its spaces and dots. The two ids after
    // it have other prefixes and open nothing.
    h.module->executeAction(QStringLiteral("obsidian.open./home/a/Garden/My Note.md"));
    h.module->executeAction(QStringLiteral("obsidian.file.My Note.md"));
    h.module->executeAction(QStringLiteral("file.open./x"));
    EXPECT_EQ(h.openedFiles, QStringList{QStringLiteral("/home/a/Garden/My Note.md")});
}

// The command line when it is there and works; otherwise an obsidian: link, which counts only when an application
// took it.
TEST(ObsidianModule, CapturesThroughTheCommandLineOrALink) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    const ExpectedLog cliFallback(QStringLiteral("com.quorlin.app.ObsidianModule"),
                                  QStringLiteral("via CLI failed, falling back to URI"));
    // linkOpened is kept apart from expected because a link can be handed over and still fail:
    // when nothing takes it, one link is recorded and the result is false.
    struct Case {
        const char* label;
        bool cli;
        bool cliFails;
        bool vaultKnown;
        bool linkTaken;
        bool expected;
        bool linkOpened;
    };
    // In the two rows without a vault linkTaken is true but has no effect, as no link is tried
    // when there is no vault to name in it.
    const QList<Case> cases{
        {"cli works", true, false, true, true, true, false},
        {"cli fails, link taken", true, true, true, true, true, true},
        {"cli fails, no vault", true, true, false, true, false, false},
        {"no cli, link taken", false, false, true, true, true, true},
        {"no cli, nothing takes the link", false, false, true, false, false, true},
        {"no cli, no vault", false, false, false, true, false, false},
    };
    // The ampersand, the hash and the line break would cut or change the text in a link unless
    // they are encoded.
    const QString text = QStringLiteral("buy milk & eggs #home\nsecond line");
    for (const Case& c : cases) {
        for (bool daily : {true, false}) {
            // A new harness for each run, so the recorded links, copies and calls begin empty.
            Harness h;
            // Removed before activate, so the search for vaults finds none.
            if (!c.vaultKnown) QDir(h.root).removeRecursively();
            h.activate(c.cli);
            h.linksTaken = c.linkTaken;
            // Set after activate, which ends by setting a body of its own; the failure then hits
            // the capture and not the probe.
            h.program.setBody(c.cliFails ? QStringLiteral("echo nope >&2; exit 1") : QStringLiteral("true"));
            std::optional<bool> result;
            if (daily) h.module->captureToDaily(text, [&](bool ok) { result = ok; });
            else h.module->quickCapture(text, [&](bool ok) { result = ok; });
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); })) << c.label;
            const std::string label = std::string(c.label) + (daily ? " (daily)" : " (quick)");
            EXPECT_EQ(*result, c.expected) << label;
            EXPECT_EQ(h.opened.size(), c.linkOpened ? 1 : 0) << label;
            // The call is checked for the failing program too: the command line is tried first and
            // the link follows only after its failure.
            if (c.cli) {
                const QStringList call = h.program.calls().last();
                const QStringList expected = daily ? QStringList{"daily:append", "content=" + text, "open"}
                                                   : QStringList{"create", "name=Quick Note 2024-05-06 07-08", "open", "content=" + text};
                EXPECT_EQ(call, expected) << label;
            }
            // The clipboard stays untouched when no link is opened, and first() below needs a
            // filled list.
            if (h.opened.isEmpty()) {
                EXPECT_TRUE(h.copied.isEmpty()) << label;
                continue;
            }
            const QUrl link = h.opened.first();
            const QUrlQuery query(link);
            EXPECT_EQ(link.scheme(), QStringLiteral("obsidian")) << label;
            EXPECT_EQ(query.queryItemValue(QStringLiteral("vault"), QUrl::FullyDecoded), QStringLiteral("Garden")) << label;
            if (daily) {
                EXPECT_EQ(link.host(), QStringLiteral("daily")) << label;
                EXPECT_EQ(h.copied, QStringList{text}) << label; // to paste into the note the link opens
            } else {
                EXPECT_EQ(link.host(), QStringLiteral("new")) << label;
                EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("Quick Note 2024-05-06 07-08"));
                EXPECT_EQ(query.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded), text) << label;
                // This link carries the text in its content parameter, so nothing has to be
                // pasted.
                EXPECT_TRUE(h.copied.isEmpty()) << label;
            }
        }
    }
}

TEST(ObsidianModule, CreatesANewNoteThroughTheCommandLineOrALink) {
    {
        Harness h;
        h.activate(true);
        h.module->createNewNote(QStringLiteral("Trip"));
        // The probe made during activation is the first call, the creation of the note the second.
        ASSERT_TRUE(waitUntil([&] { return h.program.calls().size() == 2; }));
        EXPECT_EQ(h.program.calls().last(), (QStringList{"create", "name=Trip", "open"}));
        EXPECT_TRUE(h.opened.isEmpty());
    }
    {
        Harness h;
        h.activate(false);
        h.module->createNewNote(QStringLiteral("Trip & Co"));
        // Without the command line the link is opened inside the call, so no waiting is needed.
        ASSERT_EQ(h.opened.size(), 1);
        // The space becomes %20 and the ampersand %26; left bare, the ampersand would end the name
        // after "Trip ".
        EXPECT_EQ(h.opened.first().toString(QUrl::FullyEncoded), QStringLiteral("obsidian://new?vault=Garden&name=Trip%20%26%20Co"));
    }
}

} // namespace
