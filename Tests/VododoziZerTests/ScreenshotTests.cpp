/*
 * Turns generated screens and marks into pictures through Screenshot and checks the size they are
 * scaled to, what is painted in and which JPEG quality is chosen under a character limit. Expected
 * values come from decoding the data URL again or from writing the same image with QImageWriter
 * directly. The tests share no state, and the helpers are deterministic, so sizes measured in one
 * step can be compared exactly in the next.
 */
#include "FeedbackTestSupport.h"

#include "VododoziZer/MarksLayer.h"
#include "VododoziZer/Screenshot.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

using namespace VododoziZer;
using namespace FeedbackTest;

namespace {

// The size is in points and the image in pixels, so a 200 × 100 screen at scale 2 goes with a 400
// × 200 image. An empty QImage makes a screen without a picture.
Screen screenOf(QSizeF size, qreal scale, QImage image) { return {QStringLiteral("r"), QStringLiteral("t"), size, std::move(image), scale}; }

QImage solid(QSize pixels, QColor color) {
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QImage decoded(const QString& url) {
    // Cuts the prefix off by its length without checking it, so a caller has to check the prefix
    // first.
    const QByteArray base64 = url.mid(QStringLiteral("data:image/jpeg;base64,").size()).toLatin1();
    QByteArray bytes = QByteArray::fromBase64(base64);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "jpeg");
    return reader.read();
}

QImage noise(QSize pixels) {
    QImage image(pixels, QImage::Format_RGB32);
    // The fixed seed gives the same pixels in every run. Noise compresses badly, which keeps the
    // sizes at different qualities well apart.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Format_RGB32 expects the unused top byte to be 0xff, so the random value fills only the
        // lower 24 bits.
        for (int x = 0; x < image.width(); ++x) line[x] = 0xff000000 | (random.generate() & 0xffffff);
    }
    return image;
}

} // namespace

TEST(FeedbackScreenshot, RenderScaleKeepsTheLongerSideWithin1600Pixels) {
    struct Case {
        QSizeF size;
        qreal scale;
        QSize pixels;
    };
    for (const Case& c : {Case{{2000, 1000}, 2, {1600, 800}}, Case{{500, 300}, 2, {1000, 600}}, Case{{1600, 1000}, 1, {1600, 1000}},
                          Case{{1000, 3200}, 1, {500, 1600}}}) {
        // 2000 × 1000 at scale 2 would be 4000 pixels wide, so the factor drops to 1600 / 2000 =
        // 0.8 and gives 1600 × 800. 500 × 300 stays at 2 because 1000 is below the limit, and 1000
        // × 3200 is limited by its height.
        const Screen s = screenOf(c.size, c.scale, solid((c.size * c.scale).toSize(), Qt::gray));
        EXPECT_EQ(Screenshot::render(s, {}, fixedMeasure).size(), c.pixels) << c.size.width() << "x" << c.size.height();
    }
    EXPECT_EQ(Screenshot::renderScale(screenOf({1, 1}, 2, {})), 2);
    EXPECT_EQ(Screenshot::dataURL(screenOf({100, 100}, 1, {}), {}), std::nullopt) << "no image, no picture";
}

TEST(FeedbackScreenshot, DataURLIsAJPEGOfTheMarkedPictureWithoutHandles) {
    const Screen s = screenOf({200, 100}, 2, solid({400, 200}, Qt::black));
    const DrawnMark arrow = arrowMark("a", {20, 50}, {180, 50});
    const auto url = Screenshot::dataURL(s, {arrow}, fixedMeasure);
    ASSERT_TRUE(url.has_value());
    EXPECT_TRUE(url->startsWith(QStringLiteral("data:image/jpeg;base64,")));
    EXPECT_FALSE(url->contains(QLatin1Char('\n')));
    const QImage picture = decoded(*url);
    ASSERT_EQ(picture.size(), QSize(400, 200));
    // The arrow runs along y = 50 in points, which is pixel row 100 at scale 2; x = 200 is the
    // middle of its shaft. The thresholds leave room for JPEG loss.
    EXPECT_GT(qRed(picture.pixel(200, 100)), 150) << "the arrow is burnt in";
    EXPECT_LT(qGray(picture.pixel(33, 100)), 40) << "no handle left of the arrow's start";

    // Counter-check: paints the same arrow as selected. Without it, the dark pixel above could
    // merely mean that a handle never reaches that spot, 3.5 points left of the arrow's start.
    QImage withHandles(400, 200, QImage::Format_RGB32);
    withHandles.fill(Qt::black);
    QPainter painter(&withHandles);
    painter.scale(2, 2);
    MarksLayer::paint(painter, {arrow}, QStringLiteral("a"), fixedMeasure);
    painter.end();
    EXPECT_GT(qGray(withHandles.pixel(33, 100)), 200) << "the same spot holds a handle when drawn selected";
}

TEST(FeedbackScreenshot, QualityFallsBackThenGivesUp) {
    const QImage picture = noise({400, 300});
    QList<qsizetype> sizes;
    for (int quality : {80, 60, 40}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        ASSERT_TRUE(writer.write(picture));
        // The limit counts characters of the whole URL, so the prefix and the base64 growth (4
        // characters for 3 bytes) belong to the size.
        sizes.append(QStringLiteral("data:image/jpeg;base64,").size() + bytes.toBase64().size());
    }
    // The sizes must fall strictly, or a limit of one character less would not single out the next
    // quality.
    ASSERT_GT(sizes[0], sizes[1]);
    ASSERT_GT(sizes[1], sizes[2]);
    // The limit is inclusive: a URL of exactly that length is accepted, and one character less
    // forces the next step down.
    EXPECT_EQ(Screenshot::encode(picture, sizes[0])->size(), sizes[0]) << "quality 80 fits";
    EXPECT_EQ(Screenshot::encode(picture, sizes[0] - 1)->size(), sizes[1]) << "quality 60";
    EXPECT_EQ(Screenshot::encode(picture, sizes[1] - 1)->size(), sizes[2]) << "quality 40";
    EXPECT_EQ(Screenshot::encode(picture, sizes[2] - 1), std::nullopt) << "nothing small enough";

    // At the real limit: a 1600 × 1600 noise screen is too large at quality 80 and is sent at a lower one.
    const Screen big = screenOf({1600, 1600}, 1, noise({1600, 1600}));
    const auto url = Screenshot::dataURL(big, {}, fixedMeasure);
    QByteArray best;
    QBuffer buffer(&best);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    ASSERT_TRUE(writer.write(Screenshot::render(big, {}, fixedMeasure)));
    ASSERT_GT(best.toBase64().size(), Screenshot::maxCharacters) << "the picture must be too large at 80 for this check";
    ASSERT_TRUE(url.has_value());
    EXPECT_LE(url->size(), Screenshot::maxCharacters);
    EXPECT_LT(url->size(), QStringLiteral("data:image/jpeg;base64,").size() + best.toBase64().size());
}
