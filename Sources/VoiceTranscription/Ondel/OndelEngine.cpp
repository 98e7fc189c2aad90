#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "VoiceTranscription/Ondel/OndelSupervisor.h"

#include "HaldenCore/Core/AppPaths.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    // Never destroyed: the application's quit ends its engine, also when the quit comes before the event loop ran
    // (then with the application object).
    static OndelEngine* engine = [] {
        Options options;
        options.dataDirectory = dataDirectory();
        options.client = &OndelClient::shared();
        auto* made = new OndelEngine(std::move(options));
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, made, &OndelEngine::stopBeforeQuit);
        qAddPostRoutine([] { OndelEngine::shared().stopBeforeQuit(); });
        return made;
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

void OndelEngine::stopBeforeQuit() {
    stop();
    const QPointer<QProcess> process = m_process;
    if (!process) return;
    const qint64 pid = process->processId();
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(int(m_options.timing.quitGrace * 1000))) {
        qCInfo(lcOndelEngine).noquote()
            << QStringLiteral("The Ondel engine did not end within %1 s of the quit; killing it, pid %2")
                   .arg(m_options.timing.quitGrace).arg(pid);
        process->kill();
        process->waitForFinished(1000);
    }
    // Gone now, or it would have ended the wait: nobody serves the port the file names. An engine that ended on
    // its own has removed it already.
    QFile::remove(QDir(m_options.dataDirectory).filePath(QStringLiteral("local-api.json")));
}

void OndelEngine::restart() {
    stop();
    start();
}
