// The set-up half of the runtime: the one-button keyboard set-up and the single actions of the set-up screens.
#include "Halden/Keyboard/KanataRuntime.h"

#include "Halden/Keyboard/KeyboardPaneHelpers.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
using Failure = std::optional<QString>;

// Maps success to nullopt and failure to the error's text. The worker callbacks below therefore
// read a set value as "failed" and can pass it straight on as the message.
Failure failureOf(const Result<void, KanataServiceError>& result) {
    if (result) return std::nullopt;
    return result.error().description();
}
} // namespace

// Blocks until the invocations are done, so the callers here run it inside a worker lambda. The
// whole list goes over in one call, which lets several steps share one administrator prompt.
Result<void, KanataServiceError> KanataRuntime::runPrivileged(const QList<QStringList>& invocations) const {
    return m_environment.runPrivileged ? m_environment.runPrivileged(invocations) : KanataService::runScript(invocations);
}

std::optional<QString> KanataRuntime::kanataBinary() const {
    return KanataStatus::resolveBinary(installedDefinition(), home(), m_environment.probe);
}

// An equal status returns without a signal, so repeated probes don't stir the listeners. The
// member is set before the signal, so a slot that reads status() gets the new value.
void KanataRuntime::publishStatus(const KanataStatus& status) {
    if (m_status == status) return;
    m_status = status;
    Q_EMIT statusChanged();
}

// Runs on a worker and therefore touches no member of the runtime. Its result is either the whole
// layout at `path` or an error, and both ways out after the file is opened remove the temporary
// file.
Result<void, KanataServiceError> KanataRuntime::writeStarterConfig(const QString& path) {
    const auto text = KanataLayout::bundledBeginner();
    if (!text) return failure(KanataServiceError::failed(QStringLiteral("The starter layout is missing from Quorlin.")));
    const QFileInfo target(path);
    // mkpath() also succeeds when the folder is already there. The temporary file goes into this
    // same folder because a hard link can't cross file systems.
    if (!QDir().mkpath(target.absolutePath()))
        return failure(KanataServiceError::failed(QStringLiteral("Couldn't create the folder %1.").arg(target.absolutePath())));
    // A whole file appears at once, and link() refuses to replace an existing layout.
    const QString temporary = target.absolutePath() + QStringLiteral("/.kanata-starter-") +
                              QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".kbd");
    QFile file(temporary);
    // The written count is compared in UTF-8 bytes, not characters: "…" is one QChar but three
    // bytes. A short write counts as a failure, and flush() makes an error such as a full disk
    // show here, before the file is linked into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text->toUtf8()) != text->toUtf8().size() ||
        !file.flush()) {
        // Read before remove(), which resets the file's error state.
        const QString reason = file.errorString();
        file.remove();
        return failure(KanataServiceError::failed(reason));
    }
    file.close();
    const int linked = ::link(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
    // Saved at once, because removing the temporary file makes system calls of its own that can
    // overwrite errno.
    const int error = errno;
    // After a successful link the file has two names, and this drops the temporary one while
    // `path` keeps the content. After a failed link it cleans up.
    QFile::remove(temporary);
    // With a layout already at `path`, link() fails with EEXIST and the caller gets that error's
    // text; the existing file stays untouched.
    if (linked != 0) return failure(KanataServiceError::failed(QString::fromLocal8Bit(std::strerror(error))));
    return {};
}

void KanataRuntime::noteDriverInstalled() {
    if (m_driverJustInstalled) return;
    m_driverJustInstalled = true;
    Q_EMIT driverJustInstalledChanged();
}

// The frame for the single actions: `work` runs on a worker, the rest on the main thread. While
// another task is busy the call is dropped whole, so neither `work` nor `completion` runs.
void KanataRuntime::perform(const QString& progress, const std::optional<QString>& success, Work work,
                            std::function<void(bool)> completion) {
    if (m_busyTask) return;
    setBusyTask(progress);
    setSetupMessage(std::nullopt);
    runOnWorker<Failure>(this, std::move(work), [this, success, completion = std::move(completion)](Failure failed) {
        // The order matters: the busy task is cleared first, then the message is set, then
        // `completion` runs, and refresh() comes last so that it sees what `completion` changed.
        setBusyTask(std::nullopt);
        // A failure text wins over `success`. With both empty, as after a good restart, the
        // message stays cleared.
        setSetupMessage(failed ? failed : success);
        if (completion) completion(!failed);
        refresh();
    });
}

