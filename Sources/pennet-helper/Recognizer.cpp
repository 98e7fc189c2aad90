/*
 * Runs speech PCM through a decoder and groups the words it hears into segments. recognize feeds
 * the audio a second at a time and collects the words in stream order, with times counted from the
 * start of that PCM. split then moves them onto the whole recording's time line and cuts them at
 * long gaps.
 */
#include "pennet-helper/Recognizer.h"

#include <cmath>

namespace pennet {

QJsonObject TranscriptItem::json() const {
    return QJsonObject{{QStringLiteral("t0"), t0}, {QStringLiteral("t1"), t1}, {QStringLiteral("text"), text}};
}

namespace Recognizer {

PassResult split(const QList<HeardWord>& heard, qint64 offsetMs) {
    PassResult result;
    QList<TranscriptItem> open;
    const auto close = [&] {
        if (open.isEmpty()) return;
        QStringList texts;
        for (const TranscriptItem& w : open) texts.append(w.text);
        result.segments.append({open.front().t0, open.back().t1, texts.join(u' ')});
        open.clear();
    };
    for (const HeardWord& w : heard) {
        const QString text = w.text.trimmed();
        if (text.isEmpty()) continue;
        const TranscriptItem word{offsetMs + w.t0, offsetMs + w.t1, text};
        // With the last word ending at 1000 ms, a word starting at 1799 joins the open segment and
        // one starting at 1800 begins a new one.
        if (!open.isEmpty() && word.t0 - open.back().t1 >= segmentGapMs) close();
        result.words.append(word);
        open.append(word);
    }
    close();
    return result;
}

QString timeoutMessage(double seconds) {
    return QStringLiteral("Speech recognition took longer than %1 s").arg(qint64(std::trunc(seconds)));
}

// The two limits meet at 40 s of audio; 60,000 ms gives 180 s.
double passTimeoutSeconds(qint64 audioMs) { return std::max(120.0, 3.0 * double(audioMs) / 1000.0); }

Result<QList<HeardWord>> recognize(const QByteArray& pcm, const SpeechModelFiles& model, double timeoutSeconds,
                                   const std::atomic_bool& cancelled) {
    using Clock = std::chrono::steady_clock;
    // Taken before the model loads, so loading time counts against the limit.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    auto decoder = SpeechDecoder::load(model);
    if (!decoder) return std::unexpected(decoder.error());
    QList<HeardWord> heard;
    const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
    const size_t count = size_t(pcm.size() / 2);
    constexpr size_t step = 16000; // a second of audio between looks at the clock
    for (size_t at = 0; at < count; at += step) {
        // Cancelling and the deadline are looked at between steps only: a load, a feed or the
        // final finish under way runs to its end. Cancelling is tested first, so it wins when both
        // apply.
        if (cancelled) return failure(QString());
        if (Clock::now() >= deadline) return failure(timeoutMessage(timeoutSeconds));
        auto ended = (*decoder)->feed(samples + at, std::min(step, count - at));
        if (!ended) return std::unexpected(ended.error());
        for (const auto& utterance : *ended) heard.append(utterance);
    }
    auto last = (*decoder)->finish();
    if (!last) return std::unexpected(last.error());
    heard.append(*last);
    return heard;
}

} // namespace Recognizer

} // namespace pennet
