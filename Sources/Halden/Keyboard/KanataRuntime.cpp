/*
 * Follows the kanata config file and keeps the running kanata in step with it. Switching on finds
 * the file and calls `watch`; a new target or a change on disk leads to `configDidChange` and
 * `apply`, which checks and reloads on a worker, and `finishApply` records the result and passes
 * the target back to `watch`. State is changed in main thread callbacks; workers get copies, plus
 * one shared flag that tells them the runtime was switched off. `apply` and `refresh` each allow
 * one run at a time.
 */
#include "Halden/Keyboard/KanataRuntime.h"

#include "Halden/Keyboard/KeyboardConnectionWatcher.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Keyboard/KanataControlClient.h"
#include "HaldenCore/Keyboard/KanataLayerListener.h"
#include "HaldenCore/Keyboard/KanataLayout.h"
#include "HaldenCore/Keyboard/KeyboardConfigLocations.h"
#include "HaldenCore/Services/ConfigFileWatcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QThread>
#include <QtConcurrent>

// Defines the category that the trial and restart code only declare.
Q_LOGGING_CATEGORY(lcKanata, "com.quorlin.app.Kanata")


QString KanataApply::Result::text() const {
    switch (kind) {
    case Kind::invalid: return QStringLiteral("invalid(%1)").arg(message);
    case Kind::reloadFailed: return QStringLiteral("reloadFailed(%1)").arg(message);
    case Kind::applied: return QStringLiteral("applied");
    case Kind::notRunning: return QStringLiteral("notRunning");
    }
    return {};
}

KanataRuntime& KanataRuntime::shared() {
    // Never deleted, so its destructor does not run among other static objects at exit.
    static KanataRuntime* runtime = new KanataRuntime();
    return *runtime;
}

