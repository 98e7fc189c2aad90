// From the stop press to the text on the clipboard, as a person dictating waits for it: the dictation module (toggle
// profile, no AI pass) with its supervised engine, the built "ondel" on a private sound server whose microphone is
// a pipe, the standard delivery on the X clipboard. Between the module and the engine sits a loopback relay that
// notes when the engine's answer to the stop arrives, and another X client notes when the clipboard changes owner.
// Per dictation of goforward.raw: stop to the engine's answer, the answer to the clipboard, stop to the clipboard.
//   scripts/with-xvfb build/bench/VoiceTranscription/StopToClipboardBench [ROUNDS]
// With --lengths, dictations of about that many seconds of recorded sentences with pauses of 600 to 1,000 ms
// between them (spoken at their own pace, then half a second of silence); the clipboard's words are compared with
// those pocketsphinx_continuous hears in the same audio as a file (the word error is shown), whose time for it is
// shown beside. Medians and p95 per length, and where the time after the stop went (the engine's and its helper's
// marks):
//   scripts/with-xvfb build/bench/VoiceTranscription/StopToClipboardBench --lengths 5,60,300 --rounds 20,8,3
// ONDEL_ENGINE=PATH runs another built engine (its capture helper beside it or in ../pennet-helper/).
// The running application instead (its engine on a sound server whose microphone is the pipe given; the shortcut
// pressed through XTest):
//   StopToClipboardBench --app ~/.local/share/Quorlin/Ondel MICROPHONE_PIPE super+alt+d [ROUNDS] [--lengths ...]
#include "VoiceTranscription/RecordingShortcutModeHandler.h"
#include "VoiceTranscription/TranscriptionDelivery.h"
#include "VoiceTranscription/VoiceTranscriptionModule.h"

#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Platform.h"

#include "pennet-helper/SpeechDecoder.h"

#include "Support/PrivateSoundServer.h"
#include "Support/SpokenSpeech.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// A loopback relay in front of the engine: each connection is passed on to the engine's port, and the moment the
// first byte of the answer to a dictation stop comes back is kept.
class Relay {
public:
    explicit Relay(std::function<int()> enginePort) : m_enginePort(std::move(enginePort)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { accept(); });
    }
    ~Relay() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
        for (std::thread& t : m_connections) t.join();
    }
    int port() const { return m_port; }
    std::optional<Clock::time_point> takeStopAnswer() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_stopAnswer, std::nullopt);
    }
    bool takeStartAnswer() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_startAnswered, false);
    }

private:
    void accept() {
        while (!m_stop) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            m_connections.emplace_back([this, client] { relay(client); });
        }
    }
    void relay(int client) {
        const int engine = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(m_enginePort()));
        if (::connect(engine, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) pipe(client, engine);
        ::close(engine);
        ::close(client);
    }
    void pipe(int client, int engine) {
        std::string request;
        bool answered = false;
        pollfd both[2] = {{client, POLLIN, 0}, {engine, POLLIN, 0}};
        char buffer[65536];
        while (!m_stop && ::poll(both, 2, 200) >= 0) {
            for (int side = 0; side < 2; ++side) {
                if (!both[side].revents) continue;
                const ssize_t n = ::recv(both[side].fd, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                if (side == 0) request.append(buffer, size_t(n));
                if (side == 1 && !answered) {
                    answered = true;
                    std::lock_guard lock(m_mutex);
                    if (request.find("\"action\":\"stop\"") != std::string::npos) m_stopAnswer = Clock::now();
                    if (request.find("\"action\":\"start\"") != std::string::npos) m_startAnswered = true;
                }
                ::send(both[1 - side].fd, buffer, size_t(n), MSG_NOSIGNAL);
            }
        }
    }

    std::function<int()> m_enginePort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_connections;
    std::mutex m_mutex;
    std::optional<Clock::time_point> m_stopAnswer;
    bool m_startAnswered = false;
};

