/*
 * Turns FFmpeg error codes into text and builds swscale contexts for two uses. One scaler changes
 * size on several threads, the other keeps the size and converts to BT.709 4:2:0. Both come back
 * as owning pointers, which are empty when the setup failed, so a caller must check before
 * scaling.
 */
#include "pennet-helper/FFmpeg.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace pennet::ffmpeg {

QString errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror returns a negative value for a code it doesn't know, and then the bare number is
    // shown.
    if (av_strerror(code, text, sizeof text) < 0) return QStringLiteral("Error %1").arg(code);
    return QString::fromUtf8(text);
}

Scaler threadedScaler(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH, AVPixelFormat dstFormat, int yuvMatrix,
                      bool yuvFullRange) {
    Scaler scaler(sws_alloc_context());
    if (!scaler) return scaler;
    SwsContext* s = scaler.get();
    av_opt_set_int(s, "srcw", srcW, 0);
    av_opt_set_int(s, "srch", srcH, 0);
    av_opt_set_int(s, "src_format", srcFormat, 0);
    av_opt_set_int(s, "dstw", dstW, 0);
    av_opt_set_int(s, "dsth", dstH, 0);
    av_opt_set_int(s, "dst_format", dstFormat, 0);
    av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
    // Zero lets swscale pick the number of threads itself.
    av_opt_set_int(s, "threads", 0, 0);
    const bool srcRGB = av_pix_fmt_desc_get(srcFormat)->flags & AV_PIX_FMT_FLAG_RGB;
    const bool dstRGB = av_pix_fmt_desc_get(dstFormat)->flags & AV_PIX_FMT_FLAG_RGB;
    // Ranges go in before the context is made, so that its slice threads share them.
    av_opt_set_int(s, "src_range", srcRGB ? 1 : yuvFullRange, 0);
    av_opt_set_int(s, "dst_range", dstRGB ? 1 : yuvFullRange, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0) return {};
    // The matrix matters where exactly one side is RGB. The same table goes in for both sides, and
    // 1 << 16 is 1.0 in 16.16 fixed point, so contrast and saturation stay as they are.
    if (yuvMatrix != AVCOL_SPC_UNSPECIFIED && srcRGB != dstRGB) {
        const int* table = sws_getCoefficients(yuvMatrix);
        sws_setColorspaceDetails(s, table, srcRGB ? 1 : yuvFullRange, table, dstRGB ? 1 : yuvFullRange, 0, 1 << 16, 1 << 16);
    }
    return scaler;
}

Scaler bt709Scaler(int width, int height, AVPixelFormat srcFormat, int srcMatrix, bool srcFullRange) {
    // One thread: converting between two YUV matrices goes through RGB, which sliced scalers do slowly.
    Scaler scaler(sws_getContext(width, height, srcFormat, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return scaler;
    const bool srcRGB = av_pix_fmt_desc_get(srcFormat)->flags & AV_PIX_FMT_FLAG_RGB;
    // RGB counts as full range whatever the caller says; the 0 after the BT.709 table makes the
    // output limited range.
    if (sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(srcMatrix), srcRGB || srcFullRange, sws_getCoefficients(AVCOL_SPC_BT709),
                                 0, 0, 1 << 16, 1 << 16) < 0)
        return {};
    return scaler;
}

} // namespace pennet::ffmpeg
