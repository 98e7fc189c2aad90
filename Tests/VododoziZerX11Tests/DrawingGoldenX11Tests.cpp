/*
 * Draws three marks, one of each kind, and compares each picture with a stored one, allowing small
 * differences in rendering. rendered() makes the picture, difference() turns the comparison into
 * two numbers, and the test holds both against limits. With the environment variable set, it
 * stores the pictures instead of comparing them.
 */
#include "VododoziZer/MarksLayer.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace VododoziZer;

namespace {

const QString goldenFolder = QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Tests/VododoziZerX11Tests/golden");

// One mark drawn at scale 2 on a light grey ground, as a screenshot shows it.
QImage rendered(const DrawnMark& mark, bool selected) {
    // 360 by 240 pixels at scale 2 give the mark 180 by 120 logical units, so its coordinates have
    // to stay within that.
    QImage image(360, 240, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.scale(2, 2);
    MarksLayer::paint(painter, {mark}, selected ? std::optional(mark.id) : std::nullopt, systemTextMeasure());
    return image;
}

// Share of pixels whose channels differ by more than 48, and the mean difference per channel.
std::pair<double, double> difference(const QImage& a, const QImage& b) {
    qint64 far = 0, total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The largest of the three channel differences decides, so a change in one colour
            // alone is enough to make a pixel count as far.
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            far += d > 48;
        }
    const double pixels = double(a.width()) * a.height();
    return {far / pixels, total / (3 * pixels)};
}

} // namespace

// QUORLIN_WRITE_GOLDEN=1 writes the pictures anew (look at them before committing).
TEST(FeedbackDrawingGolden, EachKindOfMark) {
    struct Case {
        const char* file;
        DrawnMark mark;
        bool selected;
    };
    const Case cases[] = {
        {"rect-red-selected.png", {QStringLiteral("r"), MarkColor::red, DrawnMark::Rect{{30, 20}, {150, 100}}, {}}, true},
        {"arrow-green-bent.png", {QStringLiteral("a"), MarkColor::green, DrawnMark::Arrow{{20, 100}, {160, 30}, Bend{0.5, 0.25}}, {}}, false},
        {"text-red-tail.png", {QStringLiteral("t"), MarkColor::red, DrawnMark::Text{{30, 30}, QStringLiteral("Too small"), {40, 50}}, {}}, true},
    };
    // An unset variable reads as 0, so comparing is the default.
    const bool write = qEnvironmentVariableIntValue("QUORLIN_WRITE_GOLDEN") == 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QImage image = rendered(c.mark, c.selected);
        const QString path = goldenFolder + QLatin1Char('/') + QString::fromUtf8(c.file);
        if (write) {
            QDir().mkpath(goldenFolder);
            ASSERT_TRUE(image.save(path));
            // A writing run compares nothing; it fails only if a picture cannot be saved.
            continue;
        }
        const QImage golden(path);
        ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
        // Has to stop the test here, before the pixel loop relies on equal sizes.
        ASSERT_EQ(golden.size(), image.size());
        const auto [far, mean] = difference(image, golden.convertToFormat(QImage::Format_RGB32));
        // Of the 86,400 pixels at most 863 may be far off, which leaves room for differences along
        // smoothed edges.
        EXPECT_LT(far, 0.01) << "share of pixels far from the golden picture";
        EXPECT_LT(mean, 2.0) << "mean difference per channel";
    }
}
