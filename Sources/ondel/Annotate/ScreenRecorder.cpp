/*
 * Records an area of the X screen as H.264, with optional microphone sound as PCM, into one
 * Matroska file. `start` checks the display, size and disk space, then opens microphone, grabber,
 * encoder and file in that order and hands them to a thread that executes `run`. That thread
 * grabs, decodes, converts and encodes a frame, then writes the sound queued meanwhile by the
 * microphone's callback. Picture and sound are placed by av_gettime's clock, counted from
 * `originUs`. `stop` ends the microphone first, then joins the thread, which completes the file
 * before it exits.
 */
#include "ondel/Annotate/ScreenRecorder.h"

#include "ondel/EngineFiles.h"

#include "Platform/Pulse/PulseMicrophone.h"
#include "pennet-helper/FFmpeg.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
}

#include <QFileInfo>
#include <QLoggingCategory>
#include <QStorageInfo>

#include <deque>

Q_LOGGING_CATEGORY(lcScreenRecorder, "com.quorlin.ondel.Capture")

namespace ondel {

namespace ff = pennet::ffmpeg;

namespace {

constexpr int soundRate = 48000;
constexpr AVRational msBase{1, 1000};
constexpr qint64 spaceCheckMs = 2000;
// How far the microphone's sound may lie from where the server says it was recorded before it is put right: well
// above the server's own unevenness, well below what is seen as out of step with the picture.
constexpr qint64 soundSlack = soundRate / 100;

// avformat_free_context leaves the I/O context open, so the file is closed first. After
// `finishFile` has closed it `pb` is null and only the context is freed.
struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        if (!c) return;
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

// The devices are registered once, on the first call, before the look-up that depends on them.
// Null means that this FFmpeg was built without x11grab.
const AVInputFormat* grabber() {
    static const AVInputFormat* format = [] {
        avdevice_register_all();
        return av_find_input_format("x11grab");
    }();
    return format;
}

QString ffText(int code) { return ff::errorText(code); }

} // namespace

// `pending` is shared with the microphone's callback and needs `soundLock`; `stopping` is atomic.
// The rest is set up by `start`, then belongs to the recording thread until `stop` has joined it,
// so it carries no lock. `originUs` stays fixed once the thread runs, which lets `nowMs` read it
// at any time.
struct ScreenRecorder::Private {
    Options options;
    Stopped stopped;
    qint64 originUs = 0;
    ff::Input input;
    ff::Codec decoder;
    ff::Codec encoder;
    ff::Scaler scaler;
    Output output;
    AVStream* video = nullptr;
    AVStream* sound = nullptr;
    ff::Frame raw = ff::newFrame();
    ff::Frame yuv = ff::newFrame();
    ff::Packet packet = ff::newPacket();
    int width = 0;
    int height = 0;

    // A read of the microphone: when its first sample was recorded (µs of av_gettime's clock, the clock of the
    // frames), by the sound server's timing or else by its arrival, and the samples.
    struct Sound {
        qint64 recordedUs;
        QByteArray pcm;
    };
    std::mutex soundLock;
    std::deque<Sound> pending;
    qint64 soundStart = -1; // the first sample's place on the timeline, in samples
    // Counts inserted silence too, so `soundStart + soundWritten` is where the next sample goes.
    qint64 soundWritten = 0;

    std::atomic<bool> stopping{false};
    // -1 means no frame yet; it also keeps the first frame's time from falling below 0.
    qint64 lastVideoMs = -1;
    std::optional<QString> failure;
    bool diskFull = false;
    bool broken = false; // the file takes no more packets