// Another client of the X server that notes each new owner of CLIPBOARD.
class ClipboardWatch {
public:
    ClipboardWatch() {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present) return;
        m_event = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 9, "CLIPBOARD"), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_xfixes_select_selection_input(m_connection, root, atom->atom, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        free(atom);
        xcb_flush(m_connection);
        m_ready = true;
        m_thread = std::thread([this] { watch(); });
    }
    ~ClipboardWatch() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        xcb_disconnect(m_connection);
    }
    bool ready() const { return m_ready; }
    std::optional<Clock::time_point> takeChange() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_changed, std::nullopt);
    }

private:
    void watch() {
        pollfd one{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!m_stop) {
            ::poll(&one, 1, 100);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & 0x7f) == m_event) {
                    std::lock_guard lock(m_mutex);
                    m_changed = Clock::now();
                }
                free(event);
            }
        }
    }

    xcb_connection_t* m_connection = nullptr;
    uint8_t m_event = 0;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::optional<Clock::time_point> m_changed;
};

// Writes PCM into the pipe microphone, a tenth of a second every tenth of a second, as a person speaks.
bool speak(const QString& pipe, const QByteArray& pcm) {
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const auto begun = Clock::now();
    for (qsizetype at = 0; at < pcm.size(); at += 3200) {
        const QByteArray piece = pcm.mid(at, 3200);
        if (::write(fd, piece.constData(), size_t(piece.size())) != piece.size()) break;
        std::this_thread::sleep_until(begun + std::chrono::milliseconds((at + 3200) / 32));
    }
    ::close(fd);
    return true;
}

int endpointPort(const QString& file) {
    return QJsonDocument::fromJson(readFileBytes(file)).object().value(QStringLiteral("port")).toInt();
}

// The marks the engine and its capture helper leave on the way from the stop to the answer (QUORLIN_STAGE_LOG),
// in the order they come; the running application leaves none.
class StageMarks {
public:
    struct Mark {
        Clock::time_point at;
        QByteArray stage;
        qint64 value = 0;
    };

    void use(const QString& file) {
        m_file = file;
        qputenv("QUORLIN_STAGE_LOG", QFile::encodeName(file));
    }
    // Forgets every mark so far.
    void clear() const {
        if (!m_file.isEmpty()) QFile(m_file).resize(0);
    }
    std::vector<Mark> marks() const {
        std::vector<Mark> all;
        if (m_file.isEmpty()) return all;
        for (const QByteArray& line : readFileBytes(m_file).split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 3) continue;
            all.push_back({Clock::time_point(std::chrono::nanoseconds(fields[0].toLongLong())), fields[1], fields[2].toLongLong()});
        }
        return all;
    }

private:
    QString m_file;
};

StageMarks stageMarks;

struct Figures {
    std::vector<double> toAnswer, answerToClipboard, toClipboard;
    // Per stage after the stop: when it was reached, counted from the stop press.
    std::vector<std::pair<QByteArray, std::vector<double>>> stages;
    std::vector<double> lastSecondPass, backlogMs;
    // Against the same audio decoded as a file with the engine's settings, and against what the speakers said.
    int fileWordErrors = 0, fileWords = 0, saidWordErrors = 0, saidWords = 0;

    std::vector<double>& stage(const QByteArray& name) {
        for (auto& [n, values] : stages)
            if (n == name) return values;
        return stages.emplace_back(name, std::vector<double>()).second;
    }
};

