#include "pennet-helper/Exporter.h"

#include "pennet-helper/ExportPicture.h"
#include "pennet-helper/ExportSound.h"
#include "pennet-helper/FFmpeg.h"
#include "pennet-helper/FrameChoice.h"
#include "pennet-helper/MediaShrink.h"
#include "pennet-helper/MovieReader.h"
#include "pennet-helper/Output.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

extern "C" {
#include <libavutil/opt.h>
}

#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

namespace pennet::Exporter {

namespace {

using namespace ffmpeg;

struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        if (!c) return;
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

// The movie being written: both writer loops append through one lock.
class Muxer {
public:
    explicit Muxer(AVFormatContext* output) : m_output(output) {}
    Result<> write(AVPacket* packet, AVRational from, AVStream* stream) {
        av_packet_rescale_ts(packet, from, stream->time_base);
        packet->stream_index = stream->index;
        std::lock_guard lock(m_mutex);
        if (int rc = av_interleaved_write_frame(m_output, packet); rc < 0) return failure(errorText(rc));
        return {};
    }

private:
    std::mutex m_mutex;
    AVFormatContext* m_output;
};

Result<Codec> videoEncoder(const ExportPlan& plan, AVFormatContext* output) {
    const bool hevc = plan.codec == u"hevc";
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec) return failure(hevc ? QStringLiteral("This system's FFmpeg has no HEVC encoder")
                                    : QStringLiteral("This system's FFmpeg has no H.264 encoder"));
    Codec encoder(avcodec_alloc_context3(codec));
    AVCodecContext* enc = encoder.get();
    enc->width = int(plan.width);
    enc->height = int(plan.height);
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = {1, int(plan.fps)};
    enc->framerate = {int(plan.fps), 1};
    enc->bit_rate = bitRate(plan.width, plan.height, plan.fps, hevc);
    enc->gop_size = int(2 * plan.fps);
    enc->color_primaries = AVCOL_PRI_BT709;
    enc->color_trc = AVCOL_TRC_BT709;
    enc->colorspace = AVCOL_SPC_BT709;
    enc->color_range = AVCOL_RANGE_MPEG;
    enc->thread_count = 0;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (hevc) {
        av_opt_set(enc->priv_data, "preset", Media::shrinkPreset, 0);
        av_opt_set(enc->priv_data, "x265-params", "log-level=none", 0);
    } else {
        av_opt_set(enc->priv_data, "profile", "high", 0);
        // x264's defaults hold over a gigabyte at 1080p (a frame thread per core and forty frames of lookahead,
        // 6-10 MB a picture). Four frame threads, a short lookahead, one B-frame and two references keep a
        // 1080p export near 270 MB in all at about the default's speed and quality.
        enc->thread_count = 4;
        enc->max_b_frames = 1;
        enc->refs = 2;
        av_opt_set_int(enc->priv_data, "rc-lookahead", 3, 0);
        av_opt_set(enc->priv_data, "weightp", "simple", 0);
    }
    if (int rc = avcodec_open2(enc, codec, nullptr); rc < 0) return failure(errorText(rc));
    return encoder;
}

using Picture = std::shared_ptr<AVFrame>;

Picture newPicture() { return Picture(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); }); }

// One output frame being made: the source picture it shows, its ink layer and the picture for the encoder.
struct FrameSlot {
    Picture source;
    InkLayer ink;
    Frame yuv = newFrame();
    QFuture<Result<>> job;
};

// The frame pump: source frames in presentation order, each output frame showing the source frame nearest its
// output time (FrameChoice). A picture is thus never more than half a frame off its sound, also when the
// recording's frames lie a little after the output times, as a screen grabber's do. Output frames are composed on
// the thread pool while the next source frame is decoded, and handed to the encoder in order.
class ExportFrames {
public:
    // Each frame in flight holds its picture, an ink layer (only once there is ink) and a source picture (about
    // 14 MB at 1080p). With three, a composed frame is waiting whenever the encoder takes one, even when a busy
    // machine holds back a composition, so the export runs at the encoder's pace; with one, the encoder waited
    // for the composition of every frame.
    static constexpr int inFlight = 3;