    std::optional<QString> openInput();
    std::optional<QString> openEncoder();
    std::optional<QString> openOutput();
    bool write(AVPacket* p);
    void writeFailed(int code);
    void finishFile();
    bool encode(AVFrame* frame);
    bool writeSound();
    bool writeSamples(const char* pcm, qint64 samples);
    bool spaceLeft() const;
};

bool ScreenRecorder::hasGrabber() { return grabber() != nullptr; }

std::optional<QString> ScreenRecorder::Private::openInput() {
    AVDictionary* settings = nullptr;
    av_dict_set_int(&settings, "framerate", options.fps, 0);
    av_dict_set(&settings, "video_size", QStringLiteral("%1x%2").arg(width).arg(height).toLatin1().constData(), 0);
    av_dict_set_int(&settings, "grab_x", options.area.x(), 0);
    av_dict_set_int(&settings, "grab_y", options.area.y(), 0);
    av_dict_set_int(&settings, "draw_mouse", 1, 0);
    AVFormatContext* opened = nullptr;
    const int r = avformat_open_input(&opened, options.display.constData(), grabber(), &settings);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
    // success and on failure alike.
    av_dict_free(&settings);
    if (r < 0) return QStringLiteral("The screen could not be grabbed: %1.").arg(ffText(r));
    input.reset(opened);
    const AVCodecParameters* par = input->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    decoder.reset(avcodec_alloc_context3(codec));
    if (!codec || !decoder || avcodec_parameters_to_context(decoder.get(), par) < 0 || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return QStringLiteral("The grabbed screen could not be read.");
    return std::nullopt;
}

// Needs `openInput` to have run, because the scaler takes its source format from the opened
// decoder.
std::optional<QString> ScreenRecorder::Private::openEncoder() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) return QStringLiteral("FFmpeg on this system has no H.264 encoder.");
    encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext* e = encoder.get();
    e->width = width;
    e->height = height;
    e->pix_fmt = AV_PIX_FMT_YUV420P;
    // Frames are stamped with the millisecond they were grabbed, not with a frame number, so
    // uneven grabbing keeps its true timing. `framerate` below is only the nominal rate.
    e->time_base = msBase;
    e->framerate = AVRational{options.fps, 1};
    // A key frame at least every two seconds: at 30 fps, every 60 frames.
    e->gop_size = options.fps * 2;
    e->max_b_frames = 0;
    e->colorspace = AVCOL_SPC_BT709;
    e->color_primaries = AVCOL_PRI_BT709;
    e->color_trc = AVCOL_TRC_BT709;
    e->color_range = AVCOL_RANGE_MPEG;
    // Matroska keeps the H.264 parameter sets in the track's header. The flag has to be set before
    // avcodec_open2, which then puts them in the extradata that `openOutput` copies.
    e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Fast enough to keep up with the screen; the export compresses the movie properly.
    av_opt_set(e->priv_data, "preset", "ultrafast", 0);
    av_opt_set(e->priv_data, "crf", "20", 0);
    if (const int r = avcodec_open2(e, codec, nullptr); r < 0)
        return QStringLiteral("The H.264 encoder could not start: %1.").arg(ffText(r));
    scaler.reset(sws_getContext(width, height, decoder->pix_fmt, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                nullptr, nullptr, nullptr));
    if (!scaler) return QStringLiteral("The grabbed screen could not be converted.");
    const int* table = sws_getCoefficients(AVCOL_SPC_BT709);
    // The 1 marks the source as full range and the 0 the result as limited range, matching the
    // BT.709 tags and AVCOL_RANGE_MPEG given to the encoder; if they differed, players would show
    // shifted colours. Brightness 0 and 1 << 16 (1.0 in 16.16 fixed point) for contrast and
    // saturation change nothing.
    sws_setColorspaceDetails(scaler.get(), table, 1, table, 0, 0, 1 << 16, 1 << 16);
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = width;
    yuv->height = height;
    if (av_frame_get_buffer(yuv.get(), 0) < 0) return QStringLiteral("There is not enough memory to record the screen.");
    return std::nullopt;
}