// Where the time after the stop went, from the marks of this dictation.
void noteStages(Clock::time_point stopped, Figures& figures) {
    QStringList line;
    double lastUtteranceEnd = -1;
    for (const StageMarks::Mark& mark : stageMarks.marks()) {
        const double at = ms(mark.at - stopped);
        if (mark.stage == "helper-utterance-end-us") {
            // An utterance whose end (the second pass) was still running at the stop.
            const double took = double(mark.value) / 1000;
            if (at < 0) continue;
            lastUtteranceEnd = std::max(lastUtteranceEnd, std::min(took, at));
            line.append(QStringLiteral("an utterance's end from %1 to %2").arg(at - took, 0, 'f', 0).arg(at, 0, 'f', 0));
            continue;
        }
        if (at < 0) continue;
        figures.stage(mark.stage).push_back(at);
        line.append(QStringLiteral("%1 %2").arg(QString::fromLatin1(mark.stage)).arg(at, 0, 'f', 0));
        if (mark.stage == "helper-input-ended") {
            figures.backlogMs.push_back(double(mark.value) / 16);
            line.last() += QStringLiteral(" (%1 ms of speech waiting)").arg(double(mark.value) / 16, 0, 'f', 0);
        }
    }
    if (lastUtteranceEnd >= 0) {
        figures.lastSecondPass.push_back(lastUtteranceEnd);
        line.append(QStringLiteral("second pass after the stop %1 ms").arg(lastUtteranceEnd, 0, 'f', 0));
    }
    if (!line.isEmpty()) std::printf("  after the stop: %s\n", qPrintable(line.join(QStringLiteral(", "))));
}

// What is said in one dictation, the words the decoder hears in it as a file, and the words said.
struct Speech {
    QByteArray pcm;
    QStringList fileWords;
    QStringList said;
};

// One dictation: a tap starts it, the speech goes into the microphone, a tap stops it; the text must reach the
// clipboard.
bool dictate(int round, const QString& microphone, const Speech& speech, Relay& relay, ClipboardWatch& clipboard,
             const std::function<void()>& tap, const std::function<bool()>& finished, Figures& figures) {
    QApplication::clipboard()->setText(QStringLiteral("before"));
    waitUntil([&] { return clipboard.takeChange().has_value(); }, 2000);
    waitUntil([] { return false; }, 600); // past the repeat guard of the press before
    (void)relay.takeStartAnswer();
    tap();
    if (!waitUntil([&] { return relay.takeStartAnswer(); }, 10000)) {
        std::fprintf(stderr, "round %d: the dictation did not start\n", round);
        return false;
    }
    std::atomic<bool> spoken{false};
    std::thread speaker([&] {
        speak(microphone, speech.pcm + QByteArray(16000, '\0'));
        spoken = true;
    });
    waitUntil([&] { return spoken.load(); }, int(speech.pcm.size() / 32) + 30000);
    speaker.join();
    (void)relay.takeStopAnswer();
    (void)clipboard.takeChange();
    stageMarks.clear();
    const auto stopped = Clock::now();
    tap();
    std::optional<Clock::time_point> changed;
    if (!waitUntil([&] { return (changed = changed ? changed : clipboard.takeChange()).has_value() && finished(); }, 20000)) {
        std::fprintf(stderr, "round %d: no text came\n", round);
        return false;
    }
    const QString text = QApplication::clipboard()->text();
    const QStringList heard = text.split(u' ', Qt::SkipEmptyParts);
    const int errors = SpokenSpeech::wordErrors(heard, speech.fileWords);
    figures.fileWordErrors += errors;
    figures.fileWords += int(speech.fileWords.size());
    figures.saidWordErrors += SpokenSpeech::wordErrors(heard, speech.said);
    figures.saidWords += int(speech.said.size());
    if (errors > 0 && heard.size() <= 40)
        std::printf("round %d: %d words differ: the clipboard holds \"%s\"\n  the file gives \"%s\"\n", round, errors,
                    qPrintable(text), qPrintable(speech.fileWords.join(u' ')));
    else if (errors > 0)
        std::printf("round %d: %d of %lld words differ from the file's\n", round, errors, (long long)speech.fileWords.size());
    if (text.isEmpty()) return false;
    const auto answered = relay.takeStopAnswer();
    if (!answered) {
        std::fprintf(stderr, "round %d: no answer seen\n", round);
        return false;
    }
    figures.toAnswer.push_back(ms(*answered - stopped));
    figures.answerToClipboard.push_back(ms(*changed - *answered));
    figures.toClipboard.push_back(ms(*changed - stopped));
    std::printf("round %d: stop to the engine's answer %.0f ms, answer to the clipboard %.1f ms, stop to the clipboard %.0f ms\n",
                round, figures.toAnswer.back(), figures.answerToClipboard.back(), figures.toClipboard.back());
    noteStages(stopped, figures);
    return true;
}

