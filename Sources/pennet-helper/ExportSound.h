#pragma once

#include "pennet-helper/FFmpeg.h"
#include "pennet-helper/HelperError.h"

#include <QString>

#include <functional>
#include <memory>

namespace pennet {

// A piece of a file's sound, from `startMs` for `lengthMs`, as 48 kHz mono AAC at 96 kbit/s: each sample at its time
// in the file less `startMs`, silence where the file has none (before its sound starts, in a gap).
class ExportSound {
public:
    // Nothing when the file has no sound; an error when it cannot be read.
    static Result<std::unique_ptr<ExportSound>> open(const QString& path, qint64 startMs, qint64 lengthMs);
    ~ExportSound();

    // The encoder, to describe the output stream before the header is written.
    AVCodecContext* encoder() const { return m_encoder.get(); }
    // Encodes the whole piece; every packet (in the encoder's time base) goes to `write`.
    Result<> encode(const std::function<Result<>(AVPacket*)>& write);

private:
    ExportSound() = default;
    Result<> build(qint64 startMs, qint64 lengthMs);
    Result<> drain(const std::function<Result<>(AVPacket*)>& write, bool flushEncoder);

    ffmpeg::Input m_input;
    ffmpeg::Codec m_decoder;
    ffmpeg::Codec m_encoder;
    ffmpeg::Graph m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_stream = -1;
    qint64 m_startMs = 0;
    qint64 m_lengthMs = 0;
    int64_t m_nextPts = 0;
};

} // namespace pennet