std::optional<QString> ScreenRecorder::Private::openOutput() {
    AVFormatContext* made = nullptr;
    const QByteArray path = QFile::encodeName(options.file);
    if (avformat_alloc_output_context2(&made, nullptr, "matroska", path.constData()) < 0 || !made)
        return QStringLiteral("The recording could not be made.");
    output.reset(made);
    // Every packet reaches the disk at once: a recording cut short keeps all it had.
    output->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    video = avformat_new_stream(output.get(), nullptr);
    // Copies the extradata as well, so the encoder must already be open.
    avcodec_parameters_from_context(video->codecpar, encoder.get());
    video->time_base = msBase;
    // `start` has set this to whether the microphone really opened. Without it `sound` stays null,
    // which `writeSound` and `stop` test.
    if (options.sound) {
        sound = avformat_new_stream(output.get(), nullptr);
        AVCodecParameters* par = sound->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = AV_CODEC_ID_PCM_S16LE;
        par->format = AV_SAMPLE_FMT_S16;
        par->sample_rate = soundRate;
        av_channel_layout_default(&par->ch_layout, 1);
        par->bits_per_coded_sample = 16;
        par->block_align = 2;
        sound->time_base = AVRational{1, soundRate};
    }
    if (const int r = avio_open(&output->pb, path.constData(), AVIO_FLAG_WRITE); r < 0)
        return QStringLiteral("The recording could not be written: %1.").arg(ffText(r));
    AVDictionary* settings = nullptr;
    // Ends a Matroska cluster after 1000 ms at the latest, so that little of the recording waits
    // in memory for its cluster to be completed.
    av_dict_set(&settings, "cluster_time_limit", "1000", 0);
    const int r = avformat_write_header(output.get(), &settings);
    av_dict_free(&settings);
    if (r < 0) return QStringLiteral("The recording could not be written: %1.").arg(ffText(r));
    return std::nullopt;
}

// av_interleaved_write_frame takes over the packet's data and leaves the packet blank even when it
// fails, so `encode` can use the same packet again. A failure marks the file as broken, and
// `finishFile` then sends it no more packets.
bool ScreenRecorder::Private::write(AVPacket* p) {
    const int r = av_interleaved_write_frame(output.get(), p);
    if (r >= 0) return true;
    broken = true;
    writeFailed(r);
    return false;
}

void ScreenRecorder::Private::writeFailed(int code) {
    // The first reason is kept: when `run` has stopped for an almost full disk, an error while
    // finishing the file does not replace that message or `diskFull`.
    if (failure) return;
    diskFull = code == AVERROR(ENOSPC);
    failure = diskFull ? QStringLiteral("The disk is full: the capture stopped.")
                       : QStringLiteral("The recording could not be written: %1.").arg(ffText(code));
}

// The last packets, the file's index and what is still buffered go to the disk, which may refuse them as well.
void ScreenRecorder::Private::finishFile() {
    // The null frame drains the encoder, and `writeSound` takes the samples that arrived after the
    // last frame. Both must come before the trailer, which ends the file.
    if (!broken) {
        encode(nullptr);
        writeSound();
    }
    if (const int r = av_write_trailer(output.get()); r < 0) writeFailed(r);
    // Closing flushes what is buffered, so a full disk may show only here. It also sets `pb` to
    // null, which keeps the deleter from closing it again.
    if (const int r = avio_closep(&output->pb); r < 0) writeFailed(r);
    output.reset();
}

// False means that the file refused a packet and recording must end. A frame the encoder does not
// accept is passed over and returns true. One frame may yield no packet or several, hence the
// loop; a null frame brings out the remaining ones.
bool ScreenRecorder::Private::encode(AVFrame* frame) {
    if (avcodec_send_frame(encoder.get(), frame) < 0) return true;
    ff::Packet out = ff::newPacket();
    while (avcodec_receive_packet(encoder.get(), out.get()) == 0) {
        // avformat_write_header may replace a stream's time base with the muxer's own, so times
        // are converted to what the stream holds now.
        av_packet_rescale_ts(out.get(), encoder->time_base, video->time_base);
        out->stream_index = video->index;
        if (!write(out.get())) return false;
    }
    return true;
}

