/*
 * Mirrors the engine's settings, models, vocabulary, status and model choices for the settings
 * pages. Requests are wrapped as steps that runSteps() sends one after another, each waiting for
 * the reply before it. A change sends its request and then reads everything again, so the values
 * shown come from the engine and not from what was asked for. While a model is being prepared, a
 * timer polls for progress. Replies hold a QPointer to the store and are dropped once it is gone.
 */
#include "Halden/Settings/Voice/OndelEngineStore.h"

#include "Halden/Settings/Voice/OndelSettingFormat.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include <QLocale>
#include <QPointer>

// The running test holds the engine by QPointer, so it answers false after the engine is
// destroyed.
OndelEngineStore::OndelEngineStore(OndelEngine& engine, QObject* parent)
    : OndelEngineStore(Source{&engine.client(), [engine = QPointer<OndelEngine>(&engine)] { return engine && engine->state().isRunning(); }},
                       parent) {}

OndelEngineStore::OndelEngineStore(Source source, QObject* parent) : QObject(parent), m_source(std::move(source)) {
    // Single shot, because the next tick is started only after the replies to the last one are in;
    // slow answers cannot pile up requests.
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        // Remembers which watch this tick belongs to. If the watch is cancelled while replies are
        // under way, the counter moves on, say from 5 to 6, and the late reply finds 5 and does
        // not restart the timer.
        const quint64 generation = m_watchGeneration;
        QPointer<OndelEngineStore> self(this);
        refreshProgress([self, generation] {
            if (!self || generation != self->m_watchGeneration || !self->m_watching) return;
            if (!self->isPreparingModel()) {
                // Cleared so that watchProgress() can start a new watch later.
                self->m_watching = false;
                return;
            }
            self->m_progressTimer.start(self->progressIntervalMs);
        });
    });
}

OndelEngineStore::~OndelEngineStore() = default;

QList<OndelModel> OndelEngineStore::installedModels() const {
    QList<OndelModel> installed;
    for (const OndelModel& m : m_models)
        if (m.installed) installed.append(m);
    return installed;
}

bool OndelEngineStore::isPreparingModel() const {
    // True from the moment an install is asked for here, and also when the engine reports a model
    // in preparation that this store did not request.
    return m_installingModelId.has_value() || (m_status && m_status->model && m_status->model->preparing.has_value());
}

std::optional<OndelSetting> OndelEngineStore::setting(const QString& key) const {
    for (const OndelSetting& s : m_settings)
        if (s.key == key) return s;
    return std::nullopt;
}

std::optional<QString> OndelEngineStore::modelProgress(const QString& id) const {
    // The engine's report comes before the local install mark, so "Starting download" gives way as
    // soon as the status names the model. Zero bytes read "Preparing"; 2,500,000 read "Downloading
    // 2.5 MB" in an English locale.
    if (m_status && m_status->model && m_status->model->id == id && m_status->model->preparing) {
        if (m_status->model->downloadedBytes < 1) return QStringLiteral("Preparing");
        return QStringLiteral("Downloading ") + byteCount(m_status->model->downloadedBytes);
    }
    if (m_installingModelId == id) return QStringLiteral("Starting download");
    return std::nullopt;
}

QString OndelEngineStore::byteCount(qint64 bytes) {
    const QLocale locale;
    QString text = locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    // "2.0 MB" reads "2 MB", as file sizes are written.
    const QString zero = locale.decimalPoint() + locale.zeroDigit() + QLatin1Char(' ');
    // Takes out the decimal point and the zero but leaves the space, hence size() - 1. In "2.0 MB"
    // the match ".0 " starts at 1 and two characters go, giving "2 MB"; "2.5 MB" has no match.
    // Point and digit come from the locale, so other notations work too.
    if (const qsizetype at = text.indexOf(zero); at > 0) text.remove(at, zero.size() - 1);
    return text;
}

// --- reading ---------------------------------------------------------------------------------------------------

