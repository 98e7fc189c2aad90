#include "pennet-helper/SpeechDecoder.h"

#include "pennet-helper/ExitGuard.h"
#include "pennet-helper/StageLog.h"

#include <QSet>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <chrono>
#include <mutex>

namespace pennet {

namespace {

constexpr qint64 msPerFrame = 10; // the decoder's 100 frames per second

// The search settings of each set of passes. Live speech also keeps at most 5,000 HMMs active per frame (of
// pocketsphinx's 30,000): the first pass then takes a third less processor time, and in five minutes of the tests'
// recorded speech it hears the same words but for one wrong word it no longer adds.
struct Search {
    const char* flat;
    const char* maxHmmsPerFrame;
};

Search search(SpeechDecoder::Passes passes) {
    return passes == SpeechDecoder::Passes::live ? Search{"no", "5000"} : Search{"yes", "30000"};
}

} // namespace

std::optional<QString> spokenWord(const char* decoderWord) {
    if (!decoderWord) return std::nullopt;
    QString word = QString::fromUtf8(decoderWord);
    if (word.startsWith(u'<') || word.startsWith(u'[') || word.startsWith(u'+')) return std::nullopt; // <s>, <sil>, [NOISE], ++UH++
    const qsizetype mark = word.indexOf(u'(');
    if (mark > 0 && word.endsWith(u')')) word.truncate(mark);
    word = word.trimmed();
    if (word.isEmpty()) return std::nullopt;
    return word;
}

Result<std::unique_ptr<SpeechDecoder>> SpeechDecoder::load(const SpeechModelFiles& model, Passes passes) {
    const QByteArray hmm = model.acousticModel.toLocal8Bit();
    const QByteArray lm = model.languageModel.toLocal8Bit();
    const QByteArray dict = model.dictionary.toLocal8Bit();
    // pocketsphinx logs through one process-wide file: switched off once here, since a "-logfn" per decoder
    // would have every load close the file that the others are writing to.
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                                   dict.constData(), "-fwdflat", search(passes).flat, "-maxhmmpf",
                                   search(passes).maxHmmsPerFrame, nullptr);
    if (!config) return failure(QStringLiteral("The speech model for %1 could not be read").arg(model.bcp47));
    ps_decoder_t* decoder = nullptr;
    {
        // A model's first load runs alone: should pocketsphinx end the process over a broken model, two threads
        // ending it at once would race past the exit guard. Once one load worked, the rest run side by side.
        static std::mutex firstLoads;
        static QSet<QString> proven;
        const QString key = model.acousticModel + u'\n' + model.languageModel + u'\n' + model.dictionary;
        std::unique_lock first(firstLoads);
        if (proven.contains(key)) first.unlock();
        const ExitGuard::Loading guard(QStringLiteral("The speech model for %1 could not be loaded").arg(model.bcp47));
        decoder = ps_init(config);
        if (decoder && first.owns_lock()) proven.insert(key);
    }
    if (!decoder) {
        cmd_ln_free_r(config);
        return failure(QStringLiteral("The speech model for %1 could not be loaded").arg(model.bcp47));
    }
    if (ps_start_stream(decoder) < 0) {
        ps_free(decoder);
        cmd_ln_free_r(config);
        return failure(QStringLiteral("The speech decoder could not start"));
    }
    return std::unique_ptr<SpeechDecoder>(new SpeechDecoder(decoder, config));
}

QStringList SpeechDecoder::options(Passes passes) {
    return {QStringLiteral("-fwdflat"), QString::fromLatin1(search(passes).flat), QStringLiteral("-maxhmmpf"),
            QString::fromLatin1(search(passes).maxHmmsPerFrame)};
}

SpeechDecoder::~SpeechDecoder() {
    ps_free(m_decoder);
    cmd_ln_free_r(m_config);
}

QList<HeardWord> SpeechDecoder::words() const {
    QList<HeardWord> heard;
    for (ps_seg_t* seg = ps_seg_iter(m_decoder); seg; seg = ps_seg_next(seg)) {
        const auto word = spokenWord(ps_seg_word(seg));
        if (!word) continue;
        int first = 0;
        int last = 0;
        ps_seg_frames(seg, &first, &last);
        heard.append({qint64(first) * msPerFrame, qint64(last + 1) * msPerFrame, *word});
    }
    return heard;
}

Result<QList<HeardWord>> SpeechDecoder::endUtterance() {
    m_inUtterance = false;
    const auto begun = std::chrono::steady_clock::now();
    if (ps_end_utt(m_decoder) < 0) return failure(QStringLiteral("The speech decoder failed"));
    StageLog::mark("helper-utterance-end-us",
                   std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun).count());
    return words();
}

Result<QList<QList<HeardWord>>> SpeechDecoder::feed(const int16_t* samples, size_t count) {
    QList<QList<HeardWord>> ended;
    // The stream goes to the decoder in steps of a fixed size counted from its first sample, however it is cut
    // into reads: where an utterance ends then depends on the audio alone.
    while (count > 0) {
        const size_t taken = std::min(count, stepSamples - m_partial.size());
        m_partial.insert(m_partial.end(), samples, samples + taken);
        samples += taken;
        count -= taken;
        if (m_partial.size() < stepSamples) break;
        auto words = step();
        m_partial.clear();
        if (!words) return std::unexpected(words.error());
        if (*words) ended.append(**words);
    }
    return ended;
}

Result<std::optional<QList<HeardWord>>> SpeechDecoder::step() {
    if (!m_inUtterance) {
        if (ps_start_utt(m_decoder) < 0) return failure(QStringLiteral("The speech decoder failed"));
        m_inUtterance = true;
        m_inSpeech = false;
    }
    if (ps_process_raw(m_decoder, m_partial.data(), m_partial.size(), FALSE, FALSE) < 0)
        return failure(QStringLiteral("The speech decoder failed"));
    const bool inSpeech = ps_get_in_speech(m_decoder) != 0;
    const bool speechEnded = m_inSpeech && !inSpeech;
    m_inSpeech = inSpeech;
    if (!speechEnded) return std::optional<QList<HeardWord>>();
    auto words = endUtterance();
    if (!words) return std::unexpected(words.error());
    return std::optional<QList<HeardWord>>(*words);
}

Result<QList<HeardWord>> SpeechDecoder::finish() {
    if (!m_partial.empty()) {
        auto words = step();
        m_partial.clear();
        if (!words) return std::unexpected(words.error());
        if (*words) return **words;
    }
    if (!m_inUtterance) return QList<HeardWord>{};
    return endUtterance();
}

} // namespace pennet
