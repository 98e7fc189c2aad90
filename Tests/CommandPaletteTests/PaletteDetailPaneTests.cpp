// The pane beside the result list: clipboard entries and files, read off the main thread.
#include "PaletteViewFixture.h"

#include "CommandPalette/PaletteDetailPane.h"
#include "Support/FakePaletteServices.h"
#include "Support/OneProcessor.h"
#include "Support/TestFolders.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the detail pane at three levels: the pure mapping from clipboard metadata to captioned
// fields, a pane on its own reading files, and the pane inside a palette view driven through its
// model. Clipboard details are checked straight after the model changes, whereas file details
// arrive later, so those tests wait for fileDetailsShown before looking at the pane. The PNG bytes
// made here serve as clipboard preview, full clipboard image and file on disk, with sizes that
// differ so that the text shown tells which one was used.
QByteArray pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(DetailPane, ClipboardDetailsReadAsWordsNotInternalNames) {
    using Fields = QList<std::pair<QString, QString>>;
    // Holds keys that must not reach the user: copiedAtEpoch, entryId, sourceBundleId and isPinned
    // have no counterpart in the fields expected below.
    const QMap<QString, QString> text{{"contentType", "plainText"}, {"copied", "18 Dec 2026, 14:05"},
                                      {"copiedAtEpoch", "1797578468.822"}, {"entryId", "e2"}, {"dataSize", "12 bytes"},
                                      {"source", "Firefox"}, {"sourceBundleId", "firefox.desktop"}, {"isPinned", "true"},
                                      {"characters", "12"}, {"words", "2"}};
    const QMap<QString, QString> fromAShell{{"contentType", "richText"}, {"copied", "18 Dec 2026, 14:06"}, {"dataSize", "3 KB"}};
    // Both forms of the location are present, but only filePath is shown, as "Path"; the URL is
    // dropped.
    const QMap<QString, QString> file{{"contentType", "fileURL"}, {"copied", "18 Dec 2026, 14:07"}, {"dataSize", "1 KB"},
                                      {"fileURL", "file:///tmp/a.txt"}, {"filePath", "/tmp/a.txt"}};
    const QMap<QString, QString> image{{"contentType", "image"}, {"copied", "18 Dec 2026, 14:08"}, {"dimensions", "64×32"}};
    // The lists are compared in order. A QMap iterates by key, which would put "characters" first,
    // so the expected order, starting with Type and Copied, has to come from clipboardFields
    // itself.
    EXPECT_EQ(PaletteDetailPane::clipboardFields(text),
              (Fields{{"Type", "Text"}, {"Copied", "18 Dec 2026, 14:05"}, {"Size", "12 bytes"}, {"Source", "Firefox"},
                      {"Characters", "12"}, {"Words", "2"}}));
    EXPECT_EQ(PaletteDetailPane::clipboardFields(fromAShell), // no source: no line, never a guess
              (Fields{{"Type", "Formatted Text"}, {"Copied", "18 Dec 2026, 14:06"}, {"Size", "3 KB"}}));
    EXPECT_EQ(PaletteDetailPane::clipboardFields(file),
              (Fields{{"Type", "File"}, {"Copied", "18 Dec 2026, 14:07"}, {"Size", "1 KB"}, {"Path", "/tmp/a.txt"}}));
    // The dimensions are left out of these fields; the next test finds them in the pane's texts,
    // taken from the full image.
    EXPECT_EQ(PaletteDetailPane::clipboardFields(image), (Fields{{"Type", "Image"}, {"Copied", "18 Dec 2026, 14:08"}}));
}

