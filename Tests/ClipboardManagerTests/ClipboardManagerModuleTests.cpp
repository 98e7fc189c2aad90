#include "ClipboardManager/ClipboardManagerModule.h"

#include "Support/ClipboardFixtures.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeWorkspace.h"
#include "Support/TestFolders.h"

#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace ClipboardFixtures;

namespace {

class ClipboardModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClipboardManagerModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.workspace = workspace;
        s.baseFolder = dir.path();
        s.restoreDelayMs = 200;
        keys->onStroke = [this](const FakeKeyPoster::Stroke&) { pastedTexts.append(pasteboard->plainText()); };
        module = std::make_unique<ClipboardManagerModule>(s);
    }
    // A, B, C unpinned with P pinned between them (newest first: A, P, B, C).
    void fillABPC() {
        for (const char* t : {"C", "B"}) module->store().add(text(t));
        module->store().add(text("P", true));
        module->store().add(text("A"));
    }
    QStringList order() const {
        QStringList list;
        for (const auto& e : module->store().entries()) list.append(e.plainTextPreview);
        return list;
    }

    QTemporaryDir dir;
    ClipboardConfig config;
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeyPoster> keys = std::make_shared<FakeKeyPoster>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    QStringList pastedTexts;
    std::unique_ptr<ClipboardManagerModule> module;
};

TEST_F(ClipboardModuleTest, DeclaresNineteenBindings) {
    const QList<ShortcutBinding> b = module->registerShortcuts();
    ASSERT_EQ(b.size(), 19);
    EXPECT_EQ(b[0].id, "clipboard.togglePalette");
    EXPECT_EQ(b[0].keyCode, 9);
    EXPECT_EQ(b[0].modifiers.rawValue, 0xCC);
    EXPECT_EQ(b[5].id, "clipboard.directPaste.5");
    EXPECT_EQ(b[5].keyCode, 23);
    EXPECT_EQ(b[5].modifiers.rawValue, 0x0F);
    EXPECT_EQ(b[10].displayName, "Paste Last 1 Entries (Oldest First)");
    EXPECT_EQ(b[18].keyCode, 25);
    EXPECT_EQ(b[18].modifiers.rawValue, 0x3F);
    for (const auto& binding : b) {
        EXPECT_EQ(binding.moduleId, "clipboardManager");
        EXPECT_EQ(binding.matchStrategy, ModifierMatchStrategy::sideAgnostic);
    }
}

TEST_F(ClipboardModuleTest, DirectAndReversePastesSkipPinnedEntries) {
    fillABPC();
    module->handleShortcut("clipboard.directPaste.2");
    ASSERT_TRUE(waitUntil([&] { return pastedTexts.size() == 1; }, 1000));
    EXPECT_EQ(pastedTexts[0], "B");
    module->handleShortcut("clipboard.pasteReverse.3");
    ASSERT_TRUE(waitUntil([&] { return pastedTexts.size() == 2; }, 1000));
    EXPECT_EQ(pastedTexts[1], "C\nB\nA");
    EXPECT_EQ(keys->strokes.last(), (FakeKeyPoster::Stroke{9, 0x01})) << "Ctrl+V";
    EXPECT_EQ(keys->exactStrokes, 2) << "with exactly Ctrl held";

    for (const char* ignored : {"clipboard.directPaste.5", "clipboard.pasteReverse.0", "clipboard.pasteReverse.10",
                                "clipboard.directPaste.x", "clipboard.paste.not-a-uuid", "clipboard.unknown"})
        module->handleShortcut(ignored);
    QTest::qWait(150);
    EXPECT_EQ(keys->strokes.size(), 2);
}

