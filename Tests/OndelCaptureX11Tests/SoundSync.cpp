/*
 * Runs one screen capture against a known clock and known tones, then works out how far each tone
 * lies from its place on that clock. measure() drives it all: it starts the sound server, the
 * engine, the clock and the microphone, plays the tones, stops the capture, and reads both the raw
 * recording and the exported movie. Clock and tones are both counted from one base time, so
 * picture stamps and tone starts can be compared through the origin that originOf() derives.
 * ScreenClock and PipeMicrophone each run a thread of their own, which their destructors stop and
 * join before closing what it uses.
 */
#include "SoundSync.h"

#include "EngineProcess.h"

#include "Support/PrivateSoundServer.h"
#include "Support/TestFolders.h"

#include "pennet-helper/FFmpeg.h"
#include "pennet-helper/MovieReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <numbers>
#include <unistd.h>
#include <vector>

namespace soundsync {

namespace ff = pennet::ffmpeg;

qint64 nowUs() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    // Whole microseconds, the rest cut off: 5 s and 1,234,567 ns give 5,001,234.
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

namespace {

// The values must stand in the order of their mask bits, foreground first. Graphics exposures are
// off because every copy from the pixmap would otherwise send an event back, and nothing here
// reads events.
xcb_gcontext_t solidContext(xcb_connection_t* c, xcb_drawable_t on, quint32 pixel) {
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const quint32 values[] = {pixel, 0};
    xcb_create_gc(c, gc, on, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    return gc;
}

// Override-redirect keeps a window manager from framing or moving the window, so that its pixels
// stay at the coordinates read() samples.
xcb_window_t plainWindow(xcb_connection_t* c, const xcb_screen_t* screen, int y, int height) {
    const xcb_window_t w = xcb_generate_id(c);
    const quint32 values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, qint16(y), screen->width_in_pixels, quint16(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, w);
    return w;
}

// The mean luma of the square of side 2 × half around (x, y); -1 off the picture.
double meanLuma(const AVFrame& picture, int x, int y, int half) {
    // The square takes in its left and top edges but not its right and bottom ones, so x + half
    // may equal the width.
    if (x - half < 0 || y - half < 0 || x + half > picture.width || y + half > picture.height) return -1;
    double sum = 0;
    for (int row = y - half; row < y + half; ++row)
        for (int column = x - half; column < x + half; ++column) sum += picture.data[0][qsizetype(row) * picture.linesize[0] + column];
    // The square holds (2 × half)² pixels: 64 for half = 4, 1024 for half = 16.
    return sum / (4.0 * half * half);
}

} // namespace

ScreenClock::ScreenClock(qint64 baseUs) : m_baseUs(baseUs) {
    m_c = xcb_connect(nullptr, nullptr);
    // Without a display m_running stays false and no thread starts; running() is how the caller
    // learns of it.
    if (xcb_connection_has_error(m_c)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_strip = plainWindow(m_c, screen, 0, stripHeight);
    m_backdrop = plainWindow(m_c, screen, stripHeight, screen->height_in_pixels - stripHeight);
    m_pixmap = xcb_generate_id(m_c);
    xcb_create_pixmap(m_c, screen->root_depth, m_pixmap, m_strip, quint16(bits * cellWidth), stripHeight);
    m_black = solidContext(m_c, m_pixmap, screen->black_pixel);
    m_white = solidContext(m_c, m_pixmap, screen->white_pixel);
    // The grabbed pointer stays off the strip and the middle of the screen.
    xcb_warp_pointer(m_c, XCB_NONE, screen->root, 0, 0, 0, 0, qint16(screen->width_in_pixels - 40), qint16(screen->height_in_pixels - 200));
    // The first reading is on the screen before the thread starts, so a capture begun after
    // construction finds the clock already showing.
    draw();
    sync();
    m_running = true;
    m_thread = std::thread([this] {
        auto next = std::chrono::steady_clock::now();
        while (!m_stopping.load()) {
            draw();
            next += std::chrono::milliseconds(2);
            std::this_thread::sleep_until(next);
            // After a long stall the schedule moves up to the present instead of catching up in a
            // burst. If next is 10 ms and the time is 50 ms, next becomes 48, and the following
            // step aims at 50.
            next = std::max(next, std::chrono::steady_clock::now() - std::chrono::milliseconds(2));
        }
    });
}

ScreenClock::~ScreenClock() {
    m_stopping = true;
    // The thread draws over m_c, so it has to be gone before the connection is closed.
    if (m_thread.joinable()) m_thread.join();
    if (m_c) xcb_disconnect(m_c);
}

void ScreenClock::draw() {
    // The strip shows the low 20 bits only, up to 1,048,575 ms, which is about 17 minutes from the
    // base.
    const qint64 ms = (nowUs() - m_baseUs) / 1000;
    const xcb_rectangle_t all{0, 0, quint16(bits * cellWidth), stripHeight};
    xcb_poly_fill_rectangle(m_c, m_pixmap, m_black, 1, &all);
    std::vector<xcb_rectangle_t> ones;
    // The lowest bit is leftmost. For ms = 5, cells 0 and 2 are lit, at x = 4 and x = 84, each 32
    // pixels wide with a black margin of 4 on either side.
    for (int bit = 0; bit < bits; ++bit)
        if (ms >> bit & 1) ones.push_back({qint16(bit * cellWidth + 4), 8, quint16(cellWidth - 8), quint16(cellHeight)});
    if (!ones.empty()) xcb_poly_fill_rectangle(m_c, m_pixmap, m_white, quint32(ones.size()), ones.data());
    // A copy takes its pixels from the pixmap, so the black context's colour plays no part here.
    xcb_copy_area(m_c, m_pixmap, m_strip, m_black, 0, 0, 0, 0, quint16(bits * cellWidth), stripHeight);
    xcb_flush(m_c);
}

// The server handles a connection's requests in order, so a reply to this small question means
// that all earlier ones were processed. The reply is the caller's to free, and freeing null is
// harmless.
void ScreenClock::sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

void ScreenClock::setWhite(bool white) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    const quint32 pixel = white ? screen->white_pixel : screen->black_pixel;
    // A new background pixel alone repaints nothing; the clear that follows fills the window with
    // it. Width and height 0 there mean the whole window.
    xcb_change_window_attributes(m_c, m_backdrop, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(m_c, 0, m_backdrop, 0, 0, 0, 0);
    sync();
}

ScreenClock::Reading ScreenClock::read(const AVFrame& picture) {
    Reading reading;
    // This is set before the cells are read, so it holds even when the clock proves unreadable. A
    // picture too small for the square gives -1 and so counts as not white.
    reading.white = meanLuma(picture, picture.width / 2, picture.height / 2, 16) > 160;
    qint64 ms = 0;
    for (int bit = 0; bit < bits; ++bit) {
        // Samples 8 × 8 pixels at the cell's centre, away from edges that compression may blur:
        // bit 3 is read around (140, 24). The coordinates are the screen's, so the picture must be
        // unscaled and start at the screen's top left corner.
        const double luma = meanLuma(picture, bit * cellWidth + cellWidth / 2, 8 + cellHeight / 2, 4);
        // Above 160 is a one and 0 to 80 a zero. A single cell in between, or off the picture,
        // voids the whole reading, since one wrong high bit would shift the time by minutes.
        if (luma > 160) ms |= qint64(1) << bit;
        else if (luma < 0 || luma > 80) return reading;
    }
    reading.clockMs = ms;
    return reading;
}

PipeMicrophone::PipeMicrophone(QString fifo) : m_fifo(std::move(fifo)) {}

PipeMicrophone::~PipeMicrophone() {
    m_stopping = true;
    // The thread writes to m_fd, so it is joined before the descriptor is closed.
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
}

bool PipeMicrophone::start() {
    // The sound server holds the pipe open for reading, so that this open does not wait.
    m_fd = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) return false;
    // Set before the thread starts, because run() and tone() both count samples from this moment.
    m_startedUs = nowUs();
    m_thread = std::thread([this] { run(); });
    return true;
}

qint64 PipeMicrophone::tone() {
    std::lock_guard lock(m_lock);
    const qint64 now = (nowUs() - m_startedUs) * rate / 1000000;
    // The tone must not start at a sample already produced, or its beginning would be missing. The
    // returned time is computed from the chosen sample, not from the time of the call. A further
    // call replaces the earlier tone.
    m_toneStart = std::max(now, m_written);
    return m_startedUs + *m_toneStart * 1000000 / rate;
}

void PipeMicrophone::loseMs(int ms) {
    std::lock_guard lock(m_lock);
    // Calls add up; 100 ms are 4800 samples.
    m_lose += qint64(ms) * rate / 1000;
}

void PipeMicrophone::run() {
    QByteArray unwritten; // what a full pipe did not take yet
    while (!m_stopping.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lock(m_lock);
        // Up to now: the last sample written stands for the moment of the write, as the server counts a pipe.
        const qint64 target = (nowUs() - m_startedUs) * rate / 1000000;
        for (; m_written < target; ++m_written) {
            // A lost sample still advances m_written but puts no bytes in the pipe, so the samples
            // after the gap keep their proper moments.
            if (m_lose > 0) {
                --m_lose;
                continue;
            }
            // Silence unless the tone covers this sample. The tone lasts rate / 5 = 9600 samples
            // and peaks at 16384, half of full scale, which the 0.25 threshold in readRecording()
            // relies on.
            qint16 sample = 0;
            if (m_toneStart && m_written >= *m_toneStart && m_written < *m_toneStart + rate / 5)
                sample = qint16(std::lround(16384 * std::sin(2 * std::numbers::pi * 1000.0 * double(m_written - *m_toneStart) / rate)));
            unwritten.append(reinterpret_cast<const char*>(&sample), 2);
        }
        const ssize_t n = ::write(m_fd, unwritten.constData(), size_t(unwritten.size()));
        // Only what the pipe took is dropped. The rest goes first next time, so the order holds
        // even if a sample was split between its two bytes.
        if (n > 0) unwritten.remove(0, n);
    }
}

namespace {

// The first audio stream decoded to its first channel, each frame placed by its stamp: {start ms, samples}.
std::optional<std::pair<double, std::vector<float>>> soundOf(const QString& path, QString& error) {
    AVFormatContext* raw = nullptr;
    if (int rc = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr); rc < 0) {
        error = ff::errorText(rc);
        return std::nullopt;
    }
    ff::Input input(raw);
    // Set ahead for all the early returns below, and cleared only on success.
    error = QStringLiteral("the sound of %1 cannot be read").arg(path);
    if (avformat_find_stream_info(raw, nullptr) < 0) return std::nullopt;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return std::nullopt;
    AVStream* stream = raw->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    ff::Codec decoder(avcodec_alloc_context3(codec));
    if (!codec || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return std::nullopt;
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return std::nullopt;
    const double rate = decoder->sample_rate;
    std::optional<double> startMs;
    std::vector<float> samples;
    ff::Packet packet = ff::newPacket();
    ff::Frame frame = ff::newFrame();
    const auto take = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const double ms = double(frame->best_effort_timestamp) * av_q2d(stream->time_base) * 1000;
            if (!startMs) startMs = ms;
            // Puts the frame's first sample at the index its stamp calls for, by padding a gap
            // with silence or cutting an overlap. At 48 kHz a frame 120 ms after the first starts
            // at index 5760, even if only 960 samples came before it.
            samples.resize(size_t(std::max<qint64>(0, std::llround((ms - *startMs) * rate / 1000))));
            for (int i = 0; i < frame->nb_samples; ++i) {
                // Interleaved formats step over the other channels, while the planar one has the
                // first channel alone in plane 0. Frames in other formats add no samples.
                if (frame->format == AV_SAMPLE_FMT_S16) samples.push_back(float(reinterpret_cast<const qint16*>(frame->data[0])[i * frame->ch_layout.nb_channels]) / 32768);
                else if (frame->format == AV_SAMPLE_FMT_FLTP) samples.push_back(reinterpret_cast<const float*>(frame->data[0])[i]);
                else if (frame->format == AV_SAMPLE_FMT_FLT) samples.push_back(reinterpret_cast<const float*>(frame->data[0])[i * frame->ch_layout.nb_channels]);
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) take();
        av_packet_unref(packet.get());
    }
    // An empty packet tells the decoder that the input is over, so that take() can fetch the
    // frames it still holds back.
    avcodec_send_packet(decoder.get(), nullptr);
    take();
    // A sample's place is then start + i × 1000 / rate.
    if (!startMs || rate != PipeMicrophone::rate) return std::nullopt;
    error.clear();
    return std::pair{*startMs, std::move(samples)};
}

} // namespace

// The pictures are read first and stay in the result even when the sound then fails and sets the
// error.
Recording readRecording(const QString& path) {
    Recording recording;
    auto reader = pennet::MovieReader::open(path);
    if (!reader) {
        recording.error = reader.error().errorDescription;
        return recording;
    }
    while (true) {
        auto next = reader->next();
        if (!next || !*next || !reader->lastMs()) break;
        const ScreenClock::Reading reading = ScreenClock::read(***next);
        recording.pictures.append({*reader->lastMs(), reading.clockMs, reading.white});
    }
    const auto sound = soundOf(path, recording.error);
    if (!sound) return recording;
    const auto& [startMs, samples] = *sound;
    // A tone starts where the sound first passes half the tone's height a tenth of a second after it last did.
    std::optional<size_t> lastLoud;
    for (size_t i = 0; i < samples.size(); ++i) {
        // A 1 kHz wave passes through zero every 24 samples, so short quiet stretches occur inside
        // a tone; the 4800-sample gap below keeps them from counting as new starts.
        if (std::abs(samples[i]) <= 0.25f) continue;
        if (!lastLoud || i - *lastLoud >= size_t(PipeMicrophone::rate / 10))
            recording.toneMs.append(startMs + double(i) * 1000 / PipeMicrophone::rate);
        // Moves on with each loud sample, so the gap is measured from the last sound. Measured
        // from the tone's start, a 200 ms tone would count twice.
        lastLoud = i;
    }
    return recording;
}

std::optional<Origin> originOf(const Recording& recording) {
    std::vector<double> lead;
    for (const Recording::Picture& p : recording.pictures)
        if (p.clockMs) lead.push_back(double(*p.clockMs) - p.ms);
    // Percentiles of a handful of pictures would say little, so fewer than ten readable clocks
    // give no origin.
    if (lead.size() < 10) return std::nullopt;
    std::sort(lead.begin(), lead.end());
    // The index is rounded down: of 101 sorted values the shares 0.1, 0.5 and 0.9 pick numbers 10,
    // 50 and 90, counted from 0.
    const auto at = [&](double share) { return lead[size_t(share * double(lead.size() - 1))]; };
    return Origin{at(0.5), at(0.1), at(0.9), int(lead.size())};
}

QList<double> toneOffsets(const Recording& recording, const Origin& origin, const QList<double>& toneClockMs) {
    QList<double> offsets;
    for (const double clockMs : toneClockMs) {
        // With an origin of 2300, a tone at clock 4300 is expected at 2000 ms; found at 2012, it
        // gives +12, so positive means late. Only tones less than 500 ms away count, which keeps
        // out neighbours 1.5 s apart.
        const double expected = clockMs - origin.ms;
        std::optional<double> nearest;
        for (const double found : recording.toneMs)
            if (std::abs(found - expected) < 500 && (!nearest || std::abs(found - expected) < std::abs(*nearest - expected)))
                nearest = found;
        if (nearest) offsets.append(*nearest - expected);
    }
    return offsets;
}

namespace {

void waitS(double seconds) {
    // A zero or negative wait has its end already behind it, so the condition holds at the first
    // check. The extra second in the limit keeps the timeout from cutting the wait short.
    const qint64 until = nowUs() + qint64(seconds * 1e6);
    waitUntil([&] { return nowUs() >= until; }, int(seconds * 1000) + 1000);
}

// Empty for no match and for several alike, so callers can poll until exactly one file is there.
QString onlyFile(const QString& folder, const QString& pattern) {
    const QStringList found = QDir(folder).entryList({pattern}, QDir::Files);
    return found.size() == 1 ? QDir(folder).filePath(found.first()) : QString();
}

} // namespace

Measured measure(const Measure& how) {
    Measured measured;
    // Declared before the server and the engine, so that the folders are removed only after both
    // are destroyed.
    QTemporaryDir home, videos, pipes;
    const QString fifo = pipes.filePath(QStringLiteral("microphone"));
    PrivateSoundServer sound{{QStringLiteral("module-null-sink sink_name=speakers"),
                              QStringLiteral("module-pipe-source source_name=pipe format=s16le rate=%1 channels=1 file=%2")
                                  .arg(PipeMicrophone::rate)
                                  .arg(fifo)}};
    if (!sound.running()) {
        measured.error = QStringLiteral("no private PulseAudio server could start here");
        return measured;
    }
    EngineProcess engine{EngineProcess::Options{.soundServer = false, .display = true, .environment = [&](QProcessEnvironment& env) {
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(sound.server()));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_VIDEOS_DIR"), videos.path());
    }}};
    const auto failed = [&](const QString& why) {
        measured.error = why;
        measured.log = engine.log();
        return measured;
    };
    if (!engine.start()) return failed(QStringLiteral("the engine did not start"));
    // The value "pipe" is the source_name given to the sound server above.
    if (!engine.command({{"command", "settings-set"}, {"key", "microphone"}, {"value", "pipe"}}) ||
        !engine.command({{"command", "settings-set"}, {"key", "capture.follow_camera"}, {"value", "off"}}))
        return failed(QStringLiteral("the engine took no settings"));