    ExportFrames(const ExportPlan& plan, MovieReader& reader, AVCodecContext* encoder, AVStream* stream, Muxer& muxer)
        : m_plan(plan), m_reader(reader), m_encoder(encoder), m_stream(stream), m_muxer(muxer),
          m_total(frameCount(plan.durationMs, plan.fps)) {}

    // A run that ended early leaves no composition running on the pool.
    ~ExportFrames() {
        for (FrameSlot& slot : m_slots)
            if (slot.job.isValid()) slot.job.waitForFinished();
    }

    qint64 written() const { return m_written; }

    Result<> run() {
        if (auto first = advance(); !first) return first;
        const FrameChoice choice(double(m_plan.fps), av_q2d(m_reader.stream()->time_base) * 1000.0);
        for (qint64 tick = 0; tick < m_total; ++tick) {
            const double t = double(tick) * 1000.0 / double(m_plan.fps);
            // The first frame also stands for the time before it.
            while (m_pending && (!m_current || choice.takesNext(m_currentMs, m_pendingMs, t))) {
                m_current = std::move(m_pending);
                m_currentMs = m_pendingMs;
                m_picture.reset();
                if (auto next = advance(); !next) return next;
            }
            if (!m_current) break; // no picture at all
            if (auto picture = currentPicture(); !picture) return picture;
            FrameSlot& slot = m_slots[tick % inFlight];
            if (slot.job.isValid())
                if (auto done = finishOldest(); !done) return done;
            slot.source = m_picture;
            slot.job = QtConcurrent::run([this, &slot, t, tick] { return compose(slot, *slot.source, t, tick); });
            m_queued.push_back(tick);
        }
        while (!m_queued.empty())
            if (auto done = finishOldest(); !done) return done;
        return flush();
    }

private:
    Result<> advance() {
        m_pending.reset();
        auto next = m_reader.next();
        if (!next) return std::unexpected(next.error());
        if (*next && m_reader.lastMs()) {
            m_pending = std::move(**next);
            m_pendingMs = *m_reader.lastMs();
        }
        return {};
    }

    // The current source frame as an export picture, converted once however many output frames show it.
    Result<> currentPicture() {
        if (m_picture) return {};
        const AVFrame* f = m_current->get();
        if (isExportPicture(*f)) {
            m_picture = newPicture();
            if (!m_picture || av_frame_ref(m_picture.get(), f) < 0) return failure(errorText(AVERROR(ENOMEM)));
            return {};
        }
        if (!m_toExport || f->width != m_sourceW || f->height != m_sourceH || f->format != m_sourceFormat ||
            f->colorspace != m_sourceMatrix || f->color_range != m_sourceRange) {
            m_toExport = bt709Scaler(f->width, f->height, AVPixelFormat(f->format), f->colorspace, f->color_range == AVCOL_RANGE_JPEG);
            m_sourceW = f->width;
            m_sourceH = f->height;
            m_sourceFormat = f->format;
            m_sourceMatrix = f->colorspace;
            m_sourceRange = f->color_range;
        }
        if (!m_toExport) return failure(QStringLiteral("The recording's pictures cannot be converted"));
        auto picture = reusablePicture(f->width, f->height);
        if (!picture) return std::unexpected(picture.error());
        if (int rc = sws_scale_frame(m_toExport.get(), picture->get(), f); rc < 0) return failure(errorText(rc));
        (*picture)->colorspace = AVCOL_SPC_BT709;
        (*picture)->color_range = AVCOL_RANGE_MPEG;
        m_picture = *picture;
        return {};
    }

    // A converted picture that no frame in flight still shows, so that memory is not allocated anew (only this
    // thread copies and drops pictures).
    Result<Picture> reusablePicture(int width, int height) {
        for (const Picture& p : m_converted)
            if (p.use_count() == 1 && p->width == width && p->height == height) return p;
        Picture p = newPicture();
        if (!p) return failure(errorText(AVERROR(ENOMEM)));
        p->format = AV_PIX_FMT_YUV420P;
        p->width = width;
        p->height = height;
        if (int rc = av_frame_get_buffer(p.get(), 0); rc < 0) return failure(errorText(rc));
        m_converted.push_back(p);
        return p;
    }

