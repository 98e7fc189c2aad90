/*
 * Checks how links are picked out of task text, which URL schemes may be opened, and how obsidian
 * links turn into local files. The first two tests work on strings alone. The fixture builds a
 * small vault in a temporary directory, because resolution depends on which files exist there. Its
 * resolver maps a vault name to that folder, and the same folder is passed again as the list of
 * known roots, which is what a link carrying an absolute path is held against.
 */
#include "TaskIntegration/TaskDetailSupport.h"

#include "Support/TestFolders.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

QStringList texts(const QList<QUrl>& urls) {
    QStringList out;
    for (const QUrl& url : urls) out.append(url.toString());
    return out;
}

TEST(TaskLinks, FindsLinksAndTrimsWhatEndsTheSentence) {
    struct Case { const char* text; QStringList links; };
    const QList<Case> cases{
        {"no links here, nor mailto:someone", {}},
        {"see https://a.b/c. and http://x.y/z,", {"https://a.b/c", "http://x.y/z"}},
        {"wow https://a.b/c?!;:", {"https://a.b/c"}},
        {"(see https://a.b/c).", {"https://a.b/c"}},
        {"https://en.wikipedia.org/wiki/Set_(mathematics) is a page", {"https://en.wikipedia.org/wiki/Set_(mathematics)"}},
        {"twice https://a.b/1 and https://a.b/1 again, then obsidian://open?vault=V&file=N", {"https://a.b/1", "obsidian://open?vault=V&file=N"}},
        {"ends at <https://a.b/x> or \"https://c.d/y\" or 'https://e.f/z' or [https://g.h]", {"https://a.b/x", "https://c.d/y", "https://e.f/z", "https://g.h"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(TaskLinks::links(QString::fromUtf8(c.text))), c.links) << c.text;
}

TEST(TaskLinks, OnlyWebAndObsidianLinksMayBeOpened) {
    EXPECT_TRUE(TaskLinks::isOpenable(QUrl("https://a.b")));
    EXPECT_TRUE(TaskLinks::isOpenable(QUrl("http://a.b")));
    EXPECT_TRUE(TaskLinks::isOpenable(QUrl("obsidian://open?vault=V")));
    for (const char* url : {"file:///etc/passwd", "javascript://x", "ssh://host", "smb://share/x", "vscode://file/x"})
        EXPECT_FALSE(TaskLinks::isOpenable(QUrl(url))) << url;
}

class ObsidianLinkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString vault() const { return dir.filePath("Vault"); }
    // The lambda captures this, so it must not outlive the fixture. Any name but "Notes" gives
    // nullopt, which stands for an unknown vault.
    TaskLinks::VaultRootResolver resolver() const {
        return [this](const QString& name) -> std::optional<QString> {
            if (name == "Notes") return vault();
            return std::nullopt;
        };
    }
    std::optional<QString> resolve(const QString& url) const {
        const auto file = TaskLinks::localFile(QUrl(url), resolver(), {vault()});
        if (!file) return std::nullopt;
        return file->toLocalFile();
    }
    // One file has the .md suffix and one has none, so the tests can tell an exact match from a
    // name that gets the suffix added.
    void SetUp() override {
        QDir().mkpath(vault() + "/Projects");
        writeFileBytes(vault() + "/Projects/Plan.md", "plan");
        writeFileBytes(vault() + "/exact name", "x");
    }
};

TEST_F(ObsidianLinkTest, VaultAndFileResolveInsideTheVault) {
    EXPECT_EQ(resolve("obsidian://open?vault=Notes&file=Projects%2FPlan"), vault() + "/Projects/Plan.md");
    EXPECT_EQ(resolve("obsidian://open?vault=Notes&file=exact%20name"), vault() + "/exact name");
    // A result does not prove that the file exists: a missing note still resolves, with .md added.
    EXPECT_EQ(resolve("obsidian://open?vault=Notes&file=Missing"), vault() + "/Missing.md");
    EXPECT_FALSE(resolve("obsidian://open?vault=Unknown&file=Plan"));
    EXPECT_FALSE(resolve("obsidian://open?vault=Notes"));
    EXPECT_FALSE(resolve("obsidian://open"));
    EXPECT_FALSE(resolve("obsidian://search?vault=Notes&file=Plan"));
    EXPECT_FALSE(resolve("https://open?vault=Notes&file=Plan"));
}

TEST_F(ObsidianLinkTest, NeverResolvesOutsideTheVault) {
    EXPECT_FALSE(resolve("obsidian://open?vault=Notes&file=..%2F..%2Fetc%2Fpasswd"));
    // Decoded, this is Projects/../../secret: the first ".." returns to the vault and the second
    // leaves it.
    EXPECT_FALSE(resolve("obsidian://open?vault=Notes&file=Projects%2F..%2F..%2Fsecret"));
    EXPECT_FALSE(resolve("obsidian://open?path=%2Fetc%2Fpasswd"));
    // The text starts with the vault's own path, so a plain prefix comparison without resolving
    // ".." would let it through.
    EXPECT_FALSE(resolve("obsidian://open?path=" + QUrl::toPercentEncoding(vault() + "/../outside.md")));
    EXPECT_FALSE(resolve("obsidian://open?path=relative%2Fnote.md"));
    // "path" wins over vault and file when it names a file inside a known vault.
    EXPECT_EQ(resolve("obsidian://open?vault=Notes&file=Other&path=" + QUrl::toPercentEncoding(vault() + "/Projects/Plan.md")),
              vault() + "/Projects/Plan.md");
}

TEST_F(ObsidianLinkTest, LabelResolverNamesTheNoteWithoutTheRegistry) {
    // With "/" both as the answer for any vault name and as the known root, a label can be derived
    // without knowing where the vault lies.
    const auto label = TaskLinks::localFile(QUrl("obsidian://open?vault=Any&file=Inbox%2FIdea"),
                                            [](const QString&) { return std::optional<QString>("/"); }, {"/"});
    ASSERT_TRUE(label);
    EXPECT_EQ(QFileInfo(label->toLocalFile()).completeBaseName(), "Idea");
}

} // namespace
