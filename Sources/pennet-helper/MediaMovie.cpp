/*
 * Reports a movie's basic facts and writes still pictures of it as raw RGBA files. For pictures, a
 * plan of times is made from the duration and split into ranges, and each range goes to a worker
 * thread with a reader of its own. A worker looks for the decoded frame nearest each time, scales
 * and turns it, and writes it under the time's place in the plan. The workers share no changing
 * state; their entries are gathered at the end in plan order. Times without a frame close enough
 * get no entry.
 */
#include "pennet-helper/MediaMovie.h"

#include "pennet-helper/MovieReader.h"

#include <QDir>
#include <QFile>
#include <QTransform>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <future>
#include <vector>

namespace pennet::Media {

namespace {

using namespace ffmpeg;

// A little under a microsecond: frame times are exact fractions that doubles carry with rounding.
constexpr double timeSlackMs = 1e-3;

struct FrameEntry {
    // Place in the plan, used to order the entries of all workers; it isn't part of the JSON.
    qsizetype index = 0;
    QJsonObject entry;
};

// Finds the decoded frame nearest to a time. It keeps the two latest frames, which follow each other in the
// movie, so the frame that ends the search for one time is still there for the next.
class NearestFrame {
public:
    struct Decoded {
        Frame frame;
        double ms = 0;
    };

    explicit NearestFrame(MovieReader& reader) : m_reader(reader) {}

    // The frame nearest to `t` that lies within `tolerance`, or none.
    Result<const Decoded*> at(double t, double tolerance) {
        // The pointer returned points into the two held frames, so it is valid until the next
        // call. With frames at 0, 40 and 80 ms and t = 50, reading stops at 80, holding 40 and 80,
        // and 40 is chosen if the tolerance allows 10 ms.
        if (!bracketed(t)) {
            if (auto sought = m_reader.seekBefore(t); !sought) return std::unexpected(sought.error());
            if (!m_reader.lastMs()) { // it went back to a key frame: what is held lies elsewhere
                m_previous.reset();
                m_last.reset();
                m_ended = false;
                // Remembered because the first frame after a seek has no earlier one to compare
                // with; bracketed() uses this time in its place.
                m_soughtFor = t;
            }
            // Stops at the first frame at or after `t`, so the one before it is still held and the
            // two can be compared.
            while (!m_ended && (!m_last || m_last->ms < t)) {
                auto frame = m_reader.next();
                if (!frame) return std::unexpected(frame.error());
                if (!*frame) {
                    m_ended = true;
                    break;
                }
                const int64_t pts = (**frame)->best_effort_timestamp != AV_NOPTS_VALUE ? (**frame)->best_effort_timestamp
                                                                                       : (**frame)->pts;
                if (pts == AV_NOPTS_VALUE) continue; // a frame without a time cannot be placed
                // Moving out of an optional leaves it set but with an emptied frame, so m_last
                // must be refilled right away.
                m_previous = std::move(m_last);
                m_last = Decoded{std::move(**frame), m_reader.ms(pts)};
            }
        }
        const Decoded* best = nullptr;
        for (const std::optional<Decoded>* candidate : {&m_previous, &m_last}) {
            if (!*candidate || std::abs((*candidate)->ms - t) > tolerance + timeSlackMs) continue;
            // The strict comparison keeps the earlier frame on a tie: at t = 60, frames at 40 and
            // 80 are equally near and 40 wins.
            if (!best || std::abs((*candidate)->ms - t) < std::abs(best->ms - t)) best = &**candidate;
        }
        return best;
    }

private:
    // Whether the held frames are the ones on either side of `t` (or the last one when the movie ends before it).
    bool bracketed(double t) const {
        if (!m_last) return false;
        // When the latest frame lies before `t`, a nearer one may follow unless the movie has
        // ended.
        if (m_last->ms < t) return m_ended;
        // Without an earlier frame the latest one is the first since a seek to a time at or before `t`.
        return m_previous ? m_previous->ms <= t : m_soughtFor <= t;
    }