TEST(DetailPane, ClipboardEntriesShowTheFullImageOrTheText) {
    ViewFixture f;
    QStringList asked;
    CommandItem image = paletteItem(QStringLiteral("c1"), QStringLiteral("Image 64×32"), CommandItem::Category::clipboard, QStringLiteral("clipboard"));
    image.detailMetadata = QMap<QString, QString>{{QStringLiteral("entryId"), QStringLiteral("e1")}, {QStringLiteral("contentType"), QStringLiteral("image")}};
    // The preview is 8 by 4 and the provider's image 64 by 32, so the size in the pane's texts
    // shows which of the two it used.
    image.imagePreview = pngBytes(8, 4);
    CommandItem text = paletteItem(QStringLiteral("c2"), QStringLiteral("hello clipboard"), CommandItem::Category::clipboard, QStringLiteral("clipboard"));
    text.detailMetadata = QMap<QString, QString>{{QStringLiteral("entryId"), QStringLiteral("e2")}, {QStringLiteral("source"), QStringLiteral("Terminal")}};
    f.model->fullImageDataProvider = [&](const QString& id) -> std::optional<QByteArray> {
        asked << id;
        if (id == QLatin1String("e1")) return pngBytes(64, 32);
        // The text entry has no full image, and its details must show without one.
        return std::nullopt;
    };
    f.model->setItems({image, text});
    f.model->setActiveFilterMode(FilterMode::clipboard());
    f.model->setSearchText(QString());
    PaletteDetailPane* pane = f.view->detailPane();
    ASSERT_FALSE(pane->isHidden());
    EXPECT_TRUE(pane->showsImage());
    EXPECT_TRUE(asked.contains("e1"));
    EXPECT_TRUE(pane->texts().contains("64 × 32")); // the full image, not the small preview
    f.model->moveSelection(1);
    EXPECT_FALSE(pane->showsImage());
    EXPECT_TRUE(pane->texts().contains("hello clipboard"));
    EXPECT_TRUE(pane->texts().contains("Terminal"));
    EXPECT_FALSE(pane->texts().contains("e2")); // the entry id is internal
    // Captions are shown in capitals, as SOURCE below proves, so a leaked entryId key would appear
    // in this form.
    EXPECT_FALSE(pane->texts().contains("ENTRYID"));
    EXPECT_TRUE(pane->texts().contains("SOURCE"));
    // Setting the field is followed by changed(), sent by hand, so that the view looks at the
    // model again and hides the pane.
    f.model->showClipboardDetails = false;
    Q_EMIT f.model->changed();
    EXPECT_TRUE(pane->isHidden());
}

TEST(DetailPane, FilesAreReadOffTheMainThread) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    {
        // The inner scope closes the file, which flushes its bytes to disk before the pane reads
        // it.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pngBytes(300, 150));
    }
    PaletteDetailPane pane;
    QSignalSpy shown(&pane, &PaletteDetailPane::fileDetailsShown);
    pane.showFile(path);
    pane.showFile(dir.filePath(QStringLiteral("gone.txt"))); // outdates the first read
    // Generous: the first read loads the type database, slow on a busy machine.
    ASSERT_TRUE(shown.wait(30000));
    // Two reads were asked for but one is reported, and its path is that of the second call, so
    // the outdated photo never reached the pane.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0][0].toString(), dir.filePath(QStringLiteral("gone.txt")));
    EXPECT_TRUE(pane.texts().contains("The file no longer exists."));

    pane.showFile(path);
    // The spy still holds the first signal; wait() returns only on a new one, so this waits for
    // the photo's own read.
    ASSERT_TRUE(shown.wait(30000));
    const QStringList texts = pane.texts();
    EXPECT_TRUE(texts.contains("photo.png"));
    EXPECT_TRUE(texts.contains(QDir::toNativeSeparators(dir.path())));
    // The expected size is formatted from the file on disk, because the length of the PNG data
    // depends on the encoder.
    EXPECT_TRUE(texts.contains(PaletteFileDetails::formattedSize(QFileInfo(path).size())));
    EXPECT_TRUE(texts.contains("MODIFIED"));
    EXPECT_TRUE(pane.showsImage());
}

// A read is handed back on a later turn of the event loop, never within the call that asks for it, however quickly
// it finishes; so a newer call always outdates it. A read that finished before its hand-back was attached (the
// reading thread ran ahead of the caller) was shown at once, inside the call.
TEST(DetailPane, AReadIsNeverShownWithinTheCallThatAsksForIt) {
    QTemporaryDir dir;
    PaletteDetailPane pane;
    QSignalSpy shown(&pane, &PaletteDetailPane::fileDetailsShown);
    const OneProcessor oneProcessor;
    // Which thread gets ahead can differ from run to run, so the check is repeated.
    for (int round = 0; round < 20; ++round) {
        const QString path = dir.filePath(QStringLiteral("gone-%1.txt").arg(round)); // missing: read at once
        pane.showFile(path);
        // No event loop has run since showFile(), so a signal counted here could only have been
        // sent inside the call.
        ASSERT_EQ(shown.size(), 0) << "shown within the call, round " << round;
        ASSERT_TRUE(shown.wait(30000)) << "round " << round;
        // Taking the signal out empties the spy, so the next round's check for zero starts afresh.
        EXPECT_EQ(shown.takeFirst()[0].toString(), path);
    }
}