    // On a pool thread: the output frame at t, in the encoder's format.
    Result<> compose(FrameSlot& slot, const AVFrame& source, double t, qint64 tick) {
        if (!slot.yuv->data[0]) {
            slot.yuv->format = AV_PIX_FMT_YUV420P;
            slot.yuv->width = m_encoder->width;
            slot.yuv->height = m_encoder->height;
            if (int rc = av_frame_get_buffer(slot.yuv.get(), 0); rc < 0) return failure(errorText(rc));
        }
        if (int rc = av_frame_make_writable(slot.yuv.get()); rc < 0) return failure(errorText(rc));
        composeFrame(source, m_plan, t, slot.ink, *slot.yuv);
        slot.yuv->pts = tick;
        slot.yuv->color_primaries = AVCOL_PRI_BT709;
        slot.yuv->color_trc = AVCOL_TRC_BT709;
        slot.yuv->colorspace = AVCOL_SPC_BT709;
        slot.yuv->color_range = AVCOL_RANGE_MPEG;
        return {};
    }

    // The oldest frame in flight to the encoder, then the progress line every 120 frames.
    Result<> finishOldest() {
        const qint64 tick = m_queued.front();
        m_queued.pop_front();
        FrameSlot& slot = m_slots[tick % inFlight];
        const Result<> composed = slot.job.result();
        slot.job = {};
        slot.source.reset();
        if (!composed) return composed;
        if (int rc = avcodec_send_frame(m_encoder, slot.yuv.get()); rc < 0) return failure(errorText(rc));
        if (auto p = packets(); !p) return p;
        ++m_written;
        if (m_written % 120 == 0) emit(QJsonObject{{QStringLiteral("progress"), double(m_written) / double(m_total)}});
        return {};
    }

    Result<> packets() {
        Packet packet = newPacket();
        while (true) {
            const int rc = avcodec_receive_packet(m_encoder, packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return failure(errorText(rc));
            if (packet->duration <= 0) packet->duration = 1; // one frame in the 1/fps time base
            auto written = m_muxer.write(packet.get(), m_encoder->time_base, m_stream);
            av_packet_unref(packet.get());
            if (!written) return written;
        }
    }

    Result<> flush() {
        if (int rc = avcodec_send_frame(m_encoder, nullptr); rc < 0) return failure(errorText(rc));
        return packets();
    }

    const ExportPlan& m_plan;
    MovieReader& m_reader;
    AVCodecContext* m_encoder;
    AVStream* m_stream;
    Muxer& m_muxer;
    const qint64 m_total;
    qint64 m_written = 0;
    std::optional<Frame> m_current;
    double m_currentMs = 0;
    std::optional<Frame> m_pending;
    double m_pendingMs = 0;
    Picture m_picture;
    Scaler m_toExport;
    int m_sourceW = 0, m_sourceH = 0, m_sourceFormat = -1, m_sourceMatrix = -1, m_sourceRange = -1;
    FrameSlot m_slots[inFlight];
    std::vector<Picture> m_converted;
    std::deque<qint64> m_queued;
};

Result<double> movieSeconds(const QString& path) {
    AVFormatContext* raw = nullptr;
    const QByteArray file = path.toLocal8Bit();
    if (int rc = avformat_open_input(&raw, file.constData(), nullptr, nullptr); rc < 0) return failure(errorText(rc));
    Input input(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0) return failure(errorText(rc));
    return raw->duration == AV_NOPTS_VALUE ? 0.0 : double(raw->duration) / AV_TIME_BASE;
}

} // namespace

qint64 bitRate(qint64 width, qint64 height, qint64 fps, bool hevc) {
    const double rate = double(width * height) * double(fps) * (hevc ? 0.045 : 0.065);
    return qint64(std::clamp(rate, 1'500'000.0, 18'000'000.0));
}

qint64 frameCount(qint64 durationMs, qint64 fps) { return qint64(std::ceil(double(durationMs) * double(fps) / 1000.0 - 1e-9)); }