    // The one zero point for the clock strip and the tone times; with two different ones the
    // offsets would be meaningless.
    const qint64 baseUs = nowUs();
    ScreenClock clock(baseUs);
    if (!clock.running()) return failed(QStringLiteral("no X display"));
    if (!engine.command({{"command", "pennet-capture"}, {"action", "start"}})) return failed(QStringLiteral("the capture did not start"));
    // The recorder reads the microphone from its start on (and waits for its sound to interleave the file with).
    PipeMicrophone microphone(fifo);
    if (!microphone.start()) return failed(QStringLiteral("the pipe could not be opened"));
    const qint64 startedUs = nowUs();
    const QString movies = QDir(videos.path()).filePath(QStringLiteral("Quorlin"));
    QString raw;
    if (!waitUntil([&] {
            raw = onlyFile(movies, QStringLiteral("*.recording.mkv"));
            return !raw.isEmpty() && QFileInfo(raw).size() > 1000;
        }, 20000))
        return failed(QStringLiteral("no recording grew"));
    // The movie's export removes the recording: a second name keeps it.
    const QString kept = videos.filePath(QStringLiteral("kept.mkv"));
    // A hard link needs both names on one file system, hence a name inside the videos folder. Data
    // the recorder appends later shows under both names.
    if (::link(QFile::encodeName(raw).constData(), QFile::encodeName(kept).constData()) != 0)
        return failed(QStringLiteral("the recording could not be kept"));

