/*
 * Tests the drawing of QR symbols as text, where one character shows two modules, one above the
 * other. Small hand-made symbols fix the pairing of rows and the choice of block. The
 * parameterised test then runs the helper's "qr" command, checks the shape against qrModules, and
 * has zbarimg read the picture back from a rendered image.
 */
#include "HelperRun.h"

#include "pennet-helper/QRText.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace pennet;

namespace {

// Builds a symbol from text rows, with '#' as dark, stored row after row. The width comes from the
// first row, so all rows must be equally long.
ModuleImage image(const QStringList& rows) {
    ModuleImage m;
    m.height = int(rows.size());
    m.width = rows.isEmpty() ? 0 : int(rows.front().size());
    for (const QString& row : rows)
        for (QChar c : row) m.dark.append(c == u'#');
    return m;
}

TEST(HelperQRPicture, PairsRowsFromOneRowAboveTheSymbol) {
    // Rows: "#." and "##"; the first line pairs a light row with the top row.
    EXPECT_EQ(qrPicture(image({"#.", "##"})), QString::fromUtf8(" \u2584  \n \u2580\u2580 "));
}

TEST(HelperQRPicture, ChoosesTheBlockForEachPairOfCells) {
    // Rows 0 and 1 form the second line: dark over dark, dark over light, light over dark, light over light.
    const QString picture = qrPicture(image({"....", "##..", "#.#.", "...."}));
    const QStringList lines = picture.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QString(6, u' '));
    EXPECT_EQ(lines.at(1), QString::fromUtf8(" \u2588\u2580\u2584  "));
    EXPECT_EQ(lines.at(2), QString(6, u' '));
}

TEST(HelperQRPicture, AnOddHeightEndsWithALineOfSpaces) {
    QStringList rows;
    for (int y = 0; y < 23; ++y) rows.append(QString(5, QLatin1Char('#')));
    const QStringList lines = qrPicture(image(rows)).split(u'\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines.front(), QString::fromUtf8(" \u2584\u2584\u2584\u2584\u2584 "));
    for (int i = 1; i < 12; ++i) EXPECT_EQ(lines.at(i), QString::fromUtf8(" \u2588\u2588\u2588\u2588\u2588 ")) << i;
    EXPECT_EQ(lines.back(), QString(7, u' '));
}

// The picture turned back into a bitmap with a quiet zone a reader can find.
QImage pictureImage(const QStringList& lines, int scale = 6, int quiet = 4) {
    const int w = int(lines.front().size());
    const int h = int(lines.size()) * 2;
    QImage img((w + 2 * quiet) * scale, (h + 2 * quiet) * scale, QImage::Format_Grayscale8);
    img.fill(255);
    for (int line = 0; line < lines.size(); ++line)
        for (int x = 0; x < w; ++x) {
            const QChar c = lines.at(line).at(x);
            // The full block sets both halves, and a space sets neither and stays white.
            const bool upper = c == u'\u2588' || c == u'\u2580';
            const bool lower = c == u'\u2588' || c == u'\u2584';
            for (int half = 0; half < 2; ++half) {
                if (!(half == 0 ? upper : lower)) continue;
                const int y = line * 2 + half;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) img.setPixel((x + quiet) * scale + dx, (y + quiet) * scale + dy, 0);
            }
        }
    return img;
}

class QRPictures : public ::testing::TestWithParam<const char*> {};

TEST_P(QRPictures, AreWellFormedAndReadBackAsTheText) {
    const QString text = QString::fromUtf8(GetParam());
    const HelperOutcome run = runPennetHelper({"qr", text});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_EQ(run.lines().size(), 1);
    EXPECT_TRUE(run.out.contains("\\n")); // the picture's line breaks are escaped inside one JSON line
    const QJsonObject line = run.object();
    ASSERT_EQ(line.keys(), QStringList{"qr"});
    const QString picture = line.value("qr").toString();

    // The symbol is made again in this process to learn its true size, against which the printed
    // picture is measured.
    const auto modules = qrModules(text);
    ASSERT_TRUE(modules.has_value());
    const QStringList lines = picture.split(u'\n');
    // Integer division gives 12 lines for 21 rows and 13 for 23: the extra light row on top, then
    // rounded up to whole pairs.
    EXPECT_EQ(lines.size(), (modules->height + 3) / 2);
    for (const QString& l : lines) {
        ASSERT_EQ(l.size(), modules->width + 2);
        EXPECT_EQ(l.front(), u' ');
        EXPECT_EQ(l.back(), u' ');
        for (QChar c : l) EXPECT_TRUE(QStringLiteral(" \u2580\u2584\u2588").contains(c)) << int(c.unicode());
    }

    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The shape checks above have already run by now, so without zbarimg just the reading back is
    // left out.
    if (zbar.isEmpty()) GTEST_SKIP() << "zbarimg is not installed (scripts/deps installs zbar-tools)";
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(pictureImage(lines).save(png));
    QProcess reader;
    reader.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    ASSERT_TRUE(reader.waitForFinished(30000));
    // The reader ends its output with a newline, which chopped(1) removes before the comparison.
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).chopped(1), text);
}

// A short text, a long one that needs a larger symbol, and one with non-ASCII letters. Tests are
// named by index because texts like these hold characters that are not valid in a test name.
INSTANTIATE_TEST_SUITE_P(Helper, QRPictures,
                         ::testing::Values("hello",
                                           "https://example.com/a/very/long/path/that/goes/on/and/on?with=query&and=more"
                                           "&parameters=1234567890&to=make&it=two&hundred=characters&long=enough"
                                           "&for=a&bigger=symbol&version=padding-padding-padding-pad",
                                           "\xc3\x84\xc3\x96\xc3\x9c"),
                         [](const auto& info) { return std::to_string(info.index); });

} // namespace
