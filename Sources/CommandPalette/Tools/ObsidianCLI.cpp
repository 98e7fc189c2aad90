/*
 * Builds command lines for the Obsidian program, starts one child process per request and turns
 * its end into a single result for the caller. The subcommand methods assemble arguments and hand
 * them to run, which ties the time limit, a failed start and the end of the process to one shared
 * RunState. checkAvailability also goes through run, with "version", and stores the path it
 * resolved so that later runs skip the lookup. While no path is stored, run looks the program up
 * again for each request.
 */
#include "CommandPalette/Tools/ObsidianCLI.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcObsidianCLI, "com.quorlin.app.ObsidianCLI")

QString ObsidianCLIError::errorDescription() const {
    switch (kind) {
    case Kind::launchFailed: return QStringLiteral("Failed to launch Obsidian CLI: ") + detail;
    // The detail goes in last, so a "%1" inside the program's own error text is left as it stands.
    case Kind::nonZeroExit: return QStringLiteral("Obsidian CLI exited with code %1: %2").arg(code).arg(detail);
    case Kind::binaryNotFound:
        return QStringLiteral("Obsidian CLI not found. Enable it in Obsidian → Settings → General → Command line interface.");
    case Kind::timedOut: return QStringLiteral("Obsidian CLI did not answer in time.");
    case Kind::cancelled: return QStringLiteral("Obsidian CLI run was stopped.");
    }
    return {};
}

ObsidianCLI::ObsidianCLI(Locator locate, int timeoutMs, QObject* parent)
    : QObject(parent), m_locate(std::move(locate)), m_timeoutMs(timeoutMs) {}

ObsidianCLI& ObsidianCLI::shared() {
    static ObsidianCLI* cli = new ObsidianCLI(); // lives as long as the process
    return *cli;
}

std::optional<QString> ObsidianCLI::detectBinary() const {
    // A locator that was passed in has the last word: when it returns nothing, the search path is
    // not tried.
    if (m_locate) return m_locate();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("obsidian"));
    if (found.isEmpty()) {
        qCInfo(lcObsidianCLI, "Obsidian binary not found");
        return std::nullopt;
    }
    return found;
}

// Clears the flag along with the answer, because checkAvailability returns at once while the flag
// is set. The path goes too, so the next probe looks the program up afresh.
void ObsidianCLI::resetAvailability() {
    m_checkedAvailability = false;
    m_verified = false;
    m_resolvedBinaryPath.reset();
}

void ObsidianCLI::checkAvailability(std::function<void()> done) {
    auto finish = [done] { if (done) done(); };
    if (m_checkedAvailability) return finish();
    // Set before the probe starts, so a further call while it runs starts no second process.
    m_checkedAvailability = true;
    m_resolvedBinaryPath = detectBinary();
    if (!m_resolvedBinaryPath) {
        m_verified = false;
        return finish();
    }
    QPointer<ObsidianCLI> self(this);
    run({QStringLiteral("version")}, std::nullopt, [self, finish](Result<QString, ObsidianCLIError> result) {
        if (!self) return;
        if (result) {
            // Exit code 0 is not enough, the program must also have printed something. Output that
            // is not valid UTF-8 arrives here as an empty string and so counts as no answer.
            self->m_verified = !result->isEmpty();
            if (self->m_verified) qCInfo(lcObsidianCLI, "Obsidian CLI verified: %s", qUtf8Printable(*result));
        } else {
            qCInfo(lcObsidianCLI, "Obsidian CLI binary found but not functional: %s",
                   qUtf8Printable(result.error().errorDescription()));
            self->m_verified = false;
        }
        finish();
    });
}

// The vault goes before the subcommand: "search", "query=a" with vault "Work" becomes
// "vault=Work", "search", "query=a". An empty vault name is treated like none.
QStringList ObsidianCLI::argumentList(const QStringList& arguments, const std::optional<QString>& vault) {
    QStringList all;
    if (vault && !vault->isEmpty()) all << QStringLiteral("vault=") + *vault;
    return all + arguments;
}

namespace {

// One run's bookkeeping, a child of its process: `done` is called exactly once.
struct RunState : QObject {
    using QObject::QObject;
    ObsidianCLI::Done done;
    bool timedOut = false;
    void report(Result<QString, ObsidianCLIError> result) {
        if (!done) return;
        // Taken out before the call, so a callback that leads back here finds nothing left to run.
        // The first report wins: after a cancel, the end of the killed child is dropped.
        auto call = std::move(done);
        done = nullptr;
        call(std::move(result));
    }
};

QString trimmedUtf8(const QByteArray& bytes) {
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    // decode() returns a lazy proxy, and storing it in a QString does the work, so hasError() is
    // meaningful only after this line.
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text.trimmed();
}

} // namespace