    MovieReader& m_reader;
    std::optional<Decoded> m_previous;
    std::optional<Decoded> m_last;
    double m_soughtFor = 0;
    bool m_ended = false;
};

// Handles the plan's times from `first` up to but not including `end`. It opens the movie itself,
// as a reader's position and decoder can't be shared between threads. The first error ends this
// range; files written before it stay.
Result<QList<FrameEntry>> runWorker(const QString& movie, const QString& outDir, const FramePlan& plan, qsizetype first,
                                    qsizetype end, qint64 maxEdge) {
    auto opened = MovieReader::open(movie, 2);
    if (!opened) return std::unexpected(opened.error());
    MovieReader& reader = *opened;
    // Worked out once from the displayed size, so the pictures of this range share one size.
    const QSize size = fitInside(reader.displayedSize(), maxEdge);
    NearestFrame nearest(reader);
    QList<FrameEntry> entries;
    for (qsizetype at = first; at < end; ++at) {
        const auto found = nearest.at(double(plan.times.at(at)), double(plan.toleranceMs));
        if (!found) return std::unexpected(found.error());
        if (!*found) continue; // no frame close enough: the index stays unused
        auto image = toRGBA((*found)->frame.get(), size, reader.quarterTurns());
        if (!image) return std::unexpected(image.error());
        // Named after the place in the whole plan, so workers can't write to the same file. If the
        // second of three times has no frame, the files are frame-0000.rgba and frame-0002.rgba.
        const QString file = QDir(outDir).filePath(QString::asprintf("frame-%04lld.rgba", static_cast<long long>(at)));
        if (auto written = writeRGBA(*image, file); !written) return std::unexpected(written.error());
        entries.append({at,
                        QJsonObject{{QStringLiteral("t"), plan.times.at(at)},
                                    {QStringLiteral("actual"), qint64(std::llround((*found)->ms))},
                                    {QStringLiteral("width"), image->width()},
                                    {QStringLiteral("height"), image->height()},
                                    {QStringLiteral("file"), file}}});
    }
    return entries;
}

} // namespace

Result<QJsonObject> probe(const QString& movie) {
    AVFormatContext* raw = nullptr;
    const QByteArray file = movie.toLocal8Bit();
    if (int rc = avformat_open_input(&raw, file.constData(), nullptr, nullptr); rc < 0) return failure(errorText(rc));
    Input input(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0) return failure(errorText(rc));
    // An unknown duration becomes NaN here and is reported as 0 below.
    const double seconds = raw->duration == AV_NOPTS_VALUE ? NAN : double(raw->duration) / AV_TIME_BASE;
    QJsonObject result{{QStringLiteral("durationMs"), std::isfinite(seconds) ? qint64(std::llround(seconds * 1000.0)) : 0}};
    const int video = firstVideoStream(raw);
    // Without a video track, width, height and fps are missing from the result rather than zero.
    if (video >= 0) {
        const AVStream* s = raw->streams[video];
        const QSize shown = DisplayMatrix::of(s).apply({s->codecpar->width, s->codecpar->height});
        result.insert(QStringLiteral("width"), shown.width());
        result.insert(QStringLiteral("height"), shown.height());
        AVRational rate = s->avg_frame_rate;
        // The average rate comes first; if it isn't known the stream's base rate is tried, and 0
        // is reported when neither is usable.
        if (rate.num <= 0 || rate.den <= 0) rate = s->r_frame_rate;
        const float fps = rate.num > 0 && rate.den > 0 ? float(av_q2d(rate)) : 0.0f;
        result.insert(QStringLiteral("fps"), double(fps));
    }
    int audio = 0;
    for (unsigned i = 0; i < raw->nb_streams; ++i)
        if (raw->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++audio;
    result.insert(QStringLiteral("audioTracks"), audio);
    return result;
}

// An interval of at least 1 ms takes precedence over the list of times; a smaller one is ignored
// and the list is used.
FramePlan planFrames(qint64 durationMs, std::optional<qint64> everyMs, const std::optional<QList<qint64>>& atMs) {
    FramePlan plan;
    if (everyMs && *everyMs >= 1) {
        for (qint64 t = 0; t < durationMs; t += *everyMs) plan.times.append(t);
        // Half the interval, so neighbouring times don't reach past their midpoint. For 1,000 ms
        // and an interval of 400 the times are 0, 400 and 800 with a tolerance of 200.
        plan.toleranceMs = *everyMs / 2;
        return plan;
    }
    // Needs a duration of at least 1, or the clamp's bounds would cross; frames() checks that
    // first. In a movie of 1,000 ms, −5 becomes 0 and 2,000 becomes 999. Order and duplicates are
    // kept.
    for (qint64 t : atMs.value_or(QList<qint64>{})) plan.times.append(std::clamp<qint64>(t, 0, durationMs - 1));
    plan.toleranceMs = 80;
    return plan;
}

// Splits the plan into unbroken ranges, each with its end excluded, so a worker moves through
// neighbouring places in the plan.
QList<std::pair<qsizetype, qsizetype>> workerRanges(qsizetype count) {
    QList<std::pair<qsizetype, qsizetype>> ranges;
    if (count < 1) return ranges;
    const qsizetype workers = std::min<qsizetype>(count, mostFrameWorkers);
    // Rounded up so that the ranges cover everything, which can leave the last workers without
    // work. If 4 workers shared 9 times, the chunk would be 3, giving 0–3, 3–6 and 6–9, and the
    // empty fourth range is dropped below.
    const qsizetype chunk = (count + workers - 1) / workers;
    for (qsizetype k = 0; k < workers; ++k) {
        const qsizetype first = k * chunk;
        const qsizetype end = std::min(count, (k + 1) * chunk);
        if (first < end) ranges.append({first, end});
    }
    return ranges;
}

Result<QJsonArray> frames(const QString& movie, const QString& outDir, std::optional<qint64> everyMs,
                          const std::optional<QList<qint64>>& atMs, qint64 maxEdge) {
    AVFormatContext* raw = nullptr;
    const QByteArray file = movie.toLocal8Bit();
    if (int rc = avformat_open_input(&raw, file.constData(), nullptr, nullptr); rc < 0) return failure(errorText(rc));
    Input input(raw);
    if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0) return failure(errorText(rc));
    const double seconds = raw->duration == AV_NOPTS_VALUE ? NAN : double(raw->duration) / AV_TIME_BASE;
    // Cut off rather than rounded, so planned times stay inside the movie: 1.9996 s gives 1,999
    // here, while probe() reports 2,000.
    const qint64 durationMs = std::isfinite(seconds) ? qint64(std::trunc(seconds * 1000.0)) : 0;
    if (durationMs < 1) return failure(QStringLiteral("Movie has no duration"));
    const bool hasVideo = firstVideoStream(raw) >= 0;
    // Closed here because each worker opens the movie for itself.
    input.reset();

    if (!QDir().mkpath(outDir)) return failure(QStringLiteral("The folder %1 could not be created").arg(outDir));
    const FramePlan plan = planFrames(durationMs, everyMs, atMs);
    // Without a video track no time has a picture: each is left out.
    if (plan.times.isEmpty() || !hasVideo) return QJsonArray();

    std::vector<std::future<Result<QList<FrameEntry>>>> workers;
    // std::async copies its arguments, so a worker doesn't depend on this function's variables.
    // The async policy makes it start at once instead of waiting for get().
    for (const auto& [first, end] : workerRanges(plan.times.size()))
        workers.push_back(std::async(std::launch::async, runWorker, movie, outDir, plan, first, end, maxEdge));
    QList<FrameEntry> all;
    std::optional<HelperError> error;
    // Every worker is waited for even after an error, so none is still writing files when this
    // returns. The error reported is that of the earliest failed range.
    for (auto& w : workers) {
        auto entries = w.get();
        if (!entries && !error) error = entries.error();
        if (entries) all += *entries;
    }
    if (error) return std::unexpected(*error);
    std::stable_sort(all.begin(), all.end(), [](const FrameEntry& a, const FrameEntry& b) { return a.index < b.index; });
    QJsonArray list;
    for (const FrameEntry& e : all) list.append(e.entry);
    return list;
}

// Shrinks to the longest edge allowed and never enlarges; a `maxEdge` below 1 means no limit.
// 1920×1080 with 640 gives 640×360. A side that would round to 0 becomes 1, as when 4000×2 is
// fitted to 100 and gives 100×1.
QSize fitInside(QSize displayed, qint64 maxEdge) {
    const int longest = std::max(displayed.width(), displayed.height());
    if (maxEdge < 1 || longest <= maxEdge || longest < 1) return displayed;
    const double scale = double(maxEdge) / double(longest);
    return {std::max(1, int(std::lround(displayed.width() * scale))), std::max(1, int(std::lround(displayed.height() * scale)))};
}

Result<QImage> toRGBA(const AVFrame* frame, QSize size, int quarterTurns) {
    // Scale in the stored orientation, then turn.
    const QSize stored = quarterTurns % 2 ? size.transposed() : size;
    QImage image(stored, QImage::Format_RGBA8888);
    if (image.isNull()) return failure(QStringLiteral("Could not convert frame"));
    Scaler scaler(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                 stored.width(), stored.height(), AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) return failure(QStringLiteral("Could not convert frame"));
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame->colorspace);
    const int* coefficients = sws_getCoefficients(space);
    // The source counts as full range only if the frame is marked so; the 1 after the second table
    // makes the RGB output full range.
    sws_setColorspaceDetails(scaler.get(), coefficients, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0, coefficients, 1, 0,
                             1 << 16, 1 << 16);
    // RGBA is packed into one plane, so the scaler writes straight into the image's memory and the
    // other planes stay empty.
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        return failure(QStringLiteral("Could not convert frame"));
    if (quarterTurns == 0) return image;
    return image.transformed(QTransform().rotate(90.0 * quarterTurns));
}

// Writes the bare pixels, top row first, with no header, so a reader needs the width and height
// from the JSON entry. A 640×360 picture takes 921,600 bytes.
Result<> writeRGBA(const QImage& image, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failure(file.errorString());
    // Rows are written by their pixel width and not by the image's line length, which keeps any
    // row padding out of the file.
    const qsizetype row = qsizetype(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        if (file.write(reinterpret_cast<const char*>(image.constScanLine(y)), row) != row) return failure(file.errorString());
    return {};
}

} // namespace pennet::Media