OndelEngineStore::Step OndelEngineStore::settingsRead() {
    // Only builds the step; nothing is sent until runSteps() calls it. The other reads below
    // follow the same pattern.
    QPointer<OndelEngineStore> self(this);
    return [self](std::function<void(Failure)> next) {
        self->client().settings([self, next](OndelResult<QList<OndelSetting>> r) {
            // Neither stores nor calls `next`, so the whole chain ends quietly with the store and
            // its final callback does not run.
            if (!self) return;
            // A failed read leaves the earlier values in place.
            if (!r) return next(r.error());
            self->setSettings(*r);
            next(std::nullopt);
        });
    };
}

OndelEngineStore::Step OndelEngineStore::modelsRead() {
    QPointer<OndelEngineStore> self(this);
    return [self](std::function<void(Failure)> next) {
        self->client().models([self, next](OndelResult<QList<OndelModel>> r) {
            if (!self) return;
            if (!r) return next(r.error());
            self->setModels(*r);
            next(std::nullopt);
        });
    };
}

OndelEngineStore::Step OndelEngineStore::vocabularyRead() {
    QPointer<OndelEngineStore> self(this);
    return [self](std::function<void(Failure)> next) {
        self->client().vocabulary([self, next](OndelResult<QList<OndelVocabularyTerm>> r) {
            if (!self) return;
            if (!r) return next(r.error());
            self->setVocabulary(*r);
            next(std::nullopt);
        });
    };
}

// This read feeds isPreparingModel(), and so decides whether the progress watch goes on.
OndelEngineStore::Step OndelEngineStore::statusRead() {
    QPointer<OndelEngineStore> self(this);
    return [self](std::function<void(Failure)> next) {
        self->client().status([self, next](OndelResult<OndelStatus> r) {
            if (!self) return;
            if (!r) return next(r.error());
            self->setStatus(*r);
            next(std::nullopt);
        });
    };
}

// refresh() runs this apart from the other reads, so its failure empties the choices without
// putting up an error.
OndelEngineStore::Step OndelEngineStore::choicesRead() {
    QPointer<OndelEngineStore> self(this);
    return [self](std::function<void(Failure)> next) {
        self->client().modelChoices(std::nullopt, [self, next](OndelResult<OndelModelChoices> r) {
            if (!self) return;
            if (!r) return next(r.error());
            self->setModelChoices(*r);
            next(std::nullopt);
        });
    };
}

// Adapts a request that returns no value to the step form; an empty Failure means success.
OndelEngineStore::Step OndelEngineStore::command(std::function<void(OndelClient::Done<void>)> send) {
    QPointer<OndelEngineStore> self(this);
    return [self, send = std::move(send)](std::function<void(Failure)> next) {
        send([self, next](OndelResult<void> r) {
            if (!self) return;
            next(r ? Failure() : Failure(r.error()));
        });
    };
}

void OndelEngineStore::runSteps(QList<Step> steps, bool keepGoing, std::function<void(Failure)> done) {
    // The end of the recursion. With keepGoing, earlier failures have been dropped by now, so
    // `done` hears of success regardless.
    if (steps.isEmpty()) return done(std::nullopt);
    const Step first = steps.takeFirst();
    QPointer<OndelEngineStore> self(this);
    first([self, steps, keepGoing, done](Failure failure) {
        if (!self) return;
        // Of three steps with the second failing, keepGoing false reports that failure and never
        // sends the third; true sends the third as well.
        if (failure && !keepGoing) return done(failure);
        self->runSteps(steps, keepGoing, done);
    });
}