Result<> run(const QString& planPath, const Options& options) {
    auto read = ExportPlan::read(planPath);
    if (!read) return std::unexpected(read.error());
    const ExportPlan& plan = *read;
    if (Media::sameFile(plan.out, plan.video) || (plan.audio && Media::sameFile(plan.out, *plan.audio)))
        return failure(QStringLiteral("export needs an output file other than its video and audio"));
    QFile::remove(plan.out);

    // Four decoding threads: the next pictures are decoded while the encoder takes the last one, so decoding
    // stays off the path between two frames even when a busy machine holds one thread back; every further thread
    // would hold pictures of its own.
    auto opened = MovieReader::open(plan.video, 4);
    if (!opened) {
        if (opened.error().errorDescription == u"Movie has no video") return failure(QStringLiteral("The recording has no video"));
        return std::unexpected(opened.error());
    }
    MovieReader& reader = *opened;

    AVFormatContext* rawOut = nullptr;
    const QByteArray outFile = plan.out.toLocal8Bit();
    if (int rc = avformat_alloc_output_context2(&rawOut, nullptr, "mp4", outFile.constData()); rc < 0) return failure(errorText(rc));
    Output output(rawOut);
    auto encoder = videoEncoder(plan, rawOut);
    if (!encoder) return std::unexpected(encoder.error());
    AVStream* videoStream = avformat_new_stream(rawOut, nullptr);
    if (!videoStream) return failure(errorText(AVERROR(ENOMEM)));
    avcodec_parameters_from_context(videoStream->codecpar, encoder->get());
    videoStream->time_base = (*encoder)->time_base;

    std::unique_ptr<ExportSound> sound;
    AVStream* soundStream = nullptr;
    if (plan.audio && plan.audioLengthMs >= 1) {
        auto piece = ExportSound::open(*plan.audio, plan.audioStartMs, plan.audioLengthMs);
        if (!piece) return std::unexpected(piece.error());
        sound = std::move(*piece);
        if (sound) {
            soundStream = avformat_new_stream(rawOut, nullptr);
            if (!soundStream) return failure(errorText(AVERROR(ENOMEM)));
            avcodec_parameters_from_context(soundStream->codecpar, sound->encoder());
            soundStream->time_base = sound->encoder()->time_base;
        }
    }

    if (int rc = avio_open(&rawOut->pb, outFile.constData(), AVIO_FLAG_WRITE); rc < 0) return failure(errorText(rc));
    AVDictionary* muxOptions = nullptr;
    av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    const int header = avformat_write_header(rawOut, &muxOptions);
    av_dict_free(&muxOptions);
    if (header < 0) return failure(errorText(header));

    // The two writer loops side by side, one muxer between them.
    Muxer muxer(rawOut);
    Result<> soundDone;
    std::thread soundLoop;
    if (sound)
        soundLoop = std::thread([&] {
            soundDone = sound->encode([&](AVPacket* p) { return muxer.write(p, sound->encoder()->time_base, soundStream); });
        });
    ExportFrames frames(plan, reader, encoder->get(), videoStream, muxer);
    const Result<> videoDone = frames.run();
    if (soundLoop.joinable()) soundLoop.join();
    if (!videoDone) return videoDone;
    if (!soundDone) return soundDone;
    if (int rc = av_write_trailer(rawOut); rc < 0) return failure(errorText(rc));
    output.reset();

    const auto written = movieSeconds(plan.out);
    if (!written) return std::unexpected(written.error());
    const double d = options.writtenSeconds(*written);
    const double planned = double(plan.durationMs) / 1000.0;
    if (!(std::abs(d - planned) < 0.25)) {
        QFile::remove(plan.out);
        return failure(QString::asprintf("The export is %.2f s long, the recording %.2f s", d, planned));
    }
    const QFileInfo info(plan.out);
    emit(QJsonObject{{QStringLiteral("done"), QJsonObject{{QStringLiteral("bytes"), info.exists() ? info.size() : 0},
                                                          {QStringLiteral("durationMs"), qint64(std::llround(d * 1000.0))},
                                                          {QStringLiteral("frames"), frames.written()}}}});
    return {};
}

} // namespace pennet::Exporter
