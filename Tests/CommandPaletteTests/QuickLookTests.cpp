/*
 * Follows the temporary files a QuickLookWindow makes for clipboard images, from showing through
 * replacing and hiding to the window's destruction. RuntimeFolder points XDG_RUNTIME_DIR at an
 * empty folder, so listing that folder tells which files the window has left.
 */
#include "CommandPalette/QuickLookWindow.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Encodes a small image of one colour in memory; different colours give different bytes, so a
// file's content tells which image it holds.
QByteArray png(const QColor& colour) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The runtime folder of the test's own, owner-only as the desktop makes it.
struct RuntimeFolder {
    QTemporaryDir dir;
    // Read before the constructor's body runs, so it holds the outer value and not the test's own
    // folder.
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    RuntimeFolder() {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    }
    ~RuntimeFolder() {
        if (saved.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", saved);
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }
};

} // namespace

TEST(QuickLook, ClipboardImagesGoThroughAPrivateFileThatLivesWhileShown) {
    RuntimeFolder runtime;
    const QByteArray red = png(Qt::red), blue = png(Qt::blue);
    // Qt reports the owner's rights also as those of the current user, so both sets are named. The
    // comparison is exact: a right for group or others fails it.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    {
        QuickLookWindow preview;
        ASSERT_TRUE(preview.showImageData(red));
        const QString first = preview.shownPath();
        EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(runtime.dir.path()).absoluteFilePath());
        EXPECT_EQ(QFile::permissions(first), ownerOnly);
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), red);
        EXPECT_TRUE(preview.isVisible());

        // Another image replaces the file; hiding removes it.
        ASSERT_TRUE(preview.showImageData(blue));
        EXPECT_FALSE(QFile::exists(first));
        EXPECT_EQ(runtime.files().size(), 1);
        preview.hide();
        EXPECT_TRUE(runtime.files().isEmpty());

        // A file of the user's own is shown as it is and never removed; the image shown before it is.
        ASSERT_TRUE(preview.showImageData(red));
        const QString own = runtime.dir.filePath(QStringLiteral("own.txt"));
        QFile ownFile(own);
        ASSERT_TRUE(ownFile.open(QIODevice::WriteOnly));
        ownFile.write("mine");
        ownFile.close();
        preview.showFile(own);
        EXPECT_EQ(runtime.files(), QStringList{QStringLiteral("own.txt")});
        preview.hide();
        EXPECT_TRUE(QFile::exists(own));
        // Removed by the test itself, so that the last check finds the folder empty only if the
        // window cleaned up.
        QFile::remove(own);

        ASSERT_TRUE(preview.showImageData(blue)); // still shown when the window goes
    }
    EXPECT_TRUE(runtime.files().isEmpty());
}