// Does nothing, and shows no message, until a probe has found a kanata executable. Both paths are
// copied here on the main thread, since the status can be replaced while the worker runs.
void KanataRuntime::installService() {
    if (!m_status || !m_status->sourceBinary) return;
    const QString binary = *m_status->sourceBinary;
    const QString config = configFile();
    perform(QStringLiteral("Installing the service…"), QStringLiteral("Kanata now runs as a background service."),
            [this, binary, config] { return failureOf(runPrivileged({KanataService::installArguments(binary, config)})); });
}

void KanataRuntime::restartService() {
    perform(QStringLiteral("Restarting…"), std::nullopt,
            [this] { return failureOf(runPrivileged({{QStringLiteral("restart")}})); });
}

void KanataRuntime::uninstallService() {
    perform(QStringLiteral("Removing the service…"),
            QStringLiteral("Service removed. Kanata no longer starts automatically."),
            [this] { return failureOf(runPrivileged({{QStringLiteral("uninstall")}})); });
}

void KanataRuntime::installDriver() {
    perform(QStringLiteral("Setting up uinput access…"), QStringLiteral("uinput access set up."),
            [this] { return failureOf(runPrivileged({{QStringLiteral("install-driver")}})); },
            [self = QPointer(this)](bool succeeded) {
                if (self && succeeded) self->noteDriverInstalled();
            });
}

// The target path is fixed before the work starts, so the file written and the one named in the
// message are the same.
void KanataRuntime::createStarterConfig() {
    const QString file = configFile();
    perform(QStringLiteral("Creating the layout…"), QStringLiteral("Created %1.").arg(keyboardDisplayPath(file, home())),
            [file] { return failureOf(writeStarterConfig(file)); },
            [self = QPointer(this)](bool) {
                // Forgets the watched target whatever the outcome, before perform() refreshes, so
                // the refresh starts without the old target.
                if (self) self->m_watched.reset();
            });
}

void KanataRuntime::uninstallKarabinerElements() {
    // Leaves the message of a running task alone.
    if (m_busyTask) return;
    setSetupMessage(QStringLiteral("Removing Karabiner-Elements is not available on this system."));
}

// MARK: the one-button set-up

void KanataRuntime::setUpKeyboard(std::function<void()> done) {
    // A refused call returns without calling `done`. The set-up doesn't go through perform(),
    // because it spans several worker runs and changes the busy text between them.
    if (m_busyTask) return;
    setBusyTask(QStringLiteral("Checking the keyboard setup…"));
    setSetupMessage(std::nullopt);
    // Reached at the end of the kanata and Espanso steps, or earlier with a failure text. The busy
    // task stays set until here and keeps other actions out; `done` is then handed to the Espanso
    // refresh.
    runSetUp([this, done = std::move(done)](const QString& message) {
        setBusyTask(std::nullopt);
        setSetupMessage(message);
        refresh();
        EspansoRuntime& espanso = m_environment.espanso ? *m_environment.espanso : EspansoRuntime::shared();
        espanso.refreshSetup(done);
    });
}

// Probes afresh instead of relying on m_status, which may be empty or stale. Home and probe
// settings are copied so that the worker doesn't read members.
void KanataRuntime::runSetUp(std::function<void(QString)> done) {
    const QString home = this->home();
    const KanataProbeEnvironment probe = m_environment.probe;
    runOnWorker<KanataStatus>(this, [home, probe] { return KanataStatus::probe(home, probe); },
                         [this, done = std::move(done)](KanataStatus status) {
                             publishStatus(status);
                             continueSetUp(status, done);
                         });
}

