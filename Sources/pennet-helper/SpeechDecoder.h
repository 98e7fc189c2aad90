#pragma once

#include "pennet-helper/HelperError.h"
#include "pennet-helper/SpeechModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace pennet {

// A word the decoder heard, in milliseconds on the stream's time line (its first sample is 0).
struct HeardWord {
    qint64 t0 = 0;
    qint64 t1 = 0;
    QString text;
};

// One pocketsphinx decoder over a stream of speech PCM. Its voice-activity detection cuts the stream into
// utterances; each utterance's words come back as soon as it ends.
class SpeechDecoder {
public:
    // How each utterance is searched once it has ended.
    enum class Passes {
        // The tree search, then a flat search over the words it found and the best path through their lattice.
        thorough,
        // The tree search, narrower, and the best path through its lattice only: an utterance's words come right
        // after its end, where the flat search would take another twentieth of its length (after the stop, for the
        // last one). On the recorded speech of the tests it misses no more words than the thorough passes.
        live,
    };

    static Result<std::unique_ptr<SpeechDecoder>> load(const SpeechModelFiles& model, Passes passes = Passes::thorough);
    // The search settings of `passes`, as pocketsphinx's command-line options.
    static QStringList options(Passes passes);
    ~SpeechDecoder();

    // Decodes the samples; the words of every utterance that ended inside them.
    Result<QList<QList<HeardWord>>> feed(const int16_t* samples, size_t count);
    // Ends the stream: the words of the utterance still open, if any.
    Result<QList<HeardWord>> finish();

private:
    SpeechDecoder(ps_decoder_s* decoder, cmd_ln_s* config) : m_decoder(decoder), m_config(config) {}
    QList<HeardWord> words() const;
    Result<QList<HeardWord>> endUtterance();
    // Decodes the samples in `m_partial`; the words of the utterance that ended with them, if one did.
    Result<std::optional<QList<HeardWord>>> step();

    // pocketsphinx's own command-line reader hands the decoder 2,048 samples at a time.
    static constexpr size_t stepSamples = 2048;

    ps_decoder_s* m_decoder;
    cmd_ln_s* m_config;
    bool m_inUtterance = false;
    bool m_inSpeech = false;
    std::vector<int16_t> m_partial; // samples of the step not yet decoded
};

// A word of the decoder's vocabulary as it should read: fillers and silences are no words, and alternative
// pronunciations ("and(2)") read as the word.
std::optional<QString> spokenWord(const char* decoderWord);

} // namespace pennet