QString load() { return QString::fromLatin1(readFileBytes(QStringLiteral("/proc/loadavg"))).section(u' ', 0, 2); }

void report(const QString& what, const Figures& f) {
    std::printf("%s: medians over %zu dictations: stop to the engine's answer %.0f ms, answer to the clipboard %.1f ms (limit 50 ms), "
                "stop to the clipboard %.0f ms (p95 %.0f ms, max %.0f ms); load %s\n",
                qPrintable(what), f.toClipboard.size(), median(f.toAnswer), median(f.answerToClipboard), median(f.toClipboard),
                percentile(f.toClipboard, 0.95), percentile(f.toClipboard, 1.0), qPrintable(load()));
    const auto percent = [](int errors, int words) { return words ? 100.0 * errors / words : 0.0; };
    std::printf("  words that differ from the file's decoding: %.2f %% (%d of %d); word error against what was said: %.2f %% (%d of %d)\n",
                percent(f.fileWordErrors, f.fileWords), f.fileWordErrors, f.fileWords, percent(f.saidWordErrors, f.saidWords),
                f.saidWordErrors, f.saidWords);
    if (!f.stages.empty()) {
        QStringList stages;
        for (const auto& [name, values] : f.stages)
            stages.append(QStringLiteral("%1 %2/%3").arg(QString::fromLatin1(name)).arg(median(values), 0, 'f', 0).arg(percentile(values, 0.95), 0, 'f', 0));
        std::printf("  after the stop, median/p95 ms: %s\n", qPrintable(stages.join(QStringLiteral(", "))));
        std::printf("  speech waiting to be decoded at the end of input median/p95 %.0f/%.0f ms; second pass after the stop %.0f/%.0f ms\n",
                    median(f.backlogMs), percentile(f.backlogMs, 0.95), median(f.lastSecondPass), percentile(f.lastSecondPass, 0.95));
    }
    std::fflush(stdout);
}

// A set of dictations of one kind, each measured the same way.
struct Series {
    QString label;
    Speech speech;
    int rounds = 0;
};

// goforward.raw, or with --lengths sentences of about each length.
std::optional<QList<Series>> seriesFrom(const QStringList& arguments, int defaultRounds) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--lengths"));
    if (at < 0) {
        const QByteArray goForward = readFileBytes(QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw"));
        if (goForward.isEmpty()) return std::nullopt;
        const QStringList said{"go", "forward", "ten", "meters"};
        return QList<Series>{{QStringLiteral("goforward.raw"), {goForward, said, said}, defaultRounds}};
    }
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const QStringList lengths = arguments.value(at + 1).split(u',', Qt::SkipEmptyParts);
    const QStringList rounds = roundsAt >= 0 ? arguments.value(roundsAt + 1).split(u',') : QStringList();
    const QList<QByteArray>& recorded = SpokenSpeech::recordings();
    if (recorded.isEmpty()) return std::nullopt;
    const QString model = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
    // The engine's live settings: the live decoding must hear what the same decoder hears in the file.
    const QStringList live = pennet::SpeechDecoder::options(pennet::SpeechDecoder::Passes::live);
    // A recording without its transcript counts with the words the file decoder hears in it alone.
    QList<std::optional<QStringList>> said = SpokenSpeech::transcripts();
    for (qsizetype i = 0; i < said.size(); ++i)
        if (!said[i]) said[i] = SpokenSpeech::pocketsphinxWords(recorded[i], model).value_or(QStringList());
    const QList<int> pauses{600, 800, 1000, 700, 900};
    QList<Series> all;
    for (qsizetype k = 0; k < lengths.size(); ++k) {
        // The half second of silence that `speak` adds before the stop is part of the length.
        const qint64 length = lengths[k].toLongLong() * 1000 - 500;
        const QByteArray pcm = SpokenSpeech::joined(recorded, pauses, length);
        QStringList saidWords;
        for (const qsizetype i : SpokenSpeech::joinedOrder(recorded, pauses, length)) saidWords += *said[i];
        const auto batchStarted = Clock::now();
        const auto words = SpokenSpeech::pocketsphinxWords(pcm + SpokenSpeech::silence(500), model, live);
        if (!words) return std::nullopt;
        const QString label = QStringLiteral("%1 s of sentences (%2 words; pocketsphinx_continuous takes %3 ms for them as a file)")
                                  .arg(double(pcm.size()) / 32000 + 0.5, 0, 'f', 1).arg(words->size())
                                  .arg(ms(Clock::now() - batchStarted), 0, 'f', 0);
        all.append({label, {pcm, *words, saidWords}, std::max(1, rounds.value(k, QStringLiteral("3")).toInt())});
    }
    return all;
}