    // Waits for a moment counted from startedUs, not for a span, so the time each step takes does
    // not add up: with the defaults the third tone is due at 2 + 2 × 1.5 = 5 s.
    const auto at = [&](double s) { waitS(s - double(nowUs() - startedUs) / 1e6); };
    QList<double> toneClockMs;
    if (how.loseMs > 0) {
        at(how.firstS - 0.5);
        microphone.loseMs(how.loseMs);
    }
    for (int i = 0; i < how.tones; ++i) {
        at(how.firstS + i * how.everyS);
        // Returns only once the server has repainted, so the tone is asked for after the screen
        // has turned.
        clock.setWhite(true);
        toneClockMs.append(double(microphone.tone() - baseUs) / 1000);
        waitS(0.4);
        clock.setWhite(false);
    }
    // Leaves time for the last tone to get through the sound server and into the recording before
    // the stop.
    waitS(1);
    if (!engine.command({{"command", "pennet-capture"}, {"action", "stop"}})) return failed(QStringLiteral("the capture did not stop"));
    QString movie;
    // The raw file's disappearance marks the end of the export; an .mp4 alone could still be in
    // the making.
    if (!waitUntil([&] {
            movie = onlyFile(movies, QStringLiteral("*.mp4"));
            return !movie.isEmpty() && !QFileInfo::exists(raw);
        }, 300000))
        return failed(QStringLiteral("no movie was made"));

    const Recording recorded = readRecording(kept);
    const Recording exported = readRecording(movie);
    if (!recorded.error.isEmpty() || !exported.error.isEmpty())
        return failed(QStringLiteral("unreadable: %1 %2").arg(recorded.error, exported.error));
    // Each file gets an origin of its own, as the stamps of the movie need not start where those
    // of the recording do.
    measured.raw = originOf(recorded);
    measured.movie = originOf(exported);
    if (!measured.raw || !measured.movie) return failed(QStringLiteral("the clock could not be read"));
    measured.rawOffsets = toneOffsets(recorded, *measured.raw, toneClockMs);
    measured.movieOffsets = toneOffsets(exported, *measured.movie, toneClockMs);
    measured.log = engine.log();
    return measured;
}

} // namespace soundsync