// The sound stays one run of samples, so that it plays the same however it is read; each read goes where the
// server says it was recorded: a microphone that lost samples (or whose clock runs apart from ours) is put right
// with silence, or by leaving samples out, once it is a little off.
bool ScreenRecorder::Private::writeSound() {
    if (!sound) return true;
    std::deque<Sound> chunks;
    {
        // The queue is only swapped under the lock; the slow writing happens outside it, so the
        // sound server's thread is not held up by the disk.
        std::lock_guard lock(soundLock);
        chunks.swap(pending);
    }
    for (const auto& [recordedUs, pcm] : chunks) {
        const char* data = pcm.constData();
        qint64 samples = pcm.size() / 2;
        qint64 at = (recordedUs - originUs) * soundRate / 1000000;
        // Example: a first read of 960 samples recorded 5 ms before the origin has `at` = -240.
        // 240 samples (480 bytes) are cut, 720 remain, and `soundStart` becomes 0. A read wholly
        // before the origin is skipped and the next one is tried as the first.
        if (soundStart < 0) {
            // Sound from before the recording's start is left out.
            const qint64 early = std::clamp<qint64>(-at, 0, samples);
            data += 2 * early, samples -= early, at += early;
            if (samples == 0) continue;
            soundStart = at;
        }
        // Positive when the read belongs later than the end of what is written, negative when it
        // overlaps it. Up to 480 samples (10 ms) either way it is simply appended.
        const qint64 off = at - (soundStart + soundWritten);
        if (off > soundSlack) {
            static const QByteArray silence(int(soundRate / 10) * 2, '\0');
            // The gap is filled in blocks of up to 100 ms: 12000 missing samples become 4800, 4800
            // and 2400 of silence.
            for (qint64 gap = off; gap > 0; gap -= silence.size() / 2)
                if (!writeSamples(silence.constData(), std::min<qint64>(gap, silence.size() / 2))) return false;
        } else if (-off > soundSlack) {
            // The read's beginning is dropped: 700 samples too far ahead, a read of 960 keeps its
            // last 260. If the overlap exceeds the read, nothing of it is written and the
            // following reads take up the rest.
            const qint64 over = std::min(-off, samples);
            data += 2 * over, samples -= over;
        }
        if (samples > 0 && !writeSamples(data, samples)) return false;
    }
    return true;
}

bool ScreenRecorder::Private::writeSamples(const char* pcm, qint64 samples) {
    ff::Packet p = ff::newPacket();
    // Without memory the samples are lost but not counted in `soundWritten`, so `writeSound` sees
    // the gap at a later read and fills it with silence once it exceeds the slack.
    if (av_new_packet(p.get(), int(samples * 2)) < 0) return true;
    std::memcpy(p->data, pcm, size_t(samples * 2));
    p->pts = p->dts = soundStart + soundWritten;
    p->duration = samples;
    // The position is counted in samples and converted to the stream's time base: in milliseconds,
    // sample 72000 becomes 1500.
    av_packet_rescale_ts(p.get(), AVRational{1, soundRate}, sound->time_base);
    p->stream_index = sound->index;
    soundWritten += samples;
    return write(p.get());
}

bool ScreenRecorder::Private::spaceLeft() const { return hasRoom(QFileInfo(options.file).absolutePath(), options.minimumFreeBytes); }

bool ScreenRecorder::hasRoom(const QString& folder, qint64 minimumFreeBytes) {
    const QStorageInfo storage(folder);
    return !storage.isValid() || storage.bytesAvailable() >= minimumFreeBytes;
}

QString ScreenRecorder::notEnoughSpace(const QString& folder, const QString& toDo) {
    return QStringLiteral("There is not enough free space in %1 %2.").arg(EngineFiles::shownPath(folder), toDo);
}

