/*
 * Runs the gallery program once in its render mode, then loads a dark and a light picture for each
 * named section and judges both by a few sampled pixels. The program must finish and exit with 0
 * before a picture is read, so a crash fails with its own error text and not as a missing file.
 */
#include "HaldenCore/UI/Theme/QNTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Renders the gallery on the virtual display into the build folder, where a person can look at the files.
TEST(QuorlinGallery, RendersEverySectionInBothAppearances) {
    const QString out = QUORLIN_GALLERY_OUTPUT;
    // Pictures of an earlier run go first, or one the program no longer writes would still be
    // found and pass.
    QDir(out).removeRecursively();
    QProcess gallery;
    gallery.start(QUORLIN_GALLERY_EXECUTABLE, {"--render", out});
    ASSERT_TRUE(gallery.waitForFinished(120000)) << gallery.errorString().toStdString();
    ASSERT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();

    const QStringList sections{"rows",           "inputs",           "modifiers",        "hud",
                               "help",           "sheet",            "pages",            "progress",
                               "tokens",         "symbols",          "shell-general",    "shell-appearance",
                               "shell-apppicker", "shell-cheatsheet", "shell-tray"};
    for (const QString& section : sections) {
        const QImage dark(out + "/gallery-" + section + "-dark.png");
        const QImage light(out + "/gallery-" + section + "-light.png");
        ASSERT_FALSE(dark.isNull()) << section.toStdString();
        ASSERT_FALSE(light.isNull()) << section.toStdString();
        EXPECT_EQ(dark.size(), light.size());
        // The page background of each appearance.
        const QPoint corner(dark.width() - 3, dark.height() - 3);
        EXPECT_EQ(dark.pixelColor(corner).rgb(), qnColor(0x14141F).rgb()) << section.toStdString();
        EXPECT_EQ(light.pixelColor(corner).rgb(), qnColor(0xF5F2EE).rgb()) << section.toStdString();
        // Something is drawn besides the background.
        int drawn = 0;
        // Every third pixel in both directions is about one in nine, so more than 200 hits stand
        // for roughly 1800 drawn pixels.
        for (int y = 0; y < dark.height(); y += 3)
            for (int x = 0; x < dark.width(); x += 3)
                if (dark.pixelColor(x, y).rgb() != qnColor(0x14141F).rgb()) ++drawn;
        EXPECT_GT(drawn, 200) << section.toStdString();
    }
}

} // namespace
