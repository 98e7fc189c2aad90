/*
 * Holds the state behind the Text Replacements section and runs its file work. Loads, saves,
 * removals and editor switches are enqueued as jobs on m_jobs, and the paths through a job end by
 * calling its Done, without which the queue could not move on. File contents are read and written
 * by workers, while m_document, m_draft and m_status change in main-thread code and callbacks. A
 * change goes from the held document to an updated copy, then to disk, and replaces m_document
 * after the write succeeds. Listeners learn of changes through changed(), then read the getters
 * again.
 */
#include "Halden/TextExpansion/EspansoSectionModel.h"

#include "HaldenCore/Core/WorkerTask.h"

#include "Halden/Keyboard/KeyboardPaneHelpers.h"
#include "Halden/TextExpansion/EspansoRuntime.h"

#include <QPointer>
#include <QTimer>

namespace {

// For status texts: quotes inside the text are not escaped.
QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

// Both signals can mean that the file on disk is no longer what was parsed. While hidden the model
// doesn't read it, because setShown(true) loads it anyway. A setup change notifies at once as
// well, since matchesFile() depends on the setup and the load ends later.
EspansoSectionModel::EspansoSectionModel(EspansoRuntime& runtime, QObject* parent) : QObject(parent), m_runtime(runtime) {
    connect(&m_runtime, &EspansoRuntime::setupChanged, this, [this] {
        if (m_shown) loadDocument();
        notify();
    });
    connect(&m_runtime, &EspansoRuntime::lastApplyChanged, this, [this] {
        if (m_shown) loadDocument();
    });
}

// MARK: showing

void EspansoSectionModel::setShown(bool shown) {
    // Repeated calls stop here, so there is at most one status timer and one save per hide.
    if (shown == m_shown) return;
    m_shown = shown;
    if (shown) {
        // Loads with the setup known so far. If there is none yet, the job ends without reading,
        // and the setupChanged handler loads the file once a setup arrives.
        loadDocument();
        // The three refreshes are chained through their callbacks, so each starts after the one
        // before reports back. The callbacks capture the runtime instead of this, so they don't
        // touch the model.
        m_runtime.refreshSetup([runtime = &m_runtime] {
            runtime->refreshStatus([runtime] { runtime->refreshLoadedMatches(); });
        });
        m_statusTimer = new QTimer(this);
        m_statusTimer->setInterval(3000);
        connect(m_statusTimer, &QTimer::timeout, this, [this] { m_runtime.refreshStatus(); });
        m_statusTimer->start();
    } else {
        // Clears the member along with the timer, so showing the section again starts from a null
        // pointer.
        delete std::exchange(m_statusTimer, nullptr);
        // Leaving the section saves the open replacement; the editor stays open.
        enqueue([this](Done done) { saveDraft([done](bool) { done(); }); });
    }
    notify();
}

// MARK: the list

void EspansoSectionModel::setSearchText(const QString& text) {
    // A new search collapses the list again, so a long result starts with the first
    // maxVisibleItems rows.
    if (text == m_searchText) return;
    m_searchText = text;
    m_listExpanded = false;
    notify();
}

void EspansoSectionModel::toggleListExpanded() {
    m_listExpanded = !m_listExpanded;
    notify();
}

// Returns the items whose triggers or preview contain the trimmed search text, ignoring case. Both
// sides are brought to composed form first, so an "e" followed by a combining acute accent matches
// a typed "é". A query of spaces alone counts as no search. Items without an editable match are
// searched too.
QList<EspansoMatchItem> EspansoSectionModel::filteredItems() const {
    if (!m_document) return {};
    const QString query = m_searchText.trimmed().normalized(QString::NormalizationForm_C);
    if (query.isEmpty()) return m_document->items();
    auto hit = [&](const QString& text) {
        return text.normalized(QString::NormalizationForm_C).contains(query, Qt::CaseInsensitive);
    };
    QList<EspansoMatchItem> kept;
    for (const EspansoMatchItem& item : m_document->items())
        if (std::any_of(item.triggers.begin(), item.triggers.end(), hit) || hit(item.preview)) kept.append(item);
    return kept;
}

// Cuts the filtered list to maxVisibleItems unless it is expanded. With 14 hits this gives 10
// rows, countLine() says "Showing 10 of 14" and showMoreTitle() says "Show 4 more".
QList<EspansoMatchItem> EspansoSectionModel::visibleItems() const {
    const QList<EspansoMatchItem> items = filteredItems();
    return m_listExpanded ? items : items.mid(0, maxVisibleItems);
}

std::optional<QString> EspansoSectionModel::countLine() const {
    if (!m_document) return std::nullopt;
    // Trimmed as in filteredItems(), so the wording agrees with what was filtered.
    const bool searching = !m_searchText.trimmed().isEmpty();
    const qsizetype filtered = filteredItems().size();
    if (filtered == 0)
        return searching ? QStringLiteral("No replacements match your search.") : QStringLiteral("No text replacements yet.");
    return QStringLiteral("Showing %1 of %2 %3")
        .arg(visibleItems().size())
        .arg(filtered)
        .arg(searching ? QStringLiteral("matches") : QStringLiteral("replacements"));
}

std::optional<QString> EspansoSectionModel::showMoreTitle() const {
    const qsizetype filtered = filteredItems().size();
    // Decided by the filtered count, not by m_listExpanded: a search that leaves 10 or fewer hits
    // hides the button.
    if (filtered <= maxVisibleItems) return std::nullopt;
    return m_listExpanded ? QStringLiteral("Show less") : QStringLiteral("Show %1 more").arg(filtered - maxVisibleItems);
}

// Compares with savedTrigger, not the trigger being typed, so the row still finds its draft while
// the user renames it. A draft that was not saved yet has no savedTrigger and matches no row.
bool EspansoSectionModel::shownWholeWord(const EspansoMatch& match) const {
    if (m_draft && m_draft->savedTrigger == match.trigger) return m_draft->wholeWord;
    return match.wholeWord;
}

// MARK: file work

std::optional<QString> EspansoSectionModel::matchesFile() const {
    if (!m_runtime.setup()) return std::nullopt;
    return m_runtime.setup()->matchesFile();
}

void EspansoSectionModel::loadDocument() {
    // Queued, so a load can't swap the document in the middle of a save or removal.
    enqueue([this](Done done) { reloadDocument(done); });
}

// The body of a load job, also called by fail() from inside a running job. That is why it takes
// the caller's Done instead of enqueueing itself: a job waiting for another queued behind it would
// not finish.
void EspansoSectionModel::reloadDocument(Done done) {
    const std::optional<QString> path = matchesFile();
    if (!path) return done();
    runOnWorker<Result<QString, QString>>(
        this, [path = *path] { return readEspansoFile(path, QString::fromLatin1(EspansoMatchDocument::emptyText)); },
        [this, path = *path, done](Result<QString, QString> text) {
            // A failed read or parse drops the document, which makes canAdd() false and blocks
            // saves. The draft is kept, so an unsaved edit is still there when a later load
            // succeeds.
            auto failed = [&](const QString& description) {
                m_document.reset();
                m_loadError = QStringLiteral("Couldn't read %1: %2 Edit it in the file.").arg(keyboardDisplayPath(path), description);
            };
            if (!text) {
                failed(text.error());
            } else if (!(m_document && m_document->source() == *text)) {
                // Reached when there is no document or its source differs from the text just read.
                // Equal text skips parsing and apply(), so a reload after the model's own save
                // leaves the draft alone.
                const auto parsed = EspansoMatchDocument::parse(*text);
                if (!parsed) {
                    failed(parsed.error().description());
                } else {
                    apply(*parsed);
                    m_loadError.reset();
                }
            }
            notify();
            done();
        });
}

// Takes over a newly parsed document and reconciles the open draft with it. The draft is found by
// savedTrigger, its identity in the file. A draft that was not saved yet has nothing to compare
// with and stays as it is.
void EspansoSectionModel::apply(const EspansoMatchDocument& document) {
    m_document = document;
    if (!m_draft || !m_draft->savedTrigger) return;
    const QString saved = *m_draft->savedTrigger;
    const QList<EspansoMatch> matches = document.matches();
    const auto found = std::find_if(matches.begin(), matches.end(), [&](const EspansoMatch& m) { return m.trigger == saved; });
    // The saved trigger is gone from the editable matches, so there is nothing left for this draft
    // to update.
    if (found == matches.end()) {
        m_draft.reset();
        report(quoted(saved) + QStringLiteral(" was removed or changed outside Quorlin, so its editor was closed."), true);
        return;
    }
    // The replacement being edited is the same in the file; the change was elsewhere, and unsaved
    // edits survive.
    if (m_draft->baseline == *found) return;
    // Has to be worked out before the lines below overwrite the draft and its baseline. If the
    // baseline was "a" and the draft still says "a", a file that now says "b" is taken over
    // silently. If the draft says "c", the user is told that the file's "b" replaced it.
    const bool hadUnsavedChanges = !m_draft->baseline ||
                                   !(m_draft->trigger == m_draft->baseline->trigger &&
                                     m_draft->replacement == m_draft->baseline->replacement &&
                                     m_draft->wholeWord == m_draft->baseline->wholeWord);
    m_draft->replacement = found->replacement;
    m_draft->wholeWord = found->wholeWord;
    m_draft->baseline = *found;
    if (hadUnsavedChanges)
        report(quoted(saved) + QStringLiteral(" changed outside Quorlin. The editor now shows the file's version."), true);
}

// Backs up the file if needed, then writes updated in a worker and hands the result to then.
// Without a matches file it calls skipped instead, so a caller must end its job in both callbacks.
void EspansoSectionModel::write(const EspansoMatchDocument& updated, const EspansoMatchDocument& old,
                                std::function<void(std::optional<EspansoMatchError>)> then, Done skipped) {
    const std::optional<QString> path = matchesFile();
    if (!path) return skipped();
    // Captures both documents by value, because the write runs after this function has returned
    // and m_document may be assigned meanwhile.
    auto writeFile = [this, path = *path, updated, old, then] {
        runOnWorker<std::optional<EspansoMatchError>>(
            this,
            [path, updated, old]() -> std::optional<EspansoMatchError> {
                // Passes the source the change was based on, so that a file altered since then can
                // be reported as changedOnDisk instead of being overwritten.
                if (const auto written = updated.write(path, old.source()); !written) return written.error();
                return std::nullopt;
            },
            [this, updated, then](std::optional<EspansoMatchError> error) {
                // The held document moves on after a successful write, so after an error it still
                // describes the last known file.
                if (!error) m_document = updated;
                then(error);
            });
    };
    // A failed backup is handed on as an io error, so callers have one error path and the file is
    // not written.
    m_backup.thenWrite(*path, writeFile, [then](const QString& failure) {
        then(EspansoMatchError{EspansoMatchError::Kind::io, failure});
    });
}

// Reports the error and ends the job. After changedOnDisk it first reloads, so the next attempt
// starts from the file's current text. The reload then calls done, which keeps the job open until
// the new document is in place.
void EspansoSectionModel::fail(const EspansoMatchError& error, Done done) {
    report(error.description(), true);
    if (error.kind == EspansoMatchError::Kind::changedOnDisk) return reloadDocument(done);
    notify();
    done();
}

void EspansoSectionModel::remove(const EspansoMatch& match) {
    enqueue([this, match](Done done) {
        if (!m_document) return done();
        // The write assigns m_document directly and doesn't go through apply(), so a draft for the
        // removed trigger has to be closed here.
        if (m_draft && m_draft->savedTrigger == match.trigger) m_draft.reset();
        const auto updated = m_document->removing(match.trigger);
        if (!updated) return fail(updated.error(), done);
        write(*updated, *m_document, [this, done](std::optional<EspansoMatchError> error) {
            if (error) return fail(*error, done);
            // An empty trigger tells confirm() that this was a removal.
            confirm(std::nullopt);
            done();
        }, done);
    });
}

void EspansoSectionModel::setWholeWord(bool on, const EspansoMatch& match) {
    // With the editor open on this replacement, the row's control changes the draft and the value
    // is saved together with the other edits. Writing it at once would put the file and the
    // draft's baseline out of step.
    if (m_draft && m_draft->savedTrigger == match.trigger) {
        m_draft->wholeWord = on;
        notify();
        return;
    }
    enqueue([this, on, match](Done done) {
        if (!m_document) return done();
        const QList<EspansoMatch> matches = m_document->matches();
        // Looks the match up again, because match is a copy from when the row was drawn and jobs
        // queued earlier may have changed it. If the row was drawn with "a" and a save has since
        // stored "b", "b" is written back with the new flag.
        const auto current = std::find_if(matches.begin(), matches.end(), [&](const EspansoMatch& m) { return m.trigger == match.trigger; });
        // A replacement that has gone or already has this value needs no write.
        if (current == matches.end() || current->wholeWord == on) return done();
        const auto updated = m_document->upserting({current->trigger, current->replacement, on}, match.trigger);
        if (!updated) return fail(updated.error(), done);
        write(*updated, *m_document, [this, done, trigger = match.trigger](std::optional<EspansoMatchError> error) {
            if (error) return fail(*error, done);
            confirm(trigger);
            done();
        }, done);
    });
}

// MARK: the editor

std::optional<QString> EspansoSectionModel::draftError() const {
    // An empty trigger gives no error, so a newly opened editor doesn't start with a warning.
    // saveDraft() checks for empty fields itself.
    if (!m_draft || !m_document || m_draft->trigger.isEmpty()) return std::nullopt;
    const auto valid = m_document->validate({m_draft->trigger, m_draft->replacement, m_draft->wholeWord}, m_draft->savedTrigger);
    if (!valid) return valid.error().description();
    return std::nullopt;
}

void EspansoSectionModel::setDraftTrigger(const QString& text) {
    if (!m_draft) return;
    m_draft->trigger = text;
    notify();
}

void EspansoSectionModel::setDraftReplacement(const QString& text) {
    if (!m_draft) return;
    m_draft->replacement = text;
    notify();
}

void EspansoSectionModel::setDraftWholeWord(bool on) {
    if (!m_draft) return;
    m_draft->wholeWord = on;
    notify();
}

// Saves the open draft and tells then whether the editor may be left. No draft, or one without
// changes, counts as saved. It must run inside a job, because it writes through m_document.
void EspansoSectionModel::saveDraft(std::function<void(bool)> then) {
    if (!m_draft) return then(true);
    // A copy, since the user can go on typing while the write runs.
    const Draft draft = *m_draft;
    // A draft without a baseline is new and counts as unchanged while both texts are empty,
    // whatever its word setting.
    const bool unchanged = draft.baseline ? (draft.trigger == draft.baseline->trigger &&
                                             draft.replacement == draft.baseline->replacement &&
                                             draft.wholeWord == draft.baseline->wholeWord)
                                          : (draft.trigger.isEmpty() && draft.replacement.isEmpty());
    if (unchanged) return then(true);
    if (!m_document || draftError()) return then(false);
    // Needed after draftError(), which lets an empty trigger pass.
    if (draft.trigger.isEmpty() || draft.replacement.isEmpty()) {
        report(QStringLiteral("Enter both a trigger and a replacement."), true);
        return then(false);
    }
    const EspansoMatch match{draft.trigger, draft.replacement, draft.wholeWord};
    const auto updated = m_document->upserting(match, draft.savedTrigger);
    if (!updated) return fail(updated.error(), [then] { then(false); });
    write(*updated, *m_document, [this, then, draft, match](std::optional<EspansoMatchError> error) {
        if (error) return fail(*error, [then] { then(false); });
        // The baseline becomes what was written, not what the editor holds now, so text typed
        // during the write still counts as unsaved. If "abc" was written and the field now says
        // "abcd", the next save sees a difference. id and isNew stay, which lets the view keep its
        // editor.
        if (m_draft && m_draft->id == draft.id) {
            m_draft->savedTrigger = match.trigger;
            m_draft->baseline = match;
        }
        confirm(match.trigger);
        then(true);
    }, [then] { then(false); });
}

void EspansoSectionModel::beginAdding() {
    enqueue([this](Done done) {
        // The open draft is saved first. If that fails it stays open with its error, and no new
        // one replaces it.
        saveDraft([this, done](bool saved) {
            if (saved) {
                m_draft = Draft{QUuid::createUuid(), true, {}, {}, false, std::nullopt, std::nullopt};
                // Clears the visible line without raising the generation. When saveDraft() has
                // just started a confirmation, "Saving…" disappears here but its outcome can still
                // appear later.
                m_status.status.reset();
                notify();
            }
            done();
        });
    });
}

void EspansoSectionModel::beginEditing(const EspansoMatch& match) {
    enqueue([this, match](Done done) {
        saveDraft([this, done, match](bool saved) {
            if (saved) {
                // Draft, savedTrigger and baseline start from the same match, so closing the
                // editor without a change writes nothing.
                m_draft = Draft{QUuid::createUuid(), false, match.trigger, match.replacement, match.wholeWord, match.trigger, match};
                m_status.status.reset();
                notify();
            }
            done();
        });
    });
}

void EspansoSectionModel::finishEditing() {
    enqueue([this](Done done) {
        // On failure the draft stays, so Done doesn't throw away text that could not be saved.
        saveDraft([this, done](bool saved) {
            if (saved) {
                m_draft.reset();
                notify();
            }
            done();
        });
    });
}

// MARK: status

void EspansoSectionModel::report(const QString& text, bool isError) {
    // Raises the generation, so the outcome of a confirmation begun earlier no longer replaces
    // this text.
    m_status.report(text, isError);
    notify();
}

// Shows "Saving…" and replaces it once Espanso's next apply is known. The job doesn't wait for
// this: callers run done right after, and further edits can proceed. With two quick saves, the
// first might hold generation 4 and the second 5; the first outcome then finds 5 and is dropped.
void EspansoSectionModel::confirm(const std::optional<QString>& savedTrigger) {
    const int generation = m_status.beginConfirmation();
    notify();
    const QString prefix = savedTrigger ? QStringLiteral("Saved") : QStringLiteral("Removed");
    // The callbacks may arrive after the model is gone, so they check this pointer before touching
    // it.
    QPointer<EspansoSectionModel> self(this);
    auto show = [self, generation](const EspansoStatus& outcome) {
        if (self && self->m_status.finishConfirmation(generation, outcome)) self->notify();
    };
    m_runtime.nextApply([this, self, show, prefix, savedTrigger](const EspansoRuntime::ApplyResult& result) {
        if (!self) return;
        using Kind = EspansoRuntime::ApplyResult::Kind;
        // Not an error: the file is saved, and only the reload did not take place.
        if (result.kind == Kind::notRunning) return show({prefix + QStringLiteral(" \u00B7 Espanso isn't running"), false});
        if (result.kind == Kind::failed)
            return show({prefix + QStringLiteral(", but Espanso didn't reload: ") + result.message, true});
        if (!savedTrigger) return show({QStringLiteral("Removed \u00B7 Espanso reloaded"), false});
        // A reload that succeeded doesn't show that this trigger was taken up, so the loaded
        // matches are fetched and searched for it. A removal has no trigger to look for and ended
        // above.
        m_runtime.refreshLoadedMatches([show, trigger = *savedTrigger](const std::optional<QSet<QString>>& loaded) {
            if (loaded && loaded->contains(trigger)) return show({QStringLiteral("Saved \u00B7 Espanso reloaded"), false});
            show({QStringLiteral("Saved, but Espanso didn't load ") + quoted(trigger) + QStringLiteral(". Check the log."), true});
        });
    });
}