// Walks through the steps in order: executable, driver check, layout, driver and service, Espanso.
// An early end has to call `done` itself, since that is what clears the busy task.
void KanataRuntime::continueSetUp(const KanataStatus& status, std::function<void(QString)> done) {
    if (!status.sourceBinary) {
        done(KanataStatus::notInstalledText + QStringLiteral(" Put a kanata program on PATH, then choose Set Up Keyboard again."));
        return;
    }
    // Without a service the executable that would be installed is judged; with one, the service's
    // own values count.
    const bool needsService = !status.service;
    const KanataCompatibility compatibility = needsService ? status.sourceCompatibility : status.compatibility;
    const std::optional<QString> required = needsService ? status.sourceRequiredDriver : status.requiredDriver;
    const bool driverReady = compatibility.kind == KanataCompatibility::Kind::compatible;
    // An unready driver is no obstacle when the required version is the pinned one, because the
    // install step below can set it up. Another version, or none known (an empty optional is
    // unequal to the pinned text), ends the set-up here.
    if (!driverReady && required != QLatin1String(KanataDriver::pinnedVersion)) {
        const std::optional<QString> version = needsService ? status.sourceVersion : status.version;
        done(QStringLiteral("Kanata %1 %2 Install one as the Kanata setup guide describes, then choose Set Up Keyboard again.")
                 .arg(version.value_or(QStringLiteral("of an unknown version")),
                      required ? QStringLiteral("needs driver %1.").arg(*required) : QStringLiteral("has no verified driver.")));
        return;
    }

    // The Espanso step and the closing text, once the kanata steps are through.
    auto finish = [this, status, done](bool kanataChanged) {
        setUpEspanso([status, done, kanataChanged](const std::optional<QString>& note) {
            const auto& d = status.diagnosis;
            const bool blocked = d && (d->kind == KanataDiagnosis::Kind::outputBackendUnavailable ||
                                       d->kind == KanataDiagnosis::Kind::keyboardBusy ||
                                       d->kind == KanataDiagnosis::Kind::portInUse);
            // `status` was probed before the changes, so a change made in this run counts as set
            // up whatever the old diagnosis said. With nothing changed, a layer together with
            // portInUse still gives the "isn't remapping" text.
            const QString base = kanataChanged || (status.layer && !blocked)
                                     ? QStringLiteral("Kanata is set up.")
                                     : QStringLiteral("Kanata is installed but isn't remapping; Details shows why.");
            done(note && !note->isEmpty() ? base + QLatin1Char(' ') + *note : base);
        });
    };
    // The driver and the service under one prompt; nothing to ask when both are in place.
    auto install = [this, status, needsService, driverReady, done, finish](bool layoutWritten) {
        // Passes the layout step's flag on: a layout just written counts as a change, an existing
        // one doesn't.
        if (driverReady && !needsService) return finish(layoutWritten);
        setBusyTask(driverReady ? QStringLiteral("Installing the background service…")
                                : QStringLiteral("Setting up uinput access…"));
        QList<QStringList> invocations;
        if (!driverReady) invocations.append({QStringLiteral("install-driver")});
        // sourceBinary was checked at the top, so it has a value here. The driver's invocation,
        // when needed, stands ahead of the service's in the list.
        if (needsService) invocations.append(KanataService::installArguments(*status.sourceBinary, status.configFile));
        runOnWorker<Failure>(this, [this, invocations] { return failureOf(runPrivileged(invocations)); },
                        [this, driverReady, done, finish](Failure failed) {
                            // A failed or declined install ends the set-up with its error text,
                            // and the Espanso step is skipped.
                            if (failed) return done(*failed);
                            if (!driverReady) noteDriverInstalled();
                            finish(true);
                        });
    };
    // An existing layout is left as it is; the Beginner layout is written only when the probe
    // found none.
    if (status.configExists) return install(false);
    setBusyTask(QStringLiteral("Creating the Beginner layout…"));
    const QString file = status.configFile;
    runOnWorker<Failure>(this, [file] { return failureOf(writeStarterConfig(file)); },
                    [this, done, install](Failure failed) {
                        if (failed) return done(*failed);
                        // Drops the remembered watch target, so the refresh at the end of the
                        // set-up doesn't start from one chosen before the file existed.
                        m_watched.reset();
                        install(true);
                    });
}

void KanataRuntime::setUpEspanso(std::function<void(std::optional<QString>)> done) {
    EspansoRuntime& espanso = m_environment.espanso ? *m_environment.espanso : EspansoRuntime::shared();
    // setup() is read inside the callback, after the refresh. A missing Espanso becomes a note
    // added to the closing text, not a failure of the kanata set-up.
    espanso.refreshSetup([&espanso, done = std::move(done)] {
        if (espanso.setup() && espanso.setup()->binary) {
            espanso.makeHeadless([done] { done(std::nullopt); });
            return;
        }
        done(QStringLiteral("Espanso didn't install: Installing Espanso is not available on this system."));
    });
}