// `done` must hold a function, since the path without a program calls it untested. That path
// returns a null handle, which cancel ignores.
QPointer<QProcess> ObsidianCLI::run(const QStringList& arguments, const std::optional<QString>& vault, Done done) {
    const std::optional<QString> binary = m_resolvedBinaryPath ? m_resolvedBinaryPath : detectBinary();
    if (!binary) {
        // Posted to the event loop instead of called here, so the caller has its return value
        // before the callback runs.
        QTimer::singleShot(0, this, [done] { done(failure(ObsidianCLIError{ObsidianCLIError::Kind::binaryNotFound, 0, {}})); });
        return {};
    }
    const QStringList all = argumentList(arguments, vault);
    qCDebug(lcObsidianCLI, "Running: obsidian %s", qUtf8Printable(all.join(QLatin1Char(' '))));

    auto* process = new QProcess(this);
    // The state and the timer are children of the process, so deleting the process frees both.
    auto* state = new RunState(process);
    state->done = std::move(done);
    process->setProgram(*binary);
    process->setArguments(all);
    // A child that reads its input gets end of file at once instead of waiting for text until the
    // time limit.
    process->setStandardInputFile(QProcess::nullDevice());

    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    limit->setInterval(m_timeoutMs);
    connect(limit, &QTimer::timeout, process, [process, state] {
        // Marked before the kill, because the killed child comes back through `finished` as a
        // crash and would otherwise be reported as nonZeroExit with code -1.
        state->timedOut = true;
        process->kill();
    });
    connect(process, &QProcess::errorOccurred, process, [process, state](QProcess::ProcessError error) {
        // A process that failed to start emits no `finished`, so reporting and deletion have to
        // happen here. After a crash `finished` still comes and does both.
        if (error != QProcess::FailedToStart) return;
        state->report(failure(ObsidianCLIError{ObsidianCLIError::Kind::launchFailed, 0, process->errorString()}));
        process->deleteLater();
    });
    connect(process, &QProcess::finished, process, [process, state](int code, QProcess::ExitStatus status) {
        // Deletion waits for the event loop, so the output can still be read below.
        process->deleteLater();
        if (state->timedOut) return state->report(failure(ObsidianCLIError{ObsidianCLIError::Kind::timedOut, 0, {}}));
        const QString out = trimmedUtf8(process->readAllStandardOutput());
        const QString err = trimmedUtf8(process->readAllStandardError());
        if (status != QProcess::NormalExit || code != 0) {
            // The exit code means nothing after a crash, so -1 is reported then; a normal exit
            // with code 2 is reported as 2.
            const int shown = status == QProcess::NormalExit ? code : -1;
            qCCritical(lcObsidianCLI, "CLI exit %d: %s", shown, qUtf8Printable(err));
            return state->report(failure(ObsidianCLIError{ObsidianCLIError::Kind::nonZeroExit, shown, err}));
        }
        state->report(out);
    });
    process->start();
    limit->start();
    return process;
}

void ObsidianCLI::cancel(const QPointer<QProcess>& run) {
    if (!run) return;
    // RunState has no Q_OBJECT macro, so it is found with dynamic_cast. Reporting before the kill
    // makes the caller see `cancelled` and not the crash that the kill causes.
    for (QObject* child : run->children())
        if (auto* state = dynamic_cast<RunState*>(child)) state->report(failure(ObsidianCLIError{ObsidianCLIError::Kind::cancelled, 0, {}}));
    run->kill(); // `finished` follows and removes the process
}

QPointer<QProcess> ObsidianCLI::search(const QString& query, const std::optional<QString>& vault, int limit, Done done) {
    return run({QStringLiteral("search"), QStringLiteral("query=") + query, QStringLiteral("limit=") + QString::number(limit)},
               vault, std::move(done));
}

void ObsidianCLI::appendToDaily(const QString& text, const std::optional<QString>& vault, Done done) {
    run({QStringLiteral("daily:append"), QStringLiteral("content=") + text, QStringLiteral("open")}, vault, std::move(done));
}

void ObsidianCLI::createNote(const QString& name, const std::optional<QString>& content,
                             const std::optional<QString>& vault, Done done) {
    QStringList arguments{QStringLiteral("create"), QStringLiteral("name=") + name, QStringLiteral("open")};
    // Empty content is left out like absent content, so the program gets no bare "content="
    // argument.
    if (content && !content->isEmpty()) arguments << QStringLiteral("content=") + *content;
    run(arguments, vault, std::move(done));
}

void ObsidianCLI::openNote(const QString& file, const std::optional<QString>& vault, Done done) {
    run({QStringLiteral("open"), QStringLiteral("file=") + file}, vault, std::move(done));
}

void ObsidianCLI::openNotePath(const QString& path, const std::optional<QString>& vault, Done done) {
    run({QStringLiteral("open"), QStringLiteral("path=") + path}, vault, std::move(done));
}

void ObsidianCLI::listVaults(Done done) {
    run({QStringLiteral("vaults"), QStringLiteral("verbose")}, std::nullopt, std::move(done));
}
