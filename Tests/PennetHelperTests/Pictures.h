/*
 * Helpers for comparing exported video pictures with RGB images. fromRGB and toRGB both go through
 * convert, which changes the pixel format at an unchanged size, and yuvFrame supplies tagged,
 * allocated frames. sampleAt reads one stored sample without conversion. Chroma is kept at half
 * size, so a round trip is not exact and colours are compared with a tolerance.
 */
#pragma once

#include "pennet-helper/FFmpeg.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

// Export pictures (YUV 4:2:0, BT.709, limited range) to and from RGB images, as the export converted them when
// it composed in RGB.
namespace pictures {

using namespace pennet::ffmpeg;

// Format and size must be set before av_frame_get_buffer, which works out the plane sizes from
// them. The samples are not initialised, so a caller has to fill them.
inline Frame yuvFrame(int width, int height) {
    Frame f = newFrame();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    f->colorspace = AVCOL_SPC_BT709;
    f->color_range = AVCOL_RANGE_MPEG;
    EXPECT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    return f;
}

// Returns void because ASSERT_TRUE can be used in void functions only; on failure the destination
// is left unwritten.
inline void convert(const uint8_t* const* srcData, const int* srcStride, AVPixelFormat from, uint8_t* const* dstData, const int* dstStride,
                    AVPixelFormat to, int width, int height) {
    Scaler s(sws_getContext(width, height, from, width, height, to, SWS_BICUBIC, nullptr, nullptr, nullptr));
    ASSERT_TRUE(s);
    const int* bt709 = sws_getCoefficients(AVCOL_SPC_BT709);
    // Both sides use the BT.709 matrix. The two flags mark full range, which is true for the BGRA
    // side and false for the YUV side, so the same call serves both directions.
    sws_setColorspaceDetails(s.get(), bt709, from == AV_PIX_FMT_BGRA, bt709, to == AV_PIX_FMT_BGRA, 0, 1 << 16, 1 << 16);
    sws_scale(s.get(), srcData, srcStride, 0, height, dstData, dstStride);
}

// An opaque RGB image as an export picture.
inline Frame fromRGB(const QImage& image) {
    // On a little-endian machine this format lies in memory as B, G, R, A, which is what
    // AV_PIX_FMT_BGRA expects.
    const QImage bgra = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Frame f = yuvFrame(bgra.width(), bgra.height());
    const uint8_t* planes[1] = {bgra.constBits()};
    const int strides[1] = {int(bgra.bytesPerLine())};
    convert(planes, strides, AV_PIX_FMT_BGRA, f->data, f->linesize, AV_PIX_FMT_YUV420P, bgra.width(), bgra.height());
    return f;
}

inline QImage toRGB(const AVFrame& frame) {
    QImage image(frame.width, frame.height, QImage::Format_ARGB32_Premultiplied);
    uint8_t* planes[1] = {image.bits()};
    const int strides[1] = {int(image.bytesPerLine())};
    convert(frame.data, frame.linesize, AV_PIX_FMT_YUV420P, planes, strides, AV_PIX_FMT_BGRA, frame.width, frame.height);
    return image;
}

// Takes x and y in full picture coordinates for each plane. For chroma they are halved: (5, 3) in
// plane 1 reads column 2 of row 1. Rows are linesize bytes apart, which may be more than the
// width.
inline int sampleAt(const AVFrame& frame, int plane, int x, int y) {
    const int sub = plane == 0 ? 1 : 2;
    return frame.data[plane][qsizetype(y / sub) * frame.linesize[plane] + x / sub];
}

} // namespace pictures

// Copies both colours first, so each argument expression is evaluated once. The do-while makes the
// macro behave as one statement, also after an if without braces.
#define EXPECT_COLOR_NEAR(got, want, tolerance, what)                                                                          \
    do {                                                                                                                       \
        const QColor g_ = (got), w_ = (want);                                                                                  \
        EXPECT_NEAR(g_.red(), w_.red(), tolerance) << what << ": " << g_.name().toStdString() << " for " << w_.name().toStdString(); \
        EXPECT_NEAR(g_.green(), w_.green(), tolerance) << what << ": " << g_.name().toStdString() << " for " << w_.name().toStdString(); \
        EXPECT_NEAR(g_.blue(), w_.blue(), tolerance) << what << ": " << g_.name().toStdString() << " for " << w_.name().toStdString(); \
    } while (false)