void OndelEngineStore::refresh(Done done) {
    // A stopped engine has nothing to read, so the old values are emptied rather than left on
    // show. `done` then runs before refresh() returns, unlike the path below.
    if (!engineRunning()) {
        setSettings({});
        setModels({});
        setVocabulary({});
        setModelChoices(std::nullopt);
        setStatus(std::nullopt);
        if (done) done();
        return;
    }
    setLoading(true);
    QPointer<OndelEngineStore> self(this);
    // Stops at the first failure: values read before it are new, those after it stay as they were.
    runSteps({settingsRead(), modelsRead(), vocabularyRead(), statusRead()}, false, [self, done](Failure failure) {
        if (failure) {
            self->setError(failure->description());
        } else {
            // Counts complete reads, even when no value changed, so a listener can tell that fresh
            // data came in.
            ++self->m_revision;
            Q_EMIT self->revisionChanged();
            self->setError(std::nullopt);
        }
        // Asked for whether or not the reads above succeeded.
        self->choicesRead()([self, done](Failure choicesFailure) {
            if (!self) return;
            if (choicesFailure) self->setModelChoices(std::nullopt);
            // Comes after the status has been read, since the watch starts only when a model is in
            // preparation.
            self->watchProgress();
            self->setLoading(false);
            if (done) done();
        });
    });
}

void OndelEngineStore::refreshProgress(Done done) {
    // `done` is called without a test here, so unlike in refresh() it must not be empty.
    if (!engineRunning()) return done();
    // Each reply is written only when its request succeeded.
    runSteps({statusRead(), modelsRead(), choicesRead()}, true, [done](Failure) { done(); });
}

// --- changes ---------------------------------------------------------------------------------------------------

void OndelEngineStore::change(const QString& label, QList<Step> requests, Done done, Done last) {
    QPointer<OndelEngineStore> self(this);
    runSteps(std::move(requests), false, [self, label, done, last](Failure failure) {
        const std::optional<QString> message =
            failure ? std::optional<QString>(label + QStringLiteral(": ") + failure->description()) : std::nullopt;
        // Reads again after a failure too, because the engine may have changed part of the way.
        self->refresh([self, message, done, last] {
            if (!self) return;
            // Set after the refresh, since a successful one clears the error and would wipe the
            // message.
            if (message) self->setError(message);
            // Runs before `done`, so the caller sees the store with its own tidying finished.
            if (last) last();
            if (done) done();
        });
    });
}

void OndelEngineStore::set(const QString& key, const OndelSettingValue& value, Done done) {
    QPointer<OndelEngineStore> self(this);
    change(QStringLiteral("Couldn't change ") + OndelSettingFormat::title(key),
           {command([self, key, value](OndelClient::Done<void> answer) { self->client().setSetting(key, value, answer); })},
           std::move(done));
}

void OndelEngineStore::useModel(const QString& id, const std::optional<QString>& language, Done done) {
    QPointer<OndelEngineStore> self(this);
    change(QStringLiteral("Couldn't switch the model"), {command([self, id, language](OndelClient::Done<void> answer) {
               // The timeout and poll interval are read when the request is sent, so a change to
               // them applies from the next switch.
               self->client().useModel(id, language, self->useModelTimeoutSeconds, self->useModelPollSeconds, answer, self);
           })},
           std::move(done));
}

void OndelEngineStore::installModel(const QString& id, const std::optional<QString>& language, Done done) {
    // Must precede watchProgress(), which does nothing unless a model counts as being prepared;
    // the engine's status does not name this one yet.
    setInstallingModelId(id);
    watchProgress();
    QPointer<OndelEngineStore> self(this);
    // The install mark is cleared only after the closing refresh, on success or failure. Clearing
    // it earlier could end the watch before the status has taken over.
    change(QStringLiteral("Couldn't install the model"),
           {command([self, id, language](OndelClient::Done<void> answer) { self->client().installModel(id, language, answer); })},
           std::move(done), [self] { self->setInstallingModelId(std::nullopt); });
}

void OndelEngineStore::addVocabulary(const QString& term, const QStringList& soundsLike, Done done) {
    QPointer<OndelEngineStore> self(this);
    change(QStringLiteral("Couldn't add ") + term, {command([self, term, soundsLike](OndelClient::Done<void> answer) {
               self->client().addVocabulary(term, soundsLike, answer);
           })},
           std::move(done));
}

