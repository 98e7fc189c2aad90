/*
 * Turns one recording into a JSON transcript. transcribe settles the engine and locale, splits the
 * recording at silences, decodes the chunks on parallel threads and merges their segments and
 * words in chunk order. The threads share one cancel flag, which a failing pass sets so that the
 * rest can stop early. An unavailable model is not an error: it gives an ordinary object with a
 * "missing" reason, whereas a failed pass gives an unexpected result and no partial transcript.
 */
#include "pennet-helper/Transcriber.h"

#include "pennet-helper/ExitGuard.h"
#include "pennet-helper/MediaAudio.h"
#include "pennet-helper/SilenceSplit.h"

#include <QDir>
#include <QJsonArray>

#include <atomic>
#include <future>
#include <vector>

namespace pennet::Transcriber {

namespace {

QJsonArray items(const QList<TranscriptItem>& list) {
    QJsonArray array;
    for (const TranscriptItem& i : list) array.append(i.json());
    return array;
}

// Removes the chunk folder on every way out.
class ChunkFolder {
public:
    // An empty path means there was no split; nothing is then registered or removed.
    explicit ChunkFolder(QString dir) : m_dir(std::move(dir)) {
        if (!m_dir.isEmpty()) ExitGuard::addFolder(m_dir);
    }
    // The folder stays registered until its removal has been tried, so an exit in between still
    // finds it listed.
    ~ChunkFolder() {
        if (m_dir.isEmpty()) return;
        QDir(m_dir).removeRecursively();
        ExitGuard::removeFolder(m_dir);
    }
    // Two owners of one path would remove the folder while the other still needs its chunks.
    ChunkFolder(const ChunkFolder&) = delete;
    ChunkFolder& operator=(const ChunkFolder&) = delete;

private:
    QString m_dir;
};

// One pass: the chunk's sound read as speech PCM, decoded, its words shifted by the chunk's start.
Result<PassResult> pass(const QString& path, qint64 offsetMs, const SpeechChoice& choice,
                        const std::function<double(qint64)>& passTimeout, const std::atomic_bool& cancelled) {
    const auto pcm = Media::speechPCM(path);
    if (!pcm) return std::unexpected(pcm.error());
    // The time-out follows the length of the sound: 32 units of size() make one millisecond, so a
    // size of 64000 is passed on as 2000 ms.
    const auto heard = Recognizer::recognize(*pcm, choice.model, passTimeout(pcm->size() / 32), cancelled);
    if (!heard) return std::unexpected(heard.error());
    return Recognizer::split(*heard, offsetMs);
}

} // namespace

// Without segments the text is empty and the arrays too, but there is no "missing" key; that key
// tells a recording without speech from one that could not be transcribed.
QJsonObject result(const SpeechChoice& choice, const QList<TranscriptItem>& segments, const QList<TranscriptItem>& words) {
    QStringList texts;
    for (const TranscriptItem& s : segments) texts.append(s.text);
    return QJsonObject{{QStringLiteral("engine"), SpeechChoice::name(choice.engine)},
                       {QStringLiteral("locale"), choice.localeIdentifier()},
                       {QStringLiteral("text"), texts.join(u' ')},
                       {QStringLiteral("segments"), items(segments)},
                       {QStringLiteral("words"), items(words)}};
}

QJsonObject missing(const std::optional<SpeechChoice>& choice, const QString& reason) {
    QJsonObject object{{QStringLiteral("locale"), choice ? choice->localeIdentifier() : QLocale::system().name()},
                       {QStringLiteral("text"), QString()},
                       {QStringLiteral("segments"), QJsonArray()},
                       {QStringLiteral("words"), QJsonArray()},
                       {QStringLiteral("missing"), reason}};
    // Without a choice there is no engine to name, so the key is left out instead of being empty.
    if (choice) object.insert(QStringLiteral("engine"), SpeechChoice::name(choice->engine));
    return object;
}

Result<QJsonObject> transcribe(const QString& file, const std::optional<QString>& preferred) {
    return transcribe(file, SpeechModel::choose(preferred));
}

Result<QJsonObject> transcribe(const QString& file, const std::optional<SpeechChoice>& choice,
                               const std::function<double(qint64)>& passTimeout) {
    if (!choice) return missing(std::nullopt, QStringLiteral("unsupported"));
    if (SpeechModel::status(*choice) != u"installed") return missing(choice, QStringLiteral("unsupported"));

    // A split that fails counts as none: the recording is then one pass.
    const auto split = splitWavAtSilences(file);
    // The outer result says whether splitting worked, the inner optional whether there are chunks;
    // both negative cases become nullopt here.
    std::optional<WavChunks> chunks = split ? *split : std::nullopt;
    // Declared before the futures, so it is destroyed after them and the chunk files outlast the
    // threads that read them.
    ChunkFolder folder(chunks ? chunks->dir : QString());
    const QList<WavChunk> passes = chunks ? chunks->files : QList<WavChunk>{{0, file}};

    // Every chunk at once (a split has at most six), each on its own thread with its own decoder.
    std::atomic_bool cancelled = false;
    // A future from std::async waits for its thread when destroyed. The threads use the flag, the
    // choice and the time-out function by reference, so the futures must go first.
    std::vector<std::future<Result<PassResult>>> running;
    for (const WavChunk& chunk : passes)
        running.push_back(std::async(std::launch::async, [&, chunk] {
            auto outcome = pass(chunk.path, chunk.offsetMs, *choice, passTimeout, cancelled);
            if (!outcome) cancelled = true; // the others give up at their next look
            return outcome;
        }));
    std::vector<Result<PassResult>> outcomes;
    // Collected in launch order, not in order of completion, so the outcomes line up with the
    // chunks whichever decoder ends first.
    for (auto& r : running) outcomes.push_back(r.get());

    QList<TranscriptItem> segments;
    QList<TranscriptItem> words;
    // The first real failure decides; the passes it stopped have no message of their own.
    for (const auto& outcome : outcomes)
        if (!outcome && !outcome.error().errorDescription.isEmpty()) return std::unexpected(outcome.error());
    for (const auto& outcome : outcomes) {
        // Reached with an error only when no failed pass has a message; the whole call still
        // fails.
        if (!outcome) return std::unexpected(outcome.error());
        segments += outcome->segments;
        words += outcome->words;
    }
    return result(*choice, segments, words);
}

} // namespace pennet::Transcriber