TEST_F(ClipboardModuleTest, PalettePastesWaitForTheWindowAndSkipUnknownIds) {
    fillABPC();
    const QString b = module->store().entries()[2].idText();
    module->handleShortcut("clipboard.pasteMulti." + b + ",zzz," + QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(waitUntil([&] { return pastedTexts.size() == 1; }, 2000));
    EXPECT_EQ(pastedTexts[0], "B");
    module->handleShortcut("clipboard.paste." + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QTest::qWait(300);
    EXPECT_EQ(pastedTexts.size(), 1);
}

TEST_F(ClipboardModuleTest, PreservedOrderRestoresTheClipboardAndRecordsNothing) {
    fillABPC();
    module->activate();
    ASSERT_TRUE(waitUntil([&] { return module->monitor() && module->monitor()->isStarted(); }));
    pasteboard->setContents({{"text/plain", "users own"}});
    module->monitor()->poll();
    const QStringList before = order();

    config.preserveOrderOnPaste = true;
    module->apply(config);
    module->handleShortcut("clipboard.directPaste.4"); // after the user's copy, A and B
    ASSERT_TRUE(waitUntil([&] { return pastedTexts.size() == 1; }, 1000));
    EXPECT_EQ(pastedTexts[0], "C");
    ASSERT_TRUE(waitUntil([&] { return pasteboard->plainText() == "users own"; }, 2000));
    module->monitor()->poll();
    EXPECT_EQ(order(), before);

    config.preserveOrderOnPaste = false;
    module->apply(config);
    module->handleShortcut("clipboard.directPaste.4");
    ASSERT_TRUE(waitUntil([&] { return pastedTexts.size() == 2; }, 1000));
    module->monitor()->poll();
    EXPECT_EQ(order().first(), "C") << "the pasted entry became the newest";
    EXPECT_EQ(pasteboard->plainText(), "C");
    module->deactivate();
}

TEST_F(ClipboardModuleTest, PinDeleteAndToggleGoThroughTheStore) {
    fillABPC();
    const ClipboardEntry a = module->store().entries()[0];
    module->handleShortcut("clipboard.pin." + a.idText());
    EXPECT_TRUE(module->store().entry(a.id)->isPinned);
    module->handleShortcut("clipboard.delete." + a.idText());
    EXPECT_FALSE(module->store().entry(a.id));
    module->store().waitForFileWork();
    EXPECT_FALSE(readFileBytes(module->store().historyFilePath()).contains(a.idText().toUtf8()));
    module->handleShortcut("clipboard.togglePalette"); // no callback yet: nothing
    int toggled = 0;
    module->onToggleClipboardPalette = [&] { ++toggled; };
    module->handleShortcut("clipboard.togglePalette");
    EXPECT_EQ(toggled, 1);
}

TEST_F(ClipboardModuleTest, FullImageDataIsForImagesOnly) {
    const QByteArray png = image(5, 5);
    const ClipboardEntry picture = entry(ClipboardContentType::image, png);
    const ClipboardEntry words = text("t");
    module->store().add(picture);
    module->store().add(words);
    EXPECT_EQ(module->fullImageData(picture.id), png);
    EXPECT_FALSE(module->fullImageData(words.id));
    EXPECT_FALSE(module->fullImageData(QUuid::createUuid()));
}

TEST_F(ClipboardModuleTest, AnEmptyHistoryListsOneReverseCommand) {
    const QList<CommandItem> items = module->commandPaletteItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].title, "Paste Last 1 Clipboard Entry (Oldest First)");
    EXPECT_EQ(items[0].actionId, "clipboard.pasteReverse.1");
}

TEST_F(ClipboardModuleTest, PaletteItemsDescribeEveryEntry) {
    for (int i = 12; i >= 1; --i) module->store().add(text("entry " + QByteArray::number(i)));
    module->store().add(ClipboardEntry(QUuid::createUuid(), ClipboardContentType::plainText, "two words",
                                       "two  words\n", std::nullopt, QString("org.gnome.gedit.desktop"),
                                       QString("Text Editor"), QDateTime::currentDateTimeUtc(), true, false));
    const QList<CommandItem> items = module->commandPaletteItems();
    ASSERT_EQ(items.size(), 13 + 9 + 9);
    const CommandItem& first = items[0];
    EXPECT_EQ(first.subtitle, "Text Editor — Text") << "a word for people, not the stored kind";
    EXPECT_EQ(first.detailMetadata->value("contentType"), "plainText") << "the stored kind stays for the filters";
    EXPECT_EQ(first.category, CommandItem::Category::clipboard);
    const auto& d = *first.detailMetadata;
    EXPECT_EQ(d.value("words"), "2");
    EXPECT_EQ(d.value("characters"), "11");
    EXPECT_EQ(d.value("isPinned"), "true");
    EXPECT_EQ(d.value("source"), "Text Editor");
    EXPECT_EQ(d.value("entryId"), module->store().entries()[0].idText());
    EXPECT_FALSE(items[1].detailMetadata->contains("isPinned"));
    EXPECT_FALSE(items[1].detailMetadata->contains("source"));
    EXPECT_EQ(items[1].subtitle, "Text");
    EXPECT_TRUE(items[8].shortcutHint.has_value());
    EXPECT_FALSE(items[9].shortcutHint.has_value()) << "no hint from position 10 on";
    EXPECT_EQ(items[13].title, "Paste Clipboard Entry #1");
    EXPECT_EQ(items[13].subtitle, "two words") << "the subtitle shows position 1 even when it is pinned";
    EXPECT_EQ(items[22].title, "Paste Last 1 Clipboard Entry (Oldest First)");
    EXPECT_EQ(items[23].title, "Paste Last 2 Clipboard Entries (Oldest First)");
    bool ok = false;
    d.value("copiedAtEpoch").toDouble(&ok);
    EXPECT_TRUE(ok);
}