bool measure(const QList<Series>& series, const QString& microphone, Relay& relay, ClipboardWatch& clipboard,
             const std::function<void()>& tap, const std::function<bool()>& finished) {
    std::printf("load %s\n", qPrintable(load()));
    for (const Series& s : series) {
        Figures figures;
        for (int round = 0; round < s.rounds; ++round)
            if (!dictate(round, microphone, s.speech, relay, clipboard, tap, finished, figures)) return false;
        report(s.label, figures);
    }
    return true;
}

// The running application: its engine's discovery file is pointed at the relay, the shortcut is pressed as a
// person does (key down, a pause, key up).
int measureApplication(const QString& data, const QString& microphone, const QString& keys, const QList<Series>& series,
                       ClipboardWatch& clipboard) {
    const QString engineFile = QDir(data).filePath(QStringLiteral("local-api.json"));
    const QByteArray original = readFileBytes(engineFile);
    const int enginePort = endpointPort(engineFile);
    if (enginePort <= 0) {
        std::fprintf(stderr, "no engine discovery file in %s\n", qPrintable(data));
        return 1;
    }
    Relay relay([enginePort] { return enginePort; });
    QJsonObject endpoint = QJsonDocument::fromJson(original).object();
    endpoint.insert(QStringLiteral("port"), relay.port());
    writeFileBytes(engineFile, QJsonDocument(endpoint).toJson(QJsonDocument::Compact));
    const auto tap = [&] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), keys});
        QThread::msleep(60);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), keys});
    };
    const bool fine = measure(series, microphone, relay, clipboard, tap, [] { return true; });
    writeFileBytes(engineFile, original);
    return fine ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (std::find(argv + 1, argv + argc, std::string_view("--help")) != argv + argc) {
        std::printf("usage: StopToClipboardBench [ROUNDS] [--lengths SECONDS,... [--rounds N,...]]\n"
                    "       StopToClipboardBench --app ENGINE_FOLDER MICROPHONE_PIPE XDOTOOL_KEYS [ROUNDS] [--lengths ...]\n"
                    "ONDEL_ENGINE=PATH runs another built engine (its capture helper beside it).\n");
        return 0;
    }
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool running = arguments.value(0) == u"--app";
    const int rounds = std::max(1, arguments.value(running ? 4 : 0, running ? "5" : "8").toInt());
    const auto series = seriesFrom(arguments, rounds);
    ClipboardWatch clipboard;
    if (!series || !clipboard.ready()) {
        std::fprintf(stderr, "needs pocketsphinx-testdata (with --lengths pocketsphinx and pocketsphinx-en-us) and an X display "
                             "with XFIXES\n");
        return 1;
    }
    if (running) {
        if (arguments.size() < 4) {
            std::fprintf(stderr, "usage: StopToClipboardBench --app ENGINE_FOLDER MICROPHONE_PIPE XDOTOOL_KEYS [ROUNDS] [--lengths ...]\n");
            return 64;
        }
        return measureApplication(arguments[1], arguments[2], arguments[3], *series, clipboard);
    }
    QTemporaryDir folder;
    const QString microphone = folder.filePath(QStringLiteral("microphone"));
    PrivateSoundServer sound({QStringLiteral("module-null-sink sink_name=speakers channels=2"),
                              QStringLiteral("module-pipe-source source_name=microphone format=s16le rate=16000 channels=1 file=") + microphone});
    if (!sound.running()) {
        std::fprintf(stderr, "needs pulseaudio\n");
        return 1;
    }
    qputenv("PULSE_SERVER", sound.server());
    stageMarks.use(folder.filePath(QStringLiteral("stages")));
    PlatformRegistry& platform = PlatformRegistry::shared();
    installLinuxPlatformBackends(platform);
    installX11PlatformBackends(platform);

    // The engine writes its discovery file; the module's client reads one that names the relay instead.
    const QString data = folder.filePath(QStringLiteral("Ondel"));
    const QString engineFile = QDir(data).filePath(QStringLiteral("local-api.json"));
    const QString relayFile = folder.filePath(QStringLiteral("relay.json"));
    Relay relay([engineFile] { return endpointPort(engineFile); });
    QTimer mirror;
    QObject::connect(&mirror, &QTimer::timeout, [&] {
        QJsonObject endpoint = QJsonDocument::fromJson(readFileBytes(engineFile)).object();
        if (endpoint.isEmpty()) return QFile::remove(relayFile), void();
        endpoint.insert(QStringLiteral("port"), relay.port());
        writeFileBytes(relayFile, QJsonDocument(endpoint).toJson(QJsonDocument::Compact));
    });
    mirror.start(20);
    OndelClient client(relayFile);

    OndelEngine::Options options;
    options.dataDirectory = data;
    // ONDEL_ENGINE: another built engine (with its capture helper beside it), to set two builds side by side.
    options.locateExecutable = [] { return std::optional<QString>(qEnvironmentVariable("ONDEL_ENGINE", QStringLiteral(ONDEL_PATH))); };
    options.processTable = std::make_shared<ProcProcessTable>();
    options.client = &client;
    OndelEngine engine(options);
    VoiceTranscriptionModule::Services services;
    TranscriptionDelivery delivery(TranscriptionDelivery::Services::standard());
    services.deliver = [&](const QString& text, TranscriptionDeliveryMode mode, bool keep) { delivery.deliver(text, mode, keep); };
    services.uptime = RecordingShortcutModeHandler::monotonicSeconds;
    VoiceTranscriptionModule module(engine, services);
    const DictationProfile profile = DictationProfile::defaultDictate();
    TranscriptionConfig config;
    config.enabled = true;
    config.maxRecordingDuration = 600; // the longest a user can choose; 5-minute dictations fit
    config.profiles = {profile};
    module.setEnabled(true);
    module.apply(config);
    module.activate();
    if (!waitUntil([&] { return engine.state().isRunning(); }, 30000)) {
        std::fprintf(stderr, "the engine did not start: %s\n", qPrintable(QString::fromUtf8(readFileBytes(QDir(data).filePath("engine.log")))));
        return 1;
    }
    waitUntil([&] { return !module.isSettingUpEngine(); }, 10000);

    const auto tap = [&] {
        module.handleShortcut(profile.shortcutId());
        module.handleShortcutKeyUp(profile.shortcutId());
    };
    const auto idle = [&] { return module.phase() == VoiceTranscriptionModule::Phase::idle; };
    const bool fine = measure(*series, microphone, relay, clipboard, tap, idle);
    module.deactivate();
    waitUntil([&] { return !QFile::exists(engineFile); }, 5000);
    return fine ? 0 : 1;
}
