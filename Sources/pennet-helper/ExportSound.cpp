/*
 * Cuts one piece out of a file's first audio stream and turns it into AAC packets. Opening sets up
 * the demuxer, decoder, encoder and a filter graph between them, so a bad file or a missing codec
 * shows before any packet is made. Encoding then pulls packets through decoder, graph and encoder
 * on the calling thread and hands each result to the caller's callback. The graph does the
 * trimming, gap filling, mixing and framing; the code around it moves frames along and numbers
 * them.
 */
#include "pennet-helper/ExportSound.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
}

namespace pennet {

using namespace ffmpeg;

ExportSound::~ExportSound() = default;

Result<std::unique_ptr<ExportSound>> ExportSound::open(const QString& path, qint64 startMs, qint64 lengthMs) {
    std::unique_ptr<ExportSound> sound(new ExportSound);
    AVFormatContext* raw = nullptr;
    const QByteArray file = path.toLocal8Bit();
    if (int rc = avformat_open_input(&raw, file.constData(), nullptr, nullptr); rc < 0) return failure(errorText(rc));
    // Owned from here on, so each early return below also closes the file.
    sound->m_input.reset(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0) return failure(errorText(rc));
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (raw->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            sound->m_stream = int(i);
            break;
        }
    // A null pointer inside a success is the answer for a file without sound; the exporter then
    // adds no sound track.
    if (sound->m_stream < 0) return std::unique_ptr<ExportSound>();
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (int(i) != sound->m_stream) raw->streams[i]->discard = AVDISCARD_ALL;
    if (auto built = sound->build(startMs, lengthMs); !built) return std::unexpected(built.error());
    return sound;
}

Result<> ExportSound::build(qint64 startMs, qint64 lengthMs) {
    AVStream* stream = m_input->streams[m_stream];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return failure(errorText(AVERROR_DECODER_NOT_FOUND));
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (int rc = avcodec_parameters_to_context(m_decoder.get(), stream->codecpar); rc < 0) return failure(errorText(rc));
    // Decoded time stamps are in this time base, which the graph's source is also told below.
    m_decoder->pkt_timebase = stream->time_base;
    if (int rc = avcodec_open2(m_decoder.get(), codec, nullptr); rc < 0) return failure(errorText(rc));

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return failure(errorText(AVERROR_ENCODER_NOT_FOUND));
    m_encoder.reset(avcodec_alloc_context3(aac));
    AVCodecContext* enc = m_encoder.get();
    enc->sample_rate = 48000;
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&enc->ch_layout, 1);
    enc->bit_rate = 96000;
    enc->time_base = {1, 48000};
    // Must be set before the encoder opens: the AAC setup then goes into the codec's extradata,
    // which the exporter copies into the stream before it writes the header.
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int rc = avcodec_open2(enc, aac, nullptr); rc < 0) return failure(errorText(rc));

    // The piece by its time stamps, moved back by its start: a sample lies where it was in the file, so sound that
    // starts after the picture (a microphone opens late) starts after it in the movie too. The resampler fills the
    // time before it, and any gap of over 0.1 s, with silence; then mixed down and cut into the encoder's frames.
    m_graph.reset(avfilter_graph_alloc());
    char layout[128] = {};
    av_channel_layout_describe(&m_decoder->ch_layout, layout, sizeof layout);
    const QByteArray in = QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
                              .arg(stream->time_base.num)
                              .arg(stream->time_base.den)
                              .arg(m_decoder->sample_rate)
                              .arg(QString::fromUtf8(av_get_sample_fmt_name(m_decoder->sample_fmt)))
                              .arg(QString::fromUtf8(layout))
                              .toUtf8();
    // Three decimals keep whole milliseconds: 1500 becomes "1.500".
    const QString start = QString::number(double(startMs) / 1000.0, 'f', 3);
    // With a start of 1.5 s, a sample at 2.0 s moves to 0.5 s and comes out as sample 24000. If
    // the file's sound begins only at 3.0 s, 72000 samples of silence come first. The frame size
    // is known only once the encoder is open, hence the order in this method. p=0 leaves the last
    // frame short instead of padding it.
    const QByteArray chain = QStringLiteral("atrim=start=%1:duration=%2,asetpts=PTS-%1/TB,"
                                            "aresample=48000:async=1:first_pts=0,"
                                            "aformat=sample_fmts=fltp:sample_rates=48000:channel_layouts=mono,"
                                            "asetnsamples=n=%3:p=0")
                                 .arg(start)
                                 .arg(double(lengthMs) / 1000.0, 0, 'f', 3)
                                 .arg(enc->frame_size > 0 ? enc->frame_size : 1024)
                                 .toUtf8();
    // The graph owns both end filters; m_source and m_sink only point into it.
    if (int rc = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "in", in.constData(), nullptr, m_graph.get());
        rc < 0)
        return failure(errorText(rc));
    if (int rc = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, m_graph.get());
        rc < 0)
        return failure(errorText(rc));
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    // Names are seen from outside the chain: the source's open output feeds the chain's input, and
    // the chain's result goes to the sink's input.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_sink;
    const int parsed = avfilter_graph_parse_ptr(m_graph.get(), chain.constData(), &inputs, &outputs, nullptr);
    // Parsing may leave either list partly used, so both are freed before its result is looked at.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (parsed < 0) return failure(errorText(parsed));
    if (int rc = avfilter_graph_config(m_graph.get(), nullptr); rc < 0) return failure(errorText(rc));
    m_startMs = startMs;
    m_lengthMs = lengthMs;
    return {};
}

