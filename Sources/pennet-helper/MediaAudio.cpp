/*
 * Decodes the sound of a movie to 16 kHz mono 16-bit PCM and can store it as a WAV file. Packets
 * are read in file order, decoded per stream and pushed into one filter graph, which mixes and
 * resamples; the result is drained into a single byte array after each packet. At the end the
 * decoders are flushed first, then the graph's inputs are closed, then the graph is drained a last
 * time. The whole sound is held in memory, and the WAV step puts a header before a copy of it.
 */
#include "pennet-helper/MediaAudio.h"

#include "pennet-helper/FFmpeg.h"

#include <QSaveFile>
#include <QtEndian>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <vector>

namespace pennet::Media {

namespace {

using namespace ffmpeg;

void appendLE32(QByteArray& out, quint32 v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

void appendLE16(QByteArray& out, quint16 v) {
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

struct AudioStream {
    // The stream's number in the file, which differs from its place in the vector: with video as
    // stream 0, the first sound track may have index 1.
    int index = -1;
    Codec decoder;
    // Belongs to the filter graph, which frees it; valid as long as the graph lives.
    AVFilterContext* source = nullptr;
};

// abuffer per stream → (amix) → speech PCM → sink.
class SpeechGraph {
public:
    // Creates the filters, links them from the inputs to the sink and then configures the graph.
    // The decoders must be open already, since their formats describe the inputs.
    Result<> build(std::vector<AudioStream>& streams) {
        m_graph.reset(avfilter_graph_alloc());
        if (!m_graph) return failure(errorText(AVERROR(ENOMEM)));
        m_graph->nb_threads = 1;
        AVFilterContext* mix = nullptr;
        // A single stream needs no mixer and is linked straight to the format filter. With
        // several, duration=longest keeps the mix going until the last stream ends.
        if (streams.size() > 1) {
            const QByteArray args = QStringLiteral("inputs=%1:duration=longest").arg(streams.size()).toUtf8();
            if (int rc = avfilter_graph_create_filter(&mix, avfilter_get_by_name("amix"), "mix", args.constData(), nullptr,
                                                      m_graph.get());
                rc < 0)
                return failure(errorText(rc));
        }
        AVFilterContext* format = nullptr;
        // aformat just states the format wanted; configuring the graph inserts the resampler that
        // converts to it.
        if (int rc = avfilter_graph_create_filter(&format, avfilter_get_by_name("aformat"), "speech",
                                                  "sample_fmts=s16:sample_rates=16000:channel_layouts=mono", nullptr,
                                                  m_graph.get());
            rc < 0)
            return failure(errorText(rc));
        if (int rc = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                                  m_graph.get());
            rc < 0)
            return failure(errorText(rc));
        for (size_t i = 0; i < streams.size(); ++i) {
            const AVCodecContext* d = streams[i].decoder.get();
            char layout[128] = {};
            av_channel_layout_describe(&d->ch_layout, layout, sizeof layout);
            // The first argument fills both %1 places. A 48 kHz stereo float stream gives
            // time_base=1/48000:sample_rate=48000:sample_fmt=fltp:channel_layout=stereo.
            const QByteArray args = QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=%2:channel_layout=%3")
                                        .arg(d->sample_rate)
                                        .arg(QString::fromUtf8(av_get_sample_fmt_name(d->sample_fmt)))
                                        .arg(QString::fromUtf8(layout))
                                        .toUtf8();
            const QByteArray name = "in" + QByteArray::number(qulonglong(i));
            if (int rc = avfilter_graph_create_filter(&streams[i].source, avfilter_get_by_name("abuffer"), name.constData(),
                                                      args.constData(), nullptr, m_graph.get());
                rc < 0)
                return failure(errorText(rc));
            // Input pad i of the mixer belongs to stream i, so the pad count given to amix must
            // equal the number of streams.
            const int rc = mix ? avfilter_link(streams[i].source, 0, mix, unsigned(i)) : avfilter_link(streams[i].source, 0, format, 0);
            if (rc < 0) return failure(errorText(rc));
        }
        if (mix)
            if (int rc = avfilter_link(mix, 0, format, 0); rc < 0) return failure(errorText(rc));
        if (int rc = avfilter_link(format, 0, m_sink, 0); rc < 0) return failure(errorText(rc));
        // Has to follow all the linking: this step checks the links and settles their formats.
        if (int rc = avfilter_graph_config(m_graph.get(), nullptr); rc < 0) return failure(errorText(rc));
        return {};
    }

    // Takes whatever the graph has ready.
    Result<> drain(QByteArray& pcm) {
        Frame frame = newFrame();
        while (true) {
            const int rc = av_buffersink_get_frame(m_sink, frame.get());
            // EAGAIN means the graph needs more input first, EOF that it has given everything;
            // neither is an error.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return failure(errorText(rc));
            // Mono 16-bit samples lie in one plane, two bytes each.
            pcm.append(reinterpret_cast<const char*>(frame->data[0]), qsizetype(frame->nb_samples) * 2);
            // The sink hands over a reference that must be released before the frame is filled
            // again, or its buffer leaks.
            av_frame_unref(frame.get());
        }
    }

private:
    Graph m_graph;
    AVFilterContext* m_sink = nullptr;
};

// Opens a decoder for each sound stream. One that cannot be opened fails the whole call rather
// than being left out of the mix; a file without sound gives an empty list, which the caller turns
// into its own error.
Result<std::vector<AudioStream>> openAudioStreams(AVFormatContext* input) {
    std::vector<AudioStream> streams;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* par = input->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return failure(QStringLiteral("The movie's sound cannot be decoded"));
        Codec context(avcodec_alloc_context3(codec));
        if (!context) return failure(errorText(AVERROR(ENOMEM)));
        if (int rc = avcodec_parameters_to_context(context.get(), par); rc < 0) return failure(errorText(rc));
        // Tells the decoder the unit of the packet times, which it needs to correct them when it
        // trims samples.
        context->pkt_timebase = input->streams[i]->time_base;
        if (int rc = avcodec_open2(context.get(), codec, nullptr); rc < 0) return failure(errorText(rc));
        streams.push_back({int(i), std::move(context), nullptr});
    }
    return streams;
}

} // namespace

Result<QByteArray> wav16kMono(const QByteArray& pcm) {
    // This check keeps the sums below from overflowing: at the limit of 4,294,967,259 bytes,
    // adding 36 gives exactly the largest 32-bit number.
    if (!fitsWav(pcm.size())) return failure(QStringLiteral("The audio is too long for a WAV file"));
    const quint32 n = quint32(pcm.size());
    QByteArray wav;
    wav.reserve(pcm.size() + 44);
    wav.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so it is 44 − 8 = 36 header bytes plus the
    // PCM.
    appendLE32(wav, n + 36);
    wav.append("WAVE");
    wav.append("fmt ");
    // The format chunk: 16 bytes long, PCM, one channel, 16,000 samples a second, 32,000 bytes a
    // second, 2 bytes per sample, 16 bits per sample.
    appendLE32(wav, 16);
    appendLE16(wav, 1);
    appendLE16(wav, 1);
    appendLE32(wav, 16000);
    appendLE32(wav, 32000);
    appendLE16(wav, 2);
    appendLE16(wav, 16);
    wav.append("data");
    appendLE32(wav, n);
    wav.append(pcm);
    return wav;
}

Result<QByteArray> speechPCM(const QString& path) {
    AVFormatContext* raw = nullptr;
    const QByteArray file = path.toLocal8Bit();
    // A failed open leaves nothing to free, so the owning pointer is made after it succeeds.
    if (int rc = avformat_open_input(&raw, file.constData(), nullptr, nullptr); rc < 0) return failure(errorText(rc));
    Input input(raw);
    if (int rc = avformat_find_stream_info(input.get(), nullptr); rc < 0) return failure(errorText(rc));

    auto streams = openAudioStreams(input.get());
    if (!streams) return std::unexpected(streams.error());
    if (streams->empty()) return failure(QStringLiteral("Movie has no audio"));
    SpeechGraph graph;
    if (auto built = graph.build(*streams); !built) return std::unexpected(built.error());

    QByteArray pcm;
    bool first = true;
    Frame frame = newFrame();
    Packet packet = newPacket();
    // Decoded frames go into the stream's graph input; the first one decides the leading silence.
    const auto pushFrames = [&](AudioStream& stream) -> Result<> {
        while (true) {
            const int rc = avcodec_receive_frame(stream.decoder.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return failure(errorText(rc));
            if (first) {
                // Cleared even when the frame has no time, so a later frame can't put silence into
                // the middle of the sound.
                first = false;
                const AVStream* s = input->streams[stream.index];
                if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                    const double seconds = double(frame->best_effort_timestamp) * av_q2d(s->time_base);
                    // The graph has given no sound yet, so the silence lands in front. A first
                    // frame at 0.5 s adds 8,000 samples, 16,000 zero bytes; whole samples are
                    // counted before doubling to keep the byte count even.
                    if (std::isfinite(seconds) && seconds > 0) pcm.append(QByteArray(qsizetype(std::floor(seconds * 16000.0)) * 2, '\0'));
                }
            }
            // Without a keep flag the graph takes over the frame's reference and resets the frame,
            // so the same one can receive the next.
            if (int pushed = av_buffersrc_add_frame_flags(stream.source, frame.get(), 0); pushed < 0)
                return failure(errorText(pushed));
        }
    };

    while (true) {
        const int rc = av_read_frame(input.get(), packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) return failure(errorText(rc));
        for (AudioStream& stream : *streams) {
            // Packets of other streams, such as video, match no entry and are dropped.
            if (stream.index != packet->stream_index) continue;
            // A damaged packet is passed over and decoding goes on. pushFrames empties the decoder
            // after each packet, which makes room for the next.
            if (int sent = avcodec_send_packet(stream.decoder.get(), packet.get()); sent < 0 && sent != AVERROR_INVALIDDATA)
                return failure(errorText(sent));
            if (auto pushed = pushFrames(stream); !pushed) return std::unexpected(pushed.error());
        }
        av_packet_unref(packet.get());
        // Draining as it goes keeps finished sound from piling up in the graph.
        if (auto drained = graph.drain(pcm); !drained) return std::unexpected(drained.error());
    }
    for (AudioStream& stream : *streams) {
        // A null packet makes the decoder give out the frames it still holds. They must be pushed
        // before the null frame below closes this graph input.
        avcodec_send_packet(stream.decoder.get(), nullptr);
        if (auto pushed = pushFrames(stream); !pushed) return std::unexpected(pushed.error());
        if (int rc = av_buffersrc_add_frame_flags(stream.source, nullptr, 0); rc < 0) return failure(errorText(rc));
    }
    // With every input closed, the graph now gives up what its mixer and resampler held back.
    if (auto drained = graph.drain(pcm); !drained) return std::unexpected(drained.error());
    return pcm;
}

Result<QJsonObject> exportAudio(const QString& movie, const QString& wav) {
    const auto pcm = speechPCM(movie);
    if (!pcm) return std::unexpected(pcm.error());
    const auto bytes = wav16kMono(*pcm);
    if (!bytes) return std::unexpected(bytes.error());
    QSaveFile out(wav);
    // QSaveFile normally writes a temporary file and renames it on commit; this lets it write
    // straight to the target where no temporary file can be made.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
        return failure(out.errorString());
    return QJsonObject{{QStringLiteral("path"), wav},
                       {QStringLiteral("samples"), qint64(pcm->size() / 2)},
                       {QStringLiteral("durationMs"), qint64(pcm->size() / 32)}};
}

} // namespace pennet::Media
