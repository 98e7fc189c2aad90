#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "VoiceTranscription/Ondel/OndelSupervisor.h"

#include "HaldenCore/Core/AppPaths.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>

Q_LOGGING_CATEGORY(lcOndelEngine, "com.quorlin.VoiceTranscription.OndelEngine")

OndelEngine::OndelEngine(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_client(m_options.client ? m_options.client
                                : new OndelClient(QDir(m_options.dataDirectory).filePath(QStringLiteral("local-api.json")), this)) {}

OndelEngine::~OndelEngine() {
    // An engine of this instance must not outlive it (the shared instance is never destroyed).
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

OndelEngine& OndelEngine::shared() {
    // Never destroyed: at quit the engine gets its terminate request and ends on its own.
    static OndelEngine* engine = [] {
        Options options;
        options.dataDirectory = dataDirectory();
        options.client = &OndelClient::shared();
        return new OndelEngine(std::move(options));
    }();
    return *engine;
}

QString OndelEngine::dataDirectory() { return AppPaths::file(QStringLiteral("Ondel")); }

std::optional<QString> OndelEngine::helperURL() {
    const QString override = qEnvironmentVariable("QUORLIN_ONDEL_ENGINE");
    if (!override.isEmpty()) {
        if (QFileInfo::exists(override)) return override;
        return std::nullopt;
    }
    const QDir applicationDir(QCoreApplication::applicationDirPath());
    // Beside the program, in the build tree's neighbour folder, or where it is installed.
    for (const QString& candidate : {applicationDir.filePath(QStringLiteral("ondel")),
                                     QDir::cleanPath(applicationDir.filePath(QStringLiteral("../ondel"))),
                                     QDir::cleanPath(applicationDir.filePath(QStringLiteral("../lib/quorlin/ondel")))})
        if (QFileInfo(candidate).isDir()) return candidate;
    return std::nullopt;
}

std::optional<QString> OndelEngine::executable(const std::optional<QString>& folder) {
    if (!folder) return std::nullopt;
    const QFileInfo file(QDir(*folder).filePath(QStringLiteral("ondel")));
    if (!file.isFile() || !file.isExecutable()) return std::nullopt;
    return file.absoluteFilePath();
}

std::shared_ptr<ProcessTable> OndelEngine::processTable() const {
    return m_options.processTable ? m_options.processTable : PlatformRegistry::shared().get<ProcessTable>();
}

qint64 OndelEngine::processId() const { return m_process ? m_process->processId() : 0; }

void OndelEngine::setState(const State& state) {
    if (m_state == state) return;
    m_state = state;
    Q_EMIT stateChanged(m_state);
}

void OndelEngine::start() {
    if (m_state.kind == State::Kind::running || m_state.kind == State::Kind::starting) return;
    ++m_token;
    setState(State::starting());
    auto* supervisor = new OndelSupervisor(*this, m_token, m_supervisor);
    m_supervisor = supervisor;
    supervisor->begin();
}

void OndelEngine::stop() {
    ++m_token;
    setState(State::stopped());
    if (!m_process || m_process->state() == QProcess::NotRunning) return;
    // The kill goes through this launch's own handle, and only while that process still runs: a remembered
    // process id could by now name an unrelated process.
    QPointer<QProcess> process = m_process;
    process->terminate();
    QTimer::singleShot(int(m_options.timing.killGrace * 1000), process, [process] {
        if (process && process->state() != QProcess::NotRunning) process->kill();
    });
}

void OndelEngine::restart() {
    stop();
    start();
}