// Moves everything the graph has ready through the encoder to `write`. EAGAIN only means that more
// input is needed, so it ends a round without an error.
Result<> ExportSound::drain(const std::function<Result<>(AVPacket*)>& write, bool flushEncoder) {
    Frame frame = newFrame();
    Packet packet = newPacket();
    const auto packets = [&]() -> Result<> {
        while (true) {
            const int rc = avcodec_receive_packet(m_encoder.get(), packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return failure(errorText(rc));
            auto written = write(packet.get());
            av_packet_unref(packet.get());
            if (!written) return written;
        }
    };
    while (true) {
        const int rc = av_buffersink_get_frame(m_sink, frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) return failure(errorText(rc));
        // Time stamps are a running sample count in the encoder's 1/48000 time base: frames of
        // 1024 samples get 0, 1024, 2048. This holds the timing because the resampler starts at 0
        // and has filled the gaps.
        frame->pts = m_nextPts;
        m_nextPts += frame->nb_samples;
        const int sent = avcodec_send_frame(m_encoder.get(), frame.get());
        av_frame_unref(frame.get());
        if (sent < 0) return failure(errorText(sent));
        if (auto p = packets(); !p) return p;
    }
    if (flushEncoder) {
        // A null frame makes the encoder give up the packets it still holds; it takes no frames
        // afterwards.
        avcodec_send_frame(m_encoder.get(), nullptr);
        return packets();
    }
    return {};
}

// Call once per object, since it ends by flushing the decoder, graph and encoder.
Result<> ExportSound::encode(const std::function<Result<>(AVPacket*)>& write) {
    AVStream* stream = m_input->streams[m_stream];
    // Start a little before the piece: the trim finds its first sample by time stamp.
    const int64_t seekTo = av_rescale_q(std::max<qint64>(0, m_startMs - 1000), {1, 1000}, stream->time_base);
    // For a start of 5000 ms the seek aims at 4000 ms and lands at or before it. Up to 1000 ms the
    // target would be 0, where reading begins anyway. A failed seek is no error: the trim drops
    // whatever comes too early.
    if (m_startMs > 1000) {
        if (av_seek_frame(m_input.get(), m_stream, seekTo, AVSEEK_FLAG_BACKWARD) >= 0) avcodec_flush_buffers(m_decoder.get());
    }
    Packet packet = newPacket();
    Frame frame = newFrame();
    // Past the piece's end by a second, the rest of the file is not read.
    const double endSeconds = double(m_startMs + m_lengthMs) / 1000.0 + 1.0;
    bool pastEnd = false;
    const auto frames = [&]() -> Result<> {
        while (true) {
            const int rc = avcodec_receive_frame(m_decoder.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return failure(errorText(rc));
            frame->pts = frame->best_effort_timestamp;
            // A start of 5000 and a length of 2000 give a limit of 8.0 s. The frame that passes it
            // is still pushed, and the trim discards it.
            if (frame->pts != AV_NOPTS_VALUE && double(frame->pts) * av_q2d(stream->time_base) > endSeconds) pastEnd = true;
            if (int pushed = av_buffersrc_add_frame_flags(m_source, frame.get(), 0); pushed < 0) return failure(errorText(pushed));
        }
    };
    while (!pastEnd) {
        const int rc = av_read_frame(m_input.get(), packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) return failure(errorText(rc));
        if (packet->stream_index == m_stream) {
            const int sent = avcodec_send_packet(m_decoder.get(), packet.get());
            // A damaged packet is skipped and decoding goes on with the next one.
            if (sent < 0 && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(packet.get());
                return failure(errorText(sent));
            }
            if (auto f = frames(); !f) return f;
        }
        av_packet_unref(packet.get());
        // Emptying the graph after each packet keeps decoded sound from piling up in it.
        if (auto d = drain(write, false); !d) return d;
    }
    // The end runs in the order of the data: the decoder gives its last frames, the graph is told
    // that no more come and releases its short last frame, then the encoder is flushed. Another
    // order would lose the tail.
    avcodec_send_packet(m_decoder.get(), nullptr);
    if (auto f = frames(); !f) return f;
    if (int rc = av_buffersrc_add_frame_flags(m_source, nullptr, 0); rc < 0) return failure(errorText(rc));
    return drain(write, true);
}

} // namespace pennet