// On a refusal the local owners release whatever was opened so far. The cheap checks come first,
// so a missing display or a full disk is reported before any device or file is opened.
std::expected<std::unique_ptr<ScreenRecorder>, Refusal> ScreenRecorder::start(const Options& given, Stopped stopped) {
    const auto refuse = [](const char* code, const QString& message) { return std::unexpected(Refusal{QString::fromLatin1(code), message}); };
    av_log_set_level(AV_LOG_ERROR);
    if (!grabber()) return refuse("unavailable", QStringLiteral("FFmpeg on this system has no X11 screen grabber (x11grab)."));
    auto d = std::make_unique<Private>();
    d->options = given;
    d->stopped = std::move(stopped);
    if (d->options.display.isEmpty()) d->options.display = qgetenv("DISPLAY");
    if (d->options.display.isEmpty()) return refuse("no-display", QStringLiteral("There is no X display to capture."));
    // 4:2:0 video halves the colour planes in both directions, so both sizes are rounded down to
    // even: 1367 becomes 1366, and 1 becomes 0, which is refused below.
    d->width = given.area.width() & ~1;
    d->height = given.area.height() & ~1;
    if (d->width < 2 || d->height < 2) return refuse("no-display", QStringLiteral("There is no screen to capture."));
    if (!d->spaceLeft())
        return refuse("no-space", notEnoughSpace(QFileInfo(given.file).absolutePath(), QStringLiteral("to record the screen")));

    // Declared after `d` so that an early return destroys it first: its callback writes into `d`
    // through a plain pointer. Moving `d` into the recorder later leaves the Private at the same
    // address, so that pointer stays valid.
    std::unique_ptr<PulseRecorder> microphone;
    if (given.sound) {
        PulseRecorder::Options sound;
        sound.server = given.soundServer;
        sound.source = given.microphone;
        sound.rate = soundRate;
        // 1920 bytes, which is 960 samples or 20 ms for each read.
        sound.fragmentBytes = soundRate * 2 / 50;
        Private* raw = d.get();
        auto opened = PulseRecorder::openTimed(sound, [raw](QByteArray pcm, std::optional<qint64> recordedUs) {
            // Without the server's timing: the read ends as it arrives.
            const qint64 at = recordedUs.value_or(av_gettime() - qint64(pcm.size() / 2) * 1000000 / soundRate);
            std::lock_guard lock(raw->soundLock);
            raw->pending.push_back({at, std::move(pcm)});
        }, [] {});
        if (opened) microphone = std::move(*opened);
        else qCWarning(lcScreenRecorder) << "Recording the screen without sound:" << opened.error().description();
        // A microphone that does not open is no refusal; the file is then made without a sound
        // track.
        d->options.sound = microphone != nullptr;
    }

    // Taken before the grabber opens, so that frames fall after the timeline's zero.
    d->originUs = av_gettime();
    if (auto why = d->openInput()) return refuse("no-display", *why);
    // The refusal code is chosen by the message's wording, so "no H.264" here and the text in
    // `openEncoder` have to change together.
    if (auto why = d->openEncoder()) return refuse(why->contains(u"no H.264") ? "unavailable" : "failed", *why);
    if (auto why = d->openOutput()) return refuse("failed", *why);
    {
        // Sound from before the first frame is not wanted.
        std::lock_guard lock(d->soundLock);
        d->pending.clear();
    }
    std::unique_ptr<ScreenRecorder> recorder(new ScreenRecorder(std::move(d)));
    recorder->m_microphone = std::move(microphone);
    // Started last, when everything `run` uses is in place. The thread holds a plain pointer to
    // the recorder, which stays valid because the destructor joins it through `stop`.
    recorder->m_thread = std::thread([r = recorder.get()] { r->run(); });
    return recorder;
}

ScreenRecorder::ScreenRecorder(std::unique_ptr<Private> p) : d(std::move(p)) {}

ScreenRecorder::~ScreenRecorder() { stop(); }

qint64 ScreenRecorder::nowMs() const { return (av_gettime() - d->originUs) / 1000; }

