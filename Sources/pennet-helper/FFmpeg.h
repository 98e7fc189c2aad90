#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>

namespace pennet::ffmpeg {

// FFmpeg's own description of an error code.
QString errorText(int code);

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct GraphFreer {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};

using Input = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Graph = std::unique_ptr<AVFilterGraph, GraphFreer>;

struct ScalerFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;

// A bicubic scaler that works on slices in threads of its own (use it with sws_scale_frame); `yuvMatrix` is the
// colour matrix of the YUV side (AVCOL_SPC_*; unspecified means the default).
Scaler threadedScaler(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH, AVPixelFormat dstFormat,
                      int yuvMatrix = AVCOL_SPC_UNSPECIFIED, bool yuvFullRange = false);

// A scaler of the same size to YUV 4:2:0 with the BT.709 matrix in limited range, from any format, colour
// matrix (AVCOL_SPC_*; unspecified is BT.601, as when RGB is asked for) and range.
Scaler bt709Scaler(int width, int height, AVPixelFormat srcFormat, int srcMatrix, bool srcFullRange);

inline Frame newFrame() { return Frame(av_frame_alloc()); }
inline Packet newPacket() { return Packet(av_packet_alloc()); }

} // namespace pennet::ffmpeg
