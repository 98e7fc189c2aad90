/*
 * Opens a movie, decodes its first real video stream frame by frame and seeks within it. next()
 * pulls frames from the decoder and feeds it packets only when it runs dry, recording the time of
 * the last frame and whether the end was reached. seekBefore uses that state to choose between
 * decoding on and a real seek, and resets it after seeking. The display matrix is read separately
 * to work out the shown size and rotation.
 */
#include "pennet-helper/MovieReader.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>

namespace pennet {

using namespace ffmpeg;

// The side data is a 3×3 matrix stored row by row, so indexes 0, 1, 3 and 4 are its upper-left 2×2
// part. Absent or short data gives the identity.
DisplayMatrix DisplayMatrix::of(const AVStream* stream) {
    size_t size = 0;
    const auto* data = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!data || size < 9 * sizeof(int32_t)) return {};
    // These entries are 16.16 fixed point: 65536 means 1.0.
    const auto fixed = [](int32_t v) { return double(v) / 65536.0; };
    return {fixed(data[0]), fixed(data[1]), fixed(data[3]), fixed(data[4])};
}

// A quarter turn with a = 0, b = 1, c = -1, d = 0 turns 1920×1080 into 1080×1920; the absolute
// value drops the sign that rotation brings.
QSize DisplayMatrix::apply(QSize size) const {
    const double w = size.width();
    const double h = size.height();
    return {int(std::round(std::abs(a * w + c * h))), int(std::round(std::abs(b * w + d * h)))};
}

// Cover art is stored as a video stream too, so streams marked as attached pictures are passed
// over.
int firstVideoStream(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* s = input->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) return int(i);
    }
    return -1;
}

// The reader owns each piece as soon as it exists, so an early return releases what was opened so
// far.
Result<MovieReader> MovieReader::open(const QString& path, int decoderThreads) {
    MovieReader reader;
    AVFormatContext* raw = nullptr;
    const QByteArray file = path.toLocal8Bit();
    if (int rc = avformat_open_input(&raw, file.constData(), nullptr, nullptr); rc < 0) return failure(errorText(rc));
    reader.m_input.reset(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0) return failure(errorText(rc));
    reader.m_index = firstVideoStream(raw);
    if (reader.m_index < 0) return failure(QStringLiteral("Movie has no video"));
    const AVCodecParameters* par = reader.stream()->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return failure(errorText(AVERROR_DECODER_NOT_FOUND));
    reader.m_decoder.reset(avcodec_alloc_context3(codec));
    if (!reader.m_decoder) return failure(errorText(AVERROR(ENOMEM)));
    if (int rc = avcodec_parameters_to_context(reader.m_decoder.get(), par); rc < 0) return failure(errorText(rc));
    // Lets the decoder interpret packet stamps, which it needs for best-effort timestamps.
    reader.m_decoder->pkt_timebase = reader.stream()->time_base;
    reader.m_decoder->thread_count = decoderThreads;
    if (int rc = avcodec_open2(reader.m_decoder.get(), codec, nullptr); rc < 0) return failure(errorText(rc));
    // Other streams are never read here.
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (int(i) != reader.m_index) raw->streams[i]->discard = AVDISCARD_ALL;
    reader.m_packet = newPacket();
    return reader;
}

QSize MovieReader::codedSize() const { return {stream()->codecpar->width, stream()->codecpar->height}; }

QSize MovieReader::displayedSize() const { return DisplayMatrix::of(stream()).apply(codedSize()); }

// FFmpeg reports the angle counterclockwise, hence the sign change: -90 gives 1, and 90 gives -1,
// which wraps to 3. A matrix without a usable rotation yields NaN and counts as 0.
int MovieReader::quarterTurns() const {
    size_t size = 0;
    const auto* data = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream(), AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!data || size < 9 * sizeof(int32_t)) return 0;
    const double counterClockwise = av_display_rotation_get(data);
    if (std::isnan(counterClockwise)) return 0;
    const int turns = int(std::lround(-counterClockwise / 90.0)) % 4;
    return turns < 0 ? turns + 4 : turns;
}

AVRational MovieReader::frameRateRational() const {
    const AVRational avg = stream()->avg_frame_rate;
    if (avg.num > 0 && avg.den > 0) return avg;
    const AVRational real = stream()->r_frame_rate;
    if (real.num > 0 && real.den > 0) return real;
    // A numerator of 0 marks the rate as unknown, while the denominator of 1 keeps divisions
    // valid.
    return {0, 1};
}

double MovieReader::frameRate() const {
    const AVRational r = frameRateRational();
    return r.num > 0 ? av_q2d(r) : 0.0;
}

double MovieReader::ms(int64_t pts) const { return double(pts) * av_q2d(stream()->time_base) * 1000.0; }

// Asks the decoder first, because one packet may yield several frames or none. A frame without a
// stamp leaves the last known time as it was.
Result<std::optional<Frame>> MovieReader::next() {
    Frame frame = newFrame();
    while (true) {
        const int got = avcodec_receive_frame(m_decoder.get(), frame.get());
        if (got == 0) {
            const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            if (pts != AV_NOPTS_VALUE) m_lastMs = ms(pts);
            return std::optional<Frame>(std::move(frame));
        }
        if (got == AVERROR_EOF) {
            m_ended = true;
            return std::optional<Frame>();
        }
        if (got != AVERROR(EAGAIN)) return failure(errorText(got));
        if (m_draining) return std::optional<Frame>();
        const int rc = av_read_frame(m_input.get(), m_packet.get());
        if (rc == AVERROR_EOF) {
            m_draining = true;
            // The null packet starts draining: the decoder gives out the frames it held back for
            // reordering, then reports its end.
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (rc < 0) return failure(errorText(rc));
        if (m_packet->stream_index == m_index) {
            const int sent = avcodec_send_packet(m_decoder.get(), m_packet.get());
            // Damaged data does not end the reading; decoding goes on with the next packet.
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                av_packet_unref(m_packet.get());
                return failure(errorText(sent));
            }
        }
        av_packet_unref(m_packet.get());
    }
}

Result<> MovieReader::seekBefore(double targetMs) {
    AVStream* s = stream();
    // Milliseconds to stream ticks, rounded down so the seek cannot aim past the target: 1500 ms
    // at 1/600 is 900.
    const int64_t ts = int64_t(std::floor(targetMs / 1000.0 / av_q2d(s->time_base)));
    // Already inside the target's group of pictures and before the target: decoding on is cheaper.
    if (m_lastMs && !m_ended && *m_lastMs < targetMs) {
        const int entry = av_index_search_timestamp(s, ts, AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* key = entry >= 0 ? avformat_index_get_entry(s, entry) : nullptr;
        // With the target at 3000 ms and its key frame at 2000 ms, a reader at 2500 ms stays put,
        // while one at 1000 ms seeks.
        if (key && ms(key->timestamp) <= *m_lastMs) return {};
    }
    if (int rc = av_seek_frame(m_input.get(), m_index, ts, AVSEEK_FLAG_BACKWARD); rc < 0) {
        // Before the first key frame: start from the beginning.
        if (int again = av_seek_frame(m_input.get(), m_index, INT64_MIN, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY); again < 0)
            return failure(errorText(rc));
    }
    // Frames from the old position must not surface after the seek, and a drained decoder accepts
    // packets again only once flushed.
    avcodec_flush_buffers(m_decoder.get());
    m_draining = false;
    m_ended = false;
    // The position is unknown until next() hands out a frame.
    m_lastMs.reset();
    return {};
}

} // namespace pennet
