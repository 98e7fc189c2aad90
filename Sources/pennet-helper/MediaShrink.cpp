/*
 * Re-encodes a movie's video as HEVC at a reduced size into a QuickTime file and copies its sound
 * packets unchanged. shrink opens the source through MovieReader, then reads packets and drives
 * the decoder itself instead of calling next(). Each decoded picture passes through encodeFrame,
 * which scales and submits it, and writeEncoded, which muxes whatever the encoder has ready; both
 * work on one VideoOut. The order matters: streams are added before the header, the decoder is
 * drained before the encoder, and the trailer comes last. The closed file is then reopened so that
 * its length can be compared with the source's.
 */
#include "pennet-helper/MediaShrink.h"

#include "pennet-helper/FFmpeg.h"
#include "pennet-helper/MovieReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <sys/stat.h>
#include <vector>

namespace pennet::Media {

namespace {

using namespace ffmpeg;

// Freeing the context does not close its file, so the file is closed first. pb stays null until
// avio_open, which lets early returns release a half-built output; formats flagged AVFMT_NOFILE
// manage their own I/O.
struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        if (!c) return;
        if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

// A file that does not exist counts as 0 bytes.
qint64 fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Opens the file afresh, so the length comes from what a reader finds on disk and not from the
// muxer's state. An unknown duration counts as 0.
Result<double> movieSeconds(const QString& path) {
    AVFormatContext* raw = nullptr;
    const QByteArray file = path.toLocal8Bit();
    // avformat_open_input frees the context itself when it fails, so Input takes ownership only
    // after success.
    if (int rc = avformat_open_input(&raw, file.constData(), nullptr, nullptr); rc < 0) return failure(errorText(rc));
    Input input(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0) return failure(errorText(rc));
    return raw->duration == AV_NOPTS_VALUE ? 0.0 : double(raw->duration) / AV_TIME_BASE;
}

// Encoder, scaler and the output's video stream.
struct VideoOut {
    Codec encoder;
    // Owned by the output context, not by this struct.
    AVStream* stream = nullptr;
    Scaler scaler;
    // The picture size and pixel format the current scaler was built for; encodeFrame compares
    // each frame with them.
    QSize sourceSize;
    int sourceFormat = -1;
    Frame scaled;
    Packet packet = newPacket();
};

// Hands over every packet the encoder has ready. EAGAIN (it wants more frames) and EOF (it is
// fully flushed) both end the loop as success.
Result<> writeEncoded(AVFormatContext* output, VideoOut& video) {
    while (true) {
        const int rc = avcodec_receive_packet(video.encoder.get(), video.packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
        if (rc < 0) return failure(errorText(rc));
        // The encoder leaves durations out; without them the movie would lose its last frame's time.
        if (video.packet->duration <= 0)
            video.packet->duration = av_rescale_q(1, av_inv_q(video.encoder->framerate), video.encoder->time_base);
        // Writing the header may change the stream's time base, so stamps are converted from the
        // encoder's: 20 ticks of 1/600 become 512 of 1/15360.
        av_packet_rescale_ts(video.packet.get(), video.encoder->time_base, video.stream->time_base);
        video.packet->stream_index = video.stream->index;
        // The muxer takes over the packet's reference and leaves it blank, so the packet can be
        // reused without an unref.
        if (int w = av_interleaved_write_frame(output, video.packet.get()); w < 0) return failure(errorText(w));
    }
}

// Scales one decoded frame to the encoder's size and format and submits it. A null frame skips the
// scaling and starts the encoder's flush, after which writeEncoded collects the delayed packets;
// no frame may follow it.
Result<> encodeFrame(AVFormatContext* output, VideoOut& video, const AVFrame* frame) {
    if (frame) {
        // Size or pixel format can change in mid-stream. Only the scaler is rebuilt then; the
        // encoded size stays fixed.
        if (!video.scaler || frame->width != video.sourceSize.width() || frame->height != video.sourceSize.height() ||
            frame->format != video.sourceFormat) {
            video.scaler = threadedScaler(frame->width, frame->height, AVPixelFormat(frame->format), video.encoder->width,
                                          video.encoder->height, video.encoder->pix_fmt);
            video.sourceSize = {frame->width, frame->height};
            video.sourceFormat = frame->format;
        }
        if (!video.scaler) return failure(QStringLiteral("The movie's pictures cannot be scaled"));
        // The encoder may still hold the previous picture, so its buffers are released rather than
        // overwritten. The unref also clears the fields, hence format and size are set again
        // before sws_scale_frame allocates new buffers.
        av_frame_unref(video.scaled.get());
        video.scaled->format = video.encoder->pix_fmt;
        video.scaled->width = video.encoder->width;
        video.scaled->height = video.encoder->height;
        if (int rc = sws_scale_frame(video.scaler.get(), video.scaled.get(), frame); rc < 0) return failure(errorText(rc));
        // The stamp needs no conversion because the encoder runs in the source stream's time base.
        video.scaled->pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    }
    if (int rc = avcodec_send_frame(video.encoder.get(), frame ? video.scaled.get() : nullptr); rc < 0) return failure(errorText(rc));
    return writeEncoded(output, video);
}

} // namespace

// Halving, rounding and doubling keeps both sides even, as 4:2:0 chroma needs: 1920×1080 with
// maxEdge 1000 gives 1000×562 (562.5 / 2 rounds to 281). An empty size skips the division and ends
// at 2×2.
QSize shrunkSize(QSize natural, qint64 maxEdge) {
    const double w = std::abs(natural.width());
    const double h = std::abs(natural.height());
    const double longest = std::max(w, h);
    const double scale = longest > 0 ? std::min(double(maxEdge) / longest, 1.0) : 1.0;
    const auto even = [&](double side) { return std::max(2, 2 * int(std::lround(side * scale / 2.0))); };
    return {even(w), even(h)};
}

// Device and inode also match hard links and symbolic links. If either stat fails, for instance
// because the output does not exist yet, the canonical paths decide.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa{}, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const QString ca = QFileInfo(a).canonicalFilePath();
    // Canonical paths of missing files are empty; without this check two missing files would count
    // as the same.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

Result<QJsonObject> shrink(const QString& movie, const QString& out, qint64 maxEdge, qint64 bitRate, const ShrinkOptions& options) {
    QElapsedTimer clock;
    clock.start();
    // Must come before the output is removed below, or shrinking a movie onto itself would delete
    // the source.
    if (sameFile(movie, out)) return failure(QStringLiteral("shrink needs an output file other than the movie"));

    auto opened = MovieReader::open(movie);
    if (!opened) return std::unexpected(opened.error());
    MovieReader& reader = *opened;
    AVFormatContext* input = reader.format();
    const QSize coded = reader.codedSize();
    const AVRational rate = reader.frameRateRational();
    // A picture without a size or a frame rate cannot be encoded: say so before the output is touched.
    if (coded.width() < 1 || coded.height() < 1 || rate.num < 1) return failure(errorText(AVERROR_INVALIDDATA));
    // The stored size is used, not the displayed one: rotation travels in the display matrix and
    // pixel shape in the sample aspect ratio, both copied below.
    const QSize size = shrunkSize(coded, maxEdge);
    const double sourceSeconds = input->duration == AV_NOPTS_VALUE ? 0.0 : double(input->duration) / AV_TIME_BASE;

    QFile::remove(out);
    AVFormatContext* rawOut = nullptr;
    const QByteArray outFile = out.toLocal8Bit();
    if (int rc = avformat_alloc_output_context2(&rawOut, nullptr, "mov", outFile.constData()); rc < 0) return failure(errorText(rc));
    Output output(rawOut);
    av_dict_copy(&rawOut->metadata, input->metadata, 0);

    // Video: libx265 at the bit rate, key frames at most two seconds apart, in the source's time base.
    VideoOut video;
    const AVCodec* hevc = avcodec_find_encoder_by_name("libx265");
    if (!hevc) return failure(QStringLiteral("This system's FFmpeg has no HEVC encoder"));
    video.encoder.reset(avcodec_alloc_context3(hevc));
    AVCodecContext* enc = video.encoder.get();
    enc->width = size.width();
    enc->height = size.height();
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    // Sharing the source's time base lets frame stamps pass through unchanged, which also keeps
    // uneven frame spacing.
    enc->time_base = reader.stream()->time_base;
    enc->framerate = rate;
    enc->bit_rate = bitRate;
    enc->thread_count = 0;
    // At 29.97 frames per second this gives 59 frames; below half a frame per second the floor
    // would be 0, so at least 1 is used.
    enc->gop_size = std::max(1, int(std::floor(2.0 * av_q2d(rate))));
    enc->sample_aspect_ratio = reader.stream()->codecpar->sample_aspect_ratio;
    // The QuickTime container keeps the parameter sets in its header, so the encoder must be told
    // before it is opened to supply them as extradata.
    if (rawOut->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(enc->priv_data, "preset", shrinkPreset, 0);
    av_opt_set(enc->priv_data, "x265-params", "log-level=none", 0);
    if (int rc = avcodec_open2(enc, hevc, nullptr); rc < 0) return failure(errorText(rc));
    video.stream = avformat_new_stream(rawOut, nullptr);
    if (!video.stream) return failure(errorText(AVERROR(ENOMEM)));
    // Only the opened encoder has its extradata, so the parameters are copied after avcodec_open2.
    avcodec_parameters_from_context(video.stream->codecpar, enc);
    // Apple's players expect HEVC under the tag hvc1.
    video.stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    video.stream->time_base = enc->time_base;
    size_t matrixSize = 0;
    // Pictures are encoded in their stored orientation; without the matrix a rotated recording
    // would play on its side.
    if (const uint8_t* matrix = av_stream_get_side_data(reader.stream(), AV_PKT_DATA_DISPLAYMATRIX, &matrixSize))
        if (uint8_t* copy = av_stream_new_side_data(video.stream, AV_PKT_DATA_DISPLAYMATRIX, matrixSize))
            memcpy(copy, matrix, matrixSize);
    video.scaled = newFrame();

    // Sound: every audio stream copied as it is.
    std::vector<std::pair<int, AVStream*>> sound;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* s = input->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        AVStream* copy = avformat_new_stream(rawOut, nullptr);
        if (!copy) return failure(errorText(AVERROR(ENOMEM)));
        if (int rc = avcodec_parameters_copy(copy->codecpar, s->codecpar); rc < 0) return failure(errorText(rc));
        // A tag from the source's container may not be valid in this one; 0 lets the muxer choose.
        copy->codecpar->codec_tag = 0;
        copy->time_base = s->time_base;
        av_dict_copy(&copy->metadata, s->metadata, 0);
        // MovieReader::open set the other streams to be discarded; without this reset the demuxer
        // could drop the sound packets.
        s->discard = AVDISCARD_DEFAULT;
        sound.emplace_back(int(i), copy);
    }

    if (int rc = avio_open(&rawOut->pb, outFile.constData(), AVIO_FLAG_WRITE); rc < 0) return failure(errorText(rc));
    if (int rc = avformat_write_header(rawOut, nullptr); rc < 0) return failure(errorText(rc));

    // One pass over the source: video packets are decoded and re-encoded, sound packets go straight out.
    Packet packet = newPacket();
    Frame decoded = newFrame();
    AVCodecContext* dec = reader.decoder();
    // Empties the decoder after each packet, since one packet may yield no frame or several, and
    // passes every frame on to the encoder.
    const auto takeDecoded = [&]() -> Result<> {
        while (true) {
            const int rc = avcodec_receive_frame(dec, decoded.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return failure(errorText(rc));
            auto encoded = encodeFrame(rawOut, video, decoded.get());
            av_frame_unref(decoded.get());
            if (!encoded) return encoded;
        }
    };
    while (true) {
        const int rc = av_read_frame(input, packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) return failure(errorText(rc));
        if (packet->stream_index == reader.streamIndex()) {
            const int sent = avcodec_send_packet(dec, packet.get());
            av_packet_unref(packet.get());
            // A damaged packet is skipped; any other decoder error ends the run.
            if (sent < 0 && sent != AVERROR_INVALIDDATA) return failure(errorText(sent));
            if (auto taken = takeDecoded(); !taken) return std::unexpected(taken.error());
            continue;
        }
        for (const auto& [index, copy] : sound) {
            if (index != packet->stream_index) continue;
            av_packet_rescale_ts(packet.get(), input->streams[index]->time_base, copy->time_base);
            packet->stream_index = copy->index;
            // The byte position refers to the source file and means nothing in the output.
            packet->pos = -1;
            if (int w = av_interleaved_write_frame(rawOut, packet.get()); w < 0) return failure(errorText(w));
        }
        av_packet_unref(packet.get());
    }
    // The null packet makes the decoder release the frames it still holds. They must reach the
    // encoder before its own flush.
    avcodec_send_packet(dec, nullptr);
    if (auto taken = takeDecoded(); !taken) return std::unexpected(taken.error());
    if (auto flushed = encodeFrame(rawOut, video, nullptr); !flushed) return std::unexpected(flushed.error());
    if (int rc = av_write_trailer(rawOut); rc < 0) return failure(errorText(rc));
    // Closing writes out buffered data, so it has to precede reopening and measuring the file.
    output.reset();

    const auto written = movieSeconds(out);
    if (!written) return std::unexpected(written.error());
    const double seen = options.writtenSeconds(*written);
    const double difference = std::abs(seen - sourceSeconds);
    // Written as a negation so that NaN fails too. A source of 10.00 s passes with 10.05 s
    // written, but 10.20 s removes the output and reports failure.
    if (!(difference < 0.1)) {
        QFile::remove(out);
        return failure(QString::asprintf("The shrunk movie is %.2f s off the original", difference));
    }
    return QJsonObject{{QStringLiteral("before"), fileSize(movie)},
                       {QStringLiteral("after"), fileSize(out)},
                       {QStringLiteral("width"), size.width()},
                       {QStringLiteral("height"), size.height()},
                       {QStringLiteral("durationMs"), qint64(std::llround(seen * 1000.0))},
                       {QStringLiteral("ms"), clock.elapsed()}};
}

} // namespace pennet::Media