// With one or two hits the list is short: the pane must still get the height its wrapped lines need, sized
// the way the palette sizes itself (to each reported preferred size).
TEST(DetailPane, FileDetailsOfFewHitsAreLaidOutInFull) {
    QTemporaryDir dir;
    QStringList paths;
    // The first name is long enough to need wrapping in a narrow pane; the second gives the
    // two-hit case a short neighbour.
    for (const char* name : {"quarterly-report-with-a-rather-long-name-2026.txt", "notes.txt"}) {
        paths << dir.filePath(QString::fromLatin1(name));
        QFile out(paths.last());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("some text");
    }
    for (int hits : {1, 2}) {
        SCOPED_TRACE(hits);
        ViewFixture f;
        // Connected before the view is shown and searched, so that each later change of preferred
        // size resizes it as the results come in.
        QObject::connect(f.view.get(), &PaletteContentView::preferredSizeChanged, f.view.get(),
                         [&f](QSize size) { f.view->resize(size); });
        f.view->resize(f.view->preferredSize());
        f.view->show();
        auto search = std::make_shared<FakeFileSearch>();
        f.model->setFileSearch(search);
        f.model->handleSearchInput(QStringLiteral("!"));
        f.model->setSearchText(QStringLiteral("t"));
        // The results are handed over through the fake's callback, so the model must have started
        // its search first.
        ASSERT_TRUE(waitUntil([&] { return !search->searches.isEmpty(); }));
        QList<CommandItem> items;
        for (int i = 0; i < hits; ++i) {
            CommandItem item = paletteItem(QStringLiteral("file%1").arg(i), QFileInfo(paths[i]).fileName(), CommandItem::Category::file);
            item.filePath = paths[i];
            items << item;
        }
        PaletteDetailPane* pane = f.view->detailPane();
        // The spy is made before the results are delivered, since selecting the first file may
        // start its read at once.
        QSignalSpy shown(pane, &PaletteDetailPane::fileDetailsShown);
        search->onResults(items);
        // Covers both orders: the signal may already have been counted, in which case wait() would
        // sit until its timeout for another one.
        ASSERT_TRUE(shown.size() == 1 || shown.wait(30000));
        settle();

        ASSERT_TRUE(pane->isVisible()) << "the pane is missing";
        // The pane's rectangle is mapped into the view's coordinates, whatever widgets lie between
        // them, so that contains() compares like with like.
        const QRect paneRect(pane->mapTo(f.view.get(), QPoint(0, 0)), pane->size());
        EXPECT_TRUE(f.view->rect().contains(paneRect)) << "pane cut off by the palette";
        QList<QLabel*> labels = pane->findChildren<QLabel*>();
        ASSERT_GE(labels.size(), 10); // five captions and their values
        // findChildren() does not return labels by position, and the overlap check below compares
        // each label with the one directly above it.
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        for (int i = 0; i < labels.size(); ++i) {
            const QLabel* l = labels[i];
            EXPECT_TRUE(l->isVisible()) << l->text().toStdString();
            // Compares the height a label got with the height its text needs at the width it was
            // given, which catches wrapped lines that are cut off.
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "squeezed: " << l->text().toStdString();
            EXPECT_LE(l->geometry().bottom(), pane->height()) << "below the pane: " << l->text().toStdString();
            if (i > 0) {
                // bottom() is the last row inside the label: one at y 10 with height 20 ends at
                // 29, so the next may start at 30 but not at 29.
                EXPECT_GT(l->y(), labels[i - 1]->geometry().bottom()) << "drawn over: " << l->text().toStdString();
            }
        }
    }
}

} // namespace