TEST_F(ClipboardModuleTest, FileEntriesShowTheirNameAndFallBackToTheUrlSize) {
    const QString gone = "file:///nowhere/deleted%20file.txt";
    module->store().add(entry(ClipboardContentType::fileURL, gone.toUtf8(), false, "stored"));
    module->store().add(entry(ClipboardContentType::fileURL, "file:///", false, "root preview"));
    const QList<CommandItem> items = module->commandPaletteItems();
    EXPECT_EQ(items[0].title, "root preview");
    EXPECT_EQ(items[1].title, "deleted file.txt");
    EXPECT_EQ(items[1].filePath, "/nowhere/deleted file.txt");
    EXPECT_EQ(items[1].detailMetadata->value("fileURL"), gone);
    EXPECT_EQ(items[1].detailMetadata->value("filePath"), "/nowhere/deleted file.txt");
    EXPECT_EQ(items[1].iconSystemName, "doc");
    EXPECT_FALSE(items[1].imagePreview);
}

TEST_F(ClipboardModuleTest, ImageRowsGetTheirThumbnailOnceItIsMade) {
    const ClipboardEntry picture = entry(ClipboardContentType::image, image(1000, 500));
    module->store().add(picture);
    int ready = 0;
    module->onFileThumbnailsReady = [&] { ++ready; };
    QList<CommandItem> items = module->commandPaletteItems();
    ASSERT_TRUE(waitUntil([&] { return ready == 1; }, 5000));
    items = module->commandPaletteItems();
    ASSERT_TRUE(items[0].imagePreview);
    EXPECT_EQ(QImage::fromData(*items[0].imagePreview).size(), QSize(120, 60));
    EXPECT_EQ(items[0].detailMetadata->value("dimensions"), "1000×500");
    EXPECT_FALSE(items[0].iconSystemName);
}

TEST_F(ClipboardModuleTest, CopiedPicturesGetTheirThumbnailBeforeThePaletteAsks) {
    module->activate();
    ASSERT_TRUE(waitUntil([&] { return module->monitor() && module->monitor()->isStarted(); }));
    int ready = 0;
    module->onFileThumbnailsReady = [&] { ++ready; };
    pasteboard->setContents({{"image/png", image(600, 300)}});
    module->monitor()->poll();
    ASSERT_EQ(module->store().entries().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return ready == 1; }, 5000));
    EXPECT_EQ(module->thumbnailCache().cachedDimensions(module->store().entries()[0]), QSize(600, 300));
    module->deactivate();
}

TEST(ThumbnailCache, ScalesLargeImagesAndKeepsSmallOnes) {
    struct Case {
        QSize size;
        QSize thumbnail;
        bool ownBytes;
    };
    const Case cases[] = {{{100, 80}, {100, 80}, true}, {{1000, 500}, {120, 60}, false}, {{333, 1000}, {39, 120}, false}};
    ThumbnailCache cache;
    for (const Case& c : cases) {
        const QByteArray png = image(c.size.width(), c.size.height());
        const ClipboardEntry e = entry(ClipboardContentType::image, png);
        const auto thumb = cache.thumbnail(e);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(QImage::fromData(*thumb).size(), c.thumbnail);
        EXPECT_EQ(*thumb == png, c.ownBytes);
        EXPECT_EQ(cache.imageDimensions(e), c.size);
    }
    const ClipboardEntry broken = entry(ClipboardContentType::image, "not an image");
    EXPECT_FALSE(cache.thumbnail(broken));
    EXPECT_FALSE(cache.imageDimensions(broken));
    EXPECT_FALSE(cache.thumbnail(text("t")));

    QList<ClipboardEntry> many;
    for (int i = 0; i < 12; ++i) many.append(entry(ClipboardContentType::image, image(2 + i, 2)));
    ThumbnailCache warm;
    warm.warmUp(many);
    EXPECT_EQ(warm.thumbnailCount(), 10);
    warm.evict(many[0].id);
    EXPECT_EQ(warm.thumbnailCount(), 9);
}

TEST(ThumbnailCache, FilePreviewsOnlyForListedExtensionsOfExistingFiles) {
    QTemporaryDir dir;
    const QString pdfLike = dir.filePath("PICTURE.PNG");
    QFile f(pdfLike);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image(300, 200));
    f.close();
    writeFileBytes(dir.filePath("notes.txt"), "text");
    const ClipboardEntry picture = entry(ClipboardContentType::fileURL, QUrl::fromLocalFile(pdfLike).toEncoded());
    const ClipboardEntry notes = entry(ClipboardContentType::fileURL, QUrl::fromLocalFile(dir.filePath("notes.txt")).toEncoded());
    ThumbnailCache cache;
    std::optional<bool> result;
    cache.generateFileThumbnails({notes, picture}, [&](bool stored) { result = stored; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(cache.hasFileThumbnail(picture.id));
    EXPECT_FALSE(cache.hasFileThumbnail(notes.id));
    EXPECT_TRUE(cache.thumbnail(picture));
}

TEST(ClipboardTextCounts, WordsSplitAtEveryKindOfSpace) {
    EXPECT_EQ(ClipboardManagerModule::countText("a  b\n"), std::make_pair(5, 2));
    EXPECT_EQ(ClipboardManagerModule::countText(QString::fromUtf8("x\u2028y\u00a0z e\u0301")), std::make_pair(7, 4));
    EXPECT_EQ(ClipboardManagerModule::countText(""), std::make_pair(0, 0));
}

} // namespace