void ScreenRecorder::run() {
    // `start` has just checked the space, so the first check here is due two seconds in.
    qint64 nextSpaceCheck = spaceCheckMs;
    const AVRational inputBase = d->input->streams[0]->time_base;
    while (!d->stopping.load()) {
        const int r = av_read_frame(d->input.get(), d->packet.get());
        if (r == AVERROR(EAGAIN)) continue;
        if (r < 0) {
            d->failure = QStringLiteral("The screen could not be grabbed any longer: %1.").arg(ffText(r));
            break;
        }
        // The grabber stamps a frame before it asks the X server for the pointer, the picture and the pointer's
        // image, one round trip each, and the read returns after them: the picture is taken in between, a few
        // milliseconds after the stamp on a busy machine.
        const qint64 grabbedUs = (av_rescale_q(d->packet->pts, inputBase, AVRational{1, 1000000}) + av_gettime()) / 2;
        // With an origin of 0, a stamp of 1000000 µs and a read that returns at 1008000 µs give
        // 1004000 µs, so 1004 ms.
        const qint64 ms = (grabbedUs - d->originUs) / 1000;
        const bool decoded = avcodec_send_packet(d->decoder.get(), d->packet.get()) >= 0
                             && avcodec_receive_frame(d->decoder.get(), d->raw.get()) >= 0;
        av_packet_unref(d->packet.get());
        if (!decoded) continue;
        // The encoder may still hold a reference to the previous picture's buffer; this gives
        // `yuv` a buffer of its own before it is overwritten.
        if (av_frame_make_writable(d->yuv.get()) < 0) break;
        sws_scale(d->scaler.get(), d->raw->data, d->raw->linesize, 0, d->height, d->yuv->data, d->yuv->linesize);
        av_frame_unref(d->raw.get());
        // The encoder and the file need times that rise strictly: a second frame in millisecond
        // 120 is stamped 121.
        d->yuv->pts = std::max(ms, d->lastVideoMs + 1);
        d->lastVideoMs = d->yuv->pts;
        if (!d->encode(d->yuv.get()) || !d->writeSound()) break;
        if (ms >= nextSpaceCheck) {
            nextSpaceCheck = ms + spaceCheckMs;
            if (!d->spaceLeft()) {
                d->failure = QStringLiteral("The disk is almost full: the capture stopped.");
                d->diskFull = true;
                break;
            }
        }
    }
    d->finishFile();
    // The file is already closed when this is called. It runs on the recording thread, so the
    // callback must not call `stop` or destroy the recorder itself: that would join the thread it
    // is running on. An end asked for through `stop` is not reported here.
    if (d->failure && !d->stopping.load() && d->stopped) d->stopped(*d->failure);
}

ScreenRecorder::Facts ScreenRecorder::stop() {
    if (m_facts) return *m_facts;
    // The microphone ends first, so that its last samples still go into the file.
    m_microphone.reset();
    // Set after the microphone has gone, so `finishFile` finds the last samples queued. The thread
    // notices the flag once its current read returns.
    d->stopping = true;
    // After the join the thread's fields can be read here without a lock.
    if (m_thread.joinable()) m_thread.join();
    Facts facts;
    facts.width = d->width;
    facts.height = d->height;
    facts.sound = d->sound != nullptr && d->soundWritten > 0;
    // The last frame is counted as shown for one frame's time: at 30 fps a last stamp of 9967 ms
    // gives 9967 + 33 = 10000 ms. Without any frame the duration is 0.
    facts.durationMs = d->lastVideoMs < 0 ? 0 : d->lastVideoMs + 1000 / d->options.fps;
    facts.failure = d->failure;
    facts.diskFull = d->diskFull;
    // Lets go of the X grabber at once; the rest of `d` stays, so `nowMs` still works after the
    // stop.
    d->input.reset();
    m_facts = facts;
    return facts;
}

} // namespace ondel