void OndelEngineStore::replaceVocabulary(const QString& term, const QStringList& soundsLike, Done done) {
    // The old spellings are taken from the last read, to be restored if the replacement fails. A
    // term not in that list leaves them empty.
    QStringList previous;
    for (const OndelVocabularyTerm& t : m_vocabulary)
        if (t.term == term) {
            previous = t.soundsLike;
            break;
        }
    QPointer<OndelEngineStore> self(this);
    // One step made of up to three requests, so that the refresh in change() waits until the term
    // is either replaced or put back.
    const Step replace = [self, term, soundsLike, previous](std::function<void(Failure)> next) {
        self->client().removeVocabulary(term, [self, term, soundsLike, previous, next](OndelResult<void> removed) {
            if (!self) return;
            // Nothing has been altered at this point, so there is nothing to restore.
            if (!removed) return next(removed.error());
            self->client().addVocabulary(term, soundsLike, [self, term, previous, next](OndelResult<void> added) {
                if (!self) return;
                if (added) return next(std::nullopt);
                // The term is off the engine now: put it back as it was, and report the addition's failure.
                const OndelClientError failure = added.error();
                // The outcome of putting the term back is not looked at; the refresh that follows
                // shows what the engine holds.
                self->client().addVocabulary(term, previous, [self, next, failure](OndelResult<void>) {
                    if (self) next(failure);
                });
            });
        });
    };
    change(QStringLiteral("Couldn't update ") + term, {replace}, std::move(done));
}

void OndelEngineStore::removeVocabulary(const QString& term, Done done) {
    QPointer<OndelEngineStore> self(this);
    change(QStringLiteral("Couldn't remove ") + term,
           {command([self, term](OndelClient::Done<void> answer) { self->client().removeVocabulary(term, answer); })},
           std::move(done));
}

// --- progress watch --------------------------------------------------------------------------------------------

void OndelEngineStore::watchProgress() {
    // A running watch is left alone, so installs and refreshes may both call this without starting
    // a second one.
    if (m_watching || !isPreparingModel()) return;
    m_watching = true;
    ++m_watchGeneration;
    m_progressTimer.start(progressIntervalMs);
}

void OndelEngineStore::cancelProgressWatch() {
    m_watching = false;
    // Stopping the timer does not recall requests already sent; the new number makes their replies
    // miss the check in the timer handler.
    ++m_watchGeneration;
    m_progressTimer.stop();
}

// --- published values ------------------------------------------------------------------------------------------

void OndelEngineStore::setSettings(const QList<OndelSetting>& v) {
    // Equal values are dropped, so repeated reads do not make the pages rebuild. The member is
    // assigned before the signal, so listeners that read it back get the new value. The setters
    // below work alike.
    if (v == m_settings) return;
    m_settings = v;
    Q_EMIT settingsChanged();
}

void OndelEngineStore::setModels(const QList<OndelModel>& v) {
    if (v == m_models) return;
    m_models = v;
    Q_EMIT modelsChanged();
}

void OndelEngineStore::setModelChoices(const std::optional<OndelModelChoices>& v) {
    // Two empty optionals compare equal, so refreshing again with the engine stopped sends no
    // signal.
    if (v == m_modelChoices) return;
    m_modelChoices = v;
    Q_EMIT modelChoicesChanged();
}

void OndelEngineStore::setVocabulary(const QList<OndelVocabularyTerm>& v) {
    if (v == m_vocabulary) return;
    m_vocabulary = v;
    Q_EMIT vocabularyChanged();
}

void OndelEngineStore::setStatus(const std::optional<OndelStatus>& v) {
    if (v == m_status) return;
    m_status = v;
    Q_EMIT statusChanged();
}

void OndelEngineStore::setLoading(bool v) {
    if (v == m_isLoading) return;
    m_isLoading = v;
    Q_EMIT isLoadingChanged();
}

void OndelEngineStore::setInstallingModelId(const std::optional<QString>& v) {
    if (v == m_installingModelId) return;
    m_installingModelId = v;
    Q_EMIT installingModelIdChanged();
}

void OndelEngineStore::setError(const std::optional<QString>& v) {
    // The same message twice in a row gives one signal; a successful refresh in between clears it
    // and lets it show again.
    if (v == m_error) return;
    m_error = v;
    Q_EMIT errorChanged();
}
