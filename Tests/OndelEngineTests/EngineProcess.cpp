#include "EngineProcess.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include "Support/TestFolders.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QString pipePath(const QTemporaryDir& folder) { return folder.filePath(QStringLiteral("microphone")); }

// Pipe capacity on Linux is 64 KB: once this much silence has been written after the speech, the server has read
// the speech itself.
constexpr qsizetype trailingSilenceBytes = 80000;

} // namespace

EngineProcess::EngineProcess() : EngineProcess(Options{}) {}

EngineProcess::EngineProcess(Options options) : m_options(std::move(options)) {
    if (m_options.soundServer) {
        QStringList modules{QStringLiteral("module-null-sink sink_name=speakers channels=2")};
        if (m_options.microphone)
            modules.append(QStringLiteral("module-pipe-source source_name=microphone format=s16le rate=16000 channels=1 file=") +
                           pipePath(m_pipeFolder));
        m_sound = std::make_unique<PrivateSoundServer>(modules);
    }
    m_client = std::make_unique<OndelClient>(discoveryFile());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

EngineProcess::~EngineProcess() {
    resumeSoundServer(); // should a test have ended while it was stopped
    if (running()) kill();
}

bool EngineProcess::start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ONDEL_APPLICATION_SUPPORT_DIR"), m_data.path());
    // Without a server of its own the engine must find none, not the session's.
    env.insert(QStringLiteral("PULSE_SERVER"),
               m_sound ? QString::fromUtf8(m_sound->server()) : QStringLiteral("unix:") + m_data.filePath(QStringLiteral("none")));
    if (!m_options.display) env.remove(QStringLiteral("DISPLAY"));
    if (m_options.environment) m_options.environment(env);
    m_process.setProcessEnvironment(env);
    QFile::remove(discoveryFile());
    m_process.start(QStringLiteral(ONDEL_PATH), {QStringLiteral("app")});
    if (!m_process.waitForStarted(10000)) return false;
    return waitUntil([&] { return QFileInfo::exists(discoveryFile()) || !running(); }, 15000) && running();
}

int EngineProcess::terminate() {
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(10000)) return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void EngineProcess::kill() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString EngineProcess::log() { return QString::fromUtf8(m_process.readAll()); }

void EngineProcess::pauseSoundServer() {
    if (m_sound) ::kill(pid_t(m_sound->pid()), SIGSTOP);
}

void EngineProcess::resumeSoundServer() {
    if (m_sound) ::kill(pid_t(m_sound->pid()), SIGCONT);
}

bool EngineProcess::speak(const QByteArray& pcm) { return feed(pcm + QByteArray(trailingSilenceBytes, '\0')); }

// The server reads the pipe only while something records from it; a write that finds no reader for 10 s fails.
bool EngineProcess::feed(const QByteArray& all) {
    const int fd = ::open(QFile::encodeName(pipePath(m_pipeFolder)).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    QDeadlineTimer deadline(10000);
    qsizetype written = 0;
    while (written < all.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(fd, all.constData() + written, size_t(all.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN) break;
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, int(std::max<qint64>(1, deadline.remainingTime())));
    }
    ::close(fd);
    return written == all.size();
}

bool EngineProcess::heard(int timeoutMs) {
    const int fd = ::open(QFile::encodeName(pipePath(m_pipeFolder)).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool empty = waitUntil([fd] {
        int unread = 0;
        return ::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
    }, timeoutMs);
    ::close(fd);
    return empty;
}

OndelResult<QJsonObject> EngineProcess::command(const QJsonObject& command, int timeoutMs) {
    return awaitResult<QJsonObject>([&](OndelClient::Done<QJsonObject> done) {
        m_client->control(command, std::nullopt, 70, std::move(done));
    }, timeoutMs);
}

QByteArray goForwardSpeech() { return readFileBytes(QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw")); }

bool speechModelInstalled() { return QFileInfo::exists(QStringLiteral(ONDEL_TEST_MODELDIR "/en-us/en-us.lm.bin")); }
