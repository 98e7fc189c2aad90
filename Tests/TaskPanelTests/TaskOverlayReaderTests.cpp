/*
 * Checks the helpers that turn a task's notes, facts and links into the reader's text, then the
 * step from a note link to a local file. The text tests compare inputs with expected output and
 * need no set-up. The file tests build a throwaway home folder, and noteFile reaches the
 * ObsidianVaultDetector only through the callbacks in VaultLookup. Folders and the vault list must
 * be on disk before the first scan.
 */
#include "TaskIntegration/Panel/TaskNotesMarkdown.h"
#include "TaskIntegration/Panel/TaskOverlayDetail.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(TaskNotesMarkdown, rendersInlineSpansOnlyAndKeepsBlockSyntax) {
    struct Case {
        const char* notes;
        const char* html;
    };
    // Inline spans and links become tags, while a leading "# " or "- " stays as typed and a
    // newline becomes a line break. Escaping also applies inside code spans and link targets, so
    // the "&" before "file=n" is written as an entity.
    const Case cases[] = {
        {"*soft* and **firm** and `x < y`", "<i>soft</i> and <b>firm</b> and <code>x &lt; y</code>"},
        {"# Not a heading\n- not a list", "# Not a heading<br>- not a list"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"[site](https://example.com/a)", "<a href=\"https://example.com/a\">site</a>"},
        {"[note](obsidian://open?vault=V&file=n)", "<a href=\"obsidian://open?vault=V&amp;file=n\">note</a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(renderNotesMarkdown(QString::fromUtf8(c.notes)), QString::fromUtf8(c.html)) << c.notes;
}

TEST(TaskNotesMarkdown, linksThatMayNotOpenShowTheirTextOnly) {
    for (const char* notes : {"[run](javascript:alert(1))", "[home](file:///etc/passwd)", "[app](ssh://host)"}) {
        const QString html = renderNotesMarkdown(QString::fromUtf8(notes));
        EXPECT_FALSE(html.contains(QStringLiteral("<a "))) << notes;
        EXPECT_FALSE(html.contains(QStringLiteral("href"))) << notes;
    }
}

TEST(TaskReaderFacts, reminderAndSourceTexts) {
    EXPECT_EQ(reminderFactText(0), "On the day");
    EXPECT_EQ(reminderFactText(1), "1 day before");
    EXPECT_EQ(reminderFactText(3), "3 days before");
    EXPECT_EQ(sourceFactText(QStringLiteral("mcp")), "Mcp");
    // The expected text drops the leading colons and the part after the next one, then capitalises
    // each word. With nothing but colons there is no name left, so the result is empty.
    EXPECT_EQ(sourceFactText(QStringLiteral("::varnel server:42")), "Varnel Server");
    EXPECT_EQ(sourceFactText(QStringLiteral(":::")), "");
}

TEST(TaskReaderLinks, rowTitles) {
    // A web link is titled by its host alone, without port, path or query. A note link keeps an
    // extension given in "file" but loses it from "path", and falls back to "Obsidian note" when
    // the action is not "open" or no note is named.
    const struct {
        const char* url;
        const char* title;
    } cases[] = {
        {"obsidian://open?vault=V&file=Plan", "Plan"},
        {"obsidian://open?vault=V&file=Plan.md", "Plan.md"},
        {"obsidian://open?path=/x/y.md", "y"},
        {"obsidian://search?vault=V&file=Plan", "Obsidian note"},
        {"obsidian://open?vault=V", "Obsidian note"},
        {"https://example.com/a?b=c", "example.com"},
        {"http://host.lan:8080/", "host.lan"},
    };
    for (const auto& c : cases) EXPECT_EQ(linkTitle(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.title)) << c.url;
}

} // namespace

#include "CommandPalette/Tools/ObsidianVaultDetector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A home with one vault in Obsidian's list, a note inside it and a file beside it.
TEST(TaskReaderNoteFile, resolvesOnlyExistingFilesInsideTheirVault) {
    QTemporaryDir home;
    const QString vault = home.filePath(QStringLiteral("Notes/Work"));
    touch(vault + QStringLiteral("/Plan.md"));
    // This file exists, so the "../secret.txt" link below is refused for leaving the vault and not
    // for a missing target.
    touch(home.filePath(QStringLiteral("Notes/secret.txt")));
    QDir().mkpath(home.filePath(QStringLiteral(".config/obsidian")));
    QFile list(home.filePath(QStringLiteral(".config/obsidian/obsidian.json")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The list holds no vault name: "a1" is just a key, and "Work" comes from the last folder of
    // the path.
    list.write(QJsonDocument(QJsonObject{{"vaults", QJsonObject{{"a1", QJsonObject{{"path", vault}}}}}}).toJson());
    // Closing flushes the buffered JSON, which the detector reads through its own file handle.
    list.close();
    ObsidianVaultDetector vaults(home.filePath(QStringLiteral(".config")), home.path());
    // The lambdas hold a reference to the detector, so it must outlive the lookup.
    const VaultLookup lookup{[&vaults] { vaults.scanIfNeeded(); },
                             [&vaults](const QString& name) { return vaults.vaultRoot(name); },
                             [&vaults] { return vaults.vaultRoots(); }};

    const auto plan = noteFile(QUrl(QStringLiteral("obsidian://open?vault=Work&file=Plan")), lookup);
    ASSERT_TRUE(plan);
    // Comparing canonical paths keeps the test valid where the temporary folder is reached through
    // a symbolic link. The link says "Plan" and the file found is "Plan.md".
    EXPECT_EQ(QFileInfo(plan->toLocalFile()).canonicalFilePath(), QFileInfo(vault + "/Plan.md").canonicalFilePath());
    EXPECT_EQ(vaults.vaultRoot(QStringLiteral("Work")), vault);
    for (const char* link : {"obsidian://open?vault=Work&file=../secret.txt", "obsidian://open?vault=Work&file=Missing",
                             "obsidian://open?vault=Other&file=Plan", "https://example.com/Plan.md"})
        EXPECT_FALSE(noteFile(QUrl(QString::fromLatin1(link)), lookup)) << link;
}

TEST(TaskReaderNoteFile, findsVaultsByTheirFolderWithoutObsidiansList) {
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("Documents/a/Garden/.obsidian")));
    // Garden lies two levels under Documents and Deep four, so only Garden is within the scan's
    // reach.
    QDir().mkpath(home.filePath(QStringLiteral("Documents/a/b/c/Deep/.obsidian"))); // below depth 3
    ObsidianVaultDetector vaults(home.filePath(QStringLiteral(".config")), home.path());
    vaults.scanIfNeeded();
    EXPECT_EQ(vaults.vaultRoot(QStringLiteral("Garden")), home.filePath(QStringLiteral("Documents/a/Garden")));
    EXPECT_FALSE(vaults.vaultRoot(QStringLiteral("Deep")));
}

} // namespace
