#pragma once

#include "pennet-helper/FFmpeg.h"
#include "pennet-helper/HelperError.h"

#include <QSize>
#include <QString>

#include <optional>

namespace pennet {

// The first video stream of a movie, decoded frame after frame, with seeking to key frames.
class MovieReader {
public:
    static Result<MovieReader> open(const QString& path, int decoderThreads = 0);

    AVFormatContext* format() const { return m_input.get(); }
    AVStream* stream() const { return m_input->streams[m_index]; }
    AVCodecContext* decoder() const { return m_decoder.get(); }
    int streamIndex() const { return m_index; }

    // The stored picture size, and the size as shown once the display matrix is applied.
    QSize codedSize() const;
    QSize displayedSize() const;
    // Quarter turns clockwise that the display matrix asks for (0 to 3).
    int quarterTurns() const;
    // The nominal frame rate: the average rate, else the real base rate; 0 when neither is known.
    double frameRate() const;
    AVRational frameRateRational() const;

    // Milliseconds of a time stamp of this stream.
    double ms(int64_t pts) const;

    // The next decoded frame in presentation order; nothing at the end.
    Result<std::optional<ffmpeg::Frame>> next();
    // Back to the key frame at or before `ms`, unless decoding on from where the reader is reaches it sooner.
    Result<> seekBefore(double ms);
    // The time of the last frame handed out, if any.
    std::optional<double> lastMs() const { return m_lastMs; }

private:
    MovieReader() = default;

    ffmpeg::Input m_input;
    ffmpeg::Codec m_decoder;
    ffmpeg::Packet m_packet;
    int m_index = -1;
    bool m_draining = false;
    bool m_ended = false;
    std::optional<double> m_lastMs;
};

// The display matrix of a stream (identity when it has none), as a 2×2 matrix a b / c d.
struct DisplayMatrix {
    double a = 1, b = 0, c = 0, d = 1;
    static DisplayMatrix of(const AVStream* stream);
    // |size transformed|, each side rounded half away from zero.
    QSize apply(QSize size) const;
};

// The first audio-less video stream that is not a cover picture, or -1.
int firstVideoStream(const AVFormatContext* input);

} // namespace pennet