KanataRuntime::KanataRuntime(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {}

KanataRuntime::~KanataRuntime() {
    // An apply still on its worker holds its own reference to this flag and skips the reload once
    // it reads false.
    m_enabledFlag->store(false);
    if (m_layerListener) m_layerListener->stop();
    if (m_connectionWatcher) m_connectionWatcher->stop();
}

// Runs `work` on a pool thread and `then` on this object's thread. The watcher is a child of the
// runtime, so when the runtime goes first `then` is dropped, though `work` still runs to its end.
template <class T> void KanataRuntime::offMain(std::function<T()> work, std::function<void(T)> then) {
    auto* watcher = new QFutureWatcher<T>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, then = std::move(then)] {
        T value = watcher->result();
        watcher->deleteLater();
        if (then) then(std::move(value));
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}
// The template's body is visible only here, while the restart code uses it with `Outcome`; without
// this line that use would not link.
template void KanataRuntime::offMain<KanataRuntime::Outcome>(std::function<Outcome()>, std::function<void(Outcome)>);

QString KanataRuntime::home() const {
    return m_environment.home.isEmpty() ? QDir::homePath() : m_environment.home;
}

std::optional<KanataService::Definition> KanataRuntime::installedDefinition() const {
    return KanataService::installedDefinition(m_environment.probe.service);
}

// Read from the installed service at each call, so the layer listener can pick up a changed port
// by asking again.
quint16 KanataRuntime::controlPort() const {
    const auto definition = installedDefinition();
    return definition ? definition->port : m_environment.defaultPort;
}

// The three parts are compared as one in `watch`: another resolved path or a changed include list
// makes a new target even when the file name is the same.
KanataRuntime::WatchTarget KanataRuntime::targetFor(const QString& file) {
    return {file, keyboardResolvedPath(file), KanataConfigFile::includes(file)};
}

QStringList KanataRuntime::watchedFiles() const {
    if (!m_watched) return {};
    return QStringList{m_watched->file} + m_watched->includes;
}

void KanataRuntime::setBusyTask(const std::optional<QString>& task) {
    if (m_busyTask == task) return;
    m_busyTask = task;
    Q_EMIT busyTaskChanged();
}

void KanataRuntime::setSetupMessage(const std::optional<QString>& message) {
    if (m_setupMessage == message) return;
    m_setupMessage = message;
    Q_EMIT setupMessageChanged();
}

// MARK: switching

void KanataRuntime::setEnabled(bool enabled) {
    if (enabled == m_isEnabled) return;
    m_isEnabled = enabled;
    // `m_isEnabled` belongs to the main thread; this is the copy workers may read.
    m_enabledFlag->store(enabled);
    if (!enabled) {
        if (m_layerListener) m_layerListener->stop();
        m_layerListener.reset();
        if (m_connectionWatcher) m_connectionWatcher->stop();
        m_connectionWatcher.reset();
        m_pendingConnectionRestart.reset();
        const bool hadLayer = m_layer.has_value();
        m_layer.reset();
        if (hadLayer) Q_EMIT layerChanged();
        // Has to come after the layer is cleared, so that Pro mode turns off with it.
        updateProMode();
        m_layerNames.clear();
        m_watcher.reset();
        // Both this and the applied files must be forgotten, or switching on again would take the
        // same target and unchanged files as already handled and never reach kanata. An apply
        // still running clears its own mark in `finishApply`.
        m_watched.reset();
        m_appliedFiles.reset();
        m_applyAgain = false;
        return;
    }

    if (m_environment.listenForLayers) {
        m_layerListener = std::make_unique<KanataLayerListener>(
            [this](const std::optional<QString>& layer) {
                // The listener is stopped before the runtime goes; posted calls to a deleted object are dropped.
                QMetaObject::invokeMethod(this, [this, layer] {
                    // The call was queued and may arrive after switching off, when it would bring
                    // back a layer just cleared.
                    if (!m_isEnabled) return;
                    if (m_layer != layer) {
                        m_layer = layer;
                        Q_EMIT layerChanged();
                    }
                    updateProMode();
                }, Qt::QueuedConnection);
            },
            [this] { return controlPort(); });
        m_layerListener->start();
    }

    auto onConnect = [this] { keyboardConnected(); };
    m_connectionWatcher = m_environment.makeConnectionWatcher ? m_environment.makeConnectionWatcher(onConnect)
                                                              : std::make_unique<KeyboardConnectionWatcher>(onConnect);
    // Failure costs only the automatic restart for new keyboards; layers and config changes are
    // still followed.
    if (!m_connectionWatcher->start()) qCCritical(lcKanata) << "Could not watch for newly connected keyboards";

    const QString home = this->home();
    const KanataService::Locations locations = m_environment.probe.service;
    // Finding the file may read the disk, so it happens off the main thread. The `watch` that
    // follows also brings about the first apply.
    offMain<WatchTarget>([home, locations] {
        return targetFor(KanataStatus::configFileFor(KanataService::installedDefinition(locations), home));
    }, [this](WatchTarget target) { watch(target); });
}

// MARK: watching and applying

QString KanataRuntime::configFile() const {
    // The watched file wins, then the one from the last status; a file that has since been deleted
    // is passed over, and detection is the last resort.
    if (m_watched && QFileInfo::exists(m_watched->file)) return m_watched->file;
    if (m_status && QFileInfo::exists(m_status->configFile)) return m_status->configFile;
    return KeyboardConfigLocations::detect(home()).kanataFile;
}

void KanataRuntime::watch(const WatchTarget& target) {
    if (!m_isEnabled) return;
    // This ends the circle of `watch`, `apply` and `finishApply`: a target that stayed the same
    // starts nothing.
    if (m_watched == target) return;
    m_watched = target;
    qCInfo(lcKanata, "Watching %s → %s and %lld includes", qUtf8Printable(target.file),
           qUtf8Printable(target.destination), qlonglong(target.includes.size()));
    m_watcher = std::make_unique<ConfigFileWatcher>(QStringList{target.file} + target.includes, QStringList{}, false,
                                                    QSet<QString>{}, m_environment.watchDebounceSeconds,
                                                    [this] { configDidChange(); }, m_environment.fileEvents);
    // A new target is treated as a change on disk, since its content has not been applied yet.
    configDidChange();
}

void KanataRuntime::configDidChange() {
    qCInfo(lcKanata) << "Config changed on disk";
    ++m_configRevision;
    Q_EMIT configRevisionChanged();
    apply();
    const QString file = configFile();
    // A plain text search in the main file, includes left out; a file that cannot be read counts
    // as having no fallback layer.
    offMain<bool>([file] {
        const auto text = KanataConfigFile::read(file);
        return text && QString::fromUtf8(*text).contains(QStringLiteral("(deflayer typing-mode"));
    }, [this](bool hasFallback) {
        m_hasFallbackLayer = hasFallback;
        updateProMode();
    });
}

void KanataRuntime::apply() {
    if (!m_isEnabled) return;
    // However many changes arrive during an apply, they lead to one further run, which reads the
    // files as they are then.
    if (m_isApplying) {
        m_applyAgain = true;
        return;
    }
    m_isApplying = true;
    ++m_appliesStarted;
    // Becomes the date of `lastApply`, by which a Pro trial tells an apply of its own write from
    // an earlier one.
    const QDateTime started = QDateTime::currentDateTime();
    const QString file = configFile();
    const auto previous = m_appliedFiles;
    const QString home = this->home();
    const KanataProbeEnvironment probe = m_environment.probe;
    const quint16 defaultPort = m_environment.defaultPort;
    const auto checkTimeout = m_environment.checkTimeout;
    const auto enabled = m_enabledFlag;

    offMain<ApplyOutcome>([=] {
        ApplyOutcome outcome;
        outcome.target = targetFor(file);
        // Identities are taken before the check, so an edit made while it runs differs from what
        // is remembered and is picked up next time.
        QList<KeyboardFileIdentity> identities{KeyboardFileIdentity(file)};
        for (const QString& include : outcome.target.includes) identities.append(KeyboardFileIdentity(include));
        // Returned without identities or result, which `finishApply` reads as skipped; the target
        // is set all the same.
        if (previous && *previous == identities) return outcome;
        outcome.identities = identities;

        const auto definition = KanataService::installedDefinition(probe.service);
        const auto binary = KanataStatus::resolveBinary(definition, home, probe);
        if (!binary) {
            outcome.result = KanataApply::Result::of(KanataApply::Result::Kind::notRunning);
            return outcome;
        }
        // A check that fails, runs out of time or cannot run keeps the layout from kanata.
        if (const auto summary = KanataConfigFile::check(file, *binary, checkTimeout)) {
            outcome.result = KanataApply::Result::invalid(*summary);
            return outcome;
        }
        // The check can take a while; if the runtime was switched off meanwhile, kanata is left
        // alone.
        if (!enabled->load()) return outcome;
        const QStringList names = layerNames(file, outcome.target.includes);
        const auto reloaded = KanataControlClient::reload(definition ? definition->port : defaultPort);
        if (reloaded) {
            outcome.result = KanataApply::Result::of(KanataApply::Result::Kind::applied);
            outcome.names = names;
        } else if (reloaded.error().kind == KanataReloadError::Kind::unavailable) {
            outcome.result = KanataApply::Result::of(KanataApply::Result::Kind::notRunning);
            // The layout passed its check, so its layer names are worth showing though kanata is
            // not there to load it. After a refused reload the old names stay.
            outcome.names = names;
        } else {
            outcome.result = KanataApply::Result::reloadFailed(reloaded.error().description());
        }
        return outcome;
    }, [this, started](ApplyOutcome outcome) { finishApply(started, outcome); });
}

void KanataRuntime::finishApply(const QDateTime& started, const ApplyOutcome& outcome) {
    m_isApplying = false;
    if (!m_isEnabled) {
        m_applyAgain = false;
        return;
    }
    if (!outcome.identities) qCDebug(lcKanata) << "Config unchanged since the last reload; skipped";
    if (outcome.names) m_layerNames = *outcome.names;
    if (outcome.result) {
        m_lastApply = KanataApply{started, *outcome.result};
        // Only a successful apply is remembered. After any other result the next call tries again
        // even with unchanged files, for example once kanata is running.
        m_appliedFiles = outcome.result->kind == KanataApply::Result::Kind::applied ? outcome.identities : std::nullopt;
        qCInfo(lcKanata, "Apply finished: %s", qUtf8Printable(outcome.result->text()));
        Q_EMIT lastApplyChanged();
    }
    // A waiting change goes first and its own end brings the refresh; a skipped apply needs none.
    if (std::exchange(m_applyAgain, false)) apply();
    else if (outcome.identities) refresh();
    // The edit may have added an include. Then the target differs and a second apply follows,
    // finds the identities it has just applied, skips, and comes back here with an equal target,
    // which ends it.
    watch(outcome.target);
}

// Joins the files into one text, so layers defined in includes are listed too. Unreadable files
// are left out, and text that does not parse gives an empty list.
QStringList KanataRuntime::layerNames(const QString& file, const QStringList& includes) {
    QStringList texts;
    for (const QString& path : QStringList{file} + includes)
        if (const auto text = KanataConfigFile::read(path)) texts.append(QString::fromUtf8(*text));
    const auto layout = KanataLayout::parse(texts.join(QLatin1Char('\n')));
    return layout ? layout->layerNames() : QStringList{};
}

// MARK: status, layers and Pro mode

void KanataRuntime::refresh() {
    // A call during a running probe is dropped, not queued.
    if (m_isRefreshing) return;
    m_isRefreshing = true;
    ++m_refreshesStarted;
    const QString home = this->home();
    const KanataProbeEnvironment probe = m_environment.probe;
    using Probed = std::pair<KanataStatus, WatchTarget>;
    offMain<Probed>([home, probe] {
        KanataStatus status = KanataStatus::probe(home, probe);
        WatchTarget target = targetFor(status.configFile);
        return Probed{std::move(status), std::move(target)};
    }, [this](Probed probed) {
        if (m_status != probed.first) {
            m_status = probed.first;
            Q_EMIT statusChanged();
        }
        m_isRefreshing = false;
        // The status may name another config file, for instance after the service was installed;
        // watching moves over to it.
        watch(probed.second);
    });
}

void KanataRuntime::updateProMode() {
    // Needs a fallback layer in the config, a known current layer, and that layer to be a
    // different one. An unknown layer therefore counts as not active.
    const bool active = m_hasFallbackLayer && m_layer && *m_layer != QLatin1String(fallbackLayer);
    if (active == m_isProModeActive) return;
    m_isProModeActive = active;
    Q_EMIT isProModeActiveChanged();
}

// Returns at once and reports failure only in the log. `m_layer` is not touched here: the change
// shows when the layer listener reports it.
void KanataRuntime::changeLayer(const QString& name) {
    const quint16 port = controlPort();
    (void)QtConcurrent::run([name, port] {
        const auto changed = KanataControlClient::changeLayer(name, port);
        if (!changed)
            qCWarning(lcKanata, "Couldn't switch Kanata to layer %s: %s", qUtf8Printable(name),
                      qUtf8Printable(changed.error().description()));
    });
}

void KanataRuntime::saveConfig(const QString& text, const QString& replacing, bool backup,
                               std::function<void(const std::optional<KanataConfigError>&)> done) {
    // The path is fixed at the call, so a target that changes before the worker runs does not
    // redirect the write.
    const QString file = configFile();
    const QString home = this->home();
    const KanataProbeEnvironment probe = m_environment.probe;
    using Saved = std::optional<KanataConfigError>;
    offMain<Saved>([=]() -> Saved {
        const auto binary = KanataStatus::resolveBinary(KanataService::installedDefinition(probe.service), home, probe);
        const auto saved = KanataConfigFile::save(text, file, replacing, binary, backup);
        // No value means success here, the reverse of the result from `save`. Nothing is applied
        // from this method; that follows when the file watcher sees the write.
        if (saved) return std::nullopt;
        return saved.error();
    }, [done = std::move(done)](Saved error) {
        if (done) done(error);
    });
}

KanataProTrial* KanataRuntime::startProTrial(const QString& replacing) {
    auto* trial = new KanataProTrial(*this, m_environment.proTrial, this);
    // With no Pro layout `start` fails before this returns, so the caller should read `phase` as
    // well as connect to its signal. The runtime is the parent and deletes the trial unless
    // `release` does so earlier.
    trial->start(replacing);
    return trial;
}
