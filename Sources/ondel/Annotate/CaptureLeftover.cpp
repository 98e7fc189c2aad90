#include "ondel/Annotate/CaptureLeftover.h"

#include "ondel/EngineFiles.h"
#include "Platform/RegularFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

Q_DECLARE_LOGGING_CATEGORY(lcAnnotate)

namespace ondel::CaptureLeftover {

namespace {

// Past this many packets without a video one the file is taken to hold frames: it is kept.
constexpr int mostPackets = 10000;

} // namespace

void note(const QString& noteFile, const QString& recording) {
    if (noteFile.isEmpty()) return;
    if (!EngineFiles::writePrivateJson(noteFile, QJsonObject{{QStringLiteral("recording"), recording}}))
        qCWarning(lcAnnotate) << "The capture could not be noted in" << noteFile;
}

void clear(const QString& noteFile) {
    if (!noteFile.isEmpty()) QFile::remove(noteFile);
}

void tidy(const QString& noteFile) {
    if (noteFile.isEmpty() || !QFile::exists(noteFile)) return;
    // A path in a JSON object; a FIFO or a device in the note's place is never read, only removed.
    constexpr qint64 maxNoteBytes = 64 * 1024;
    const auto bytes = RegularFile::read(noteFile, maxNoteBytes);
    const QString recording =
        bytes ? QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("recording")).toString() : QString();
    clear(noteFile);
    if (recording.isEmpty() || !QFile::exists(recording)) return;
    if (!holdsNoFrame(recording)) {
        qCInfo(lcAnnotate) << "The recording of a capture the engine quit during is kept:" << recording;
        return;
    }
    if (QFile::remove(recording)) qCInfo(lcAnnotate) << "A recording with nothing in it, of a capture the engine quit during, is removed:" << recording;
}

bool holdsNoFrame(const QString& file) {
    AVFormatContext* opened = nullptr;
    // A Matroska recording cut off before its first frames ends while it is opened: the demuxer looks for them.
    if (const int opening = avformat_open_input(&opened, QFile::encodeName(file).constData(), nullptr, nullptr); opening < 0)
        return opening == AVERROR_EOF;
    const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(opened, [](AVFormatContext* c) { avformat_close_input(&c); });
    const std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    if (!packet) return false;
    // Read to its end, or to where a recording cut off mid-write stops making sense.
    for (int n = 0; n < mostPackets; ++n) {
        if (av_read_frame(input.get(), packet.get()) < 0) return true;
        const bool video = input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        av_packet_unref(packet.get());
        if (video) return false;
    }
    return false;
}

} // namespace ondel::CaptureLeftover
