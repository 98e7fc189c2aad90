/*
 * Holds the loaded layout, the selected key and its draft, and carries edits to the config file. A
 * changed draft starts a delay; saveLatest() then stages the new text in `m_layout` and
 * `m_autosave`, write() saves it on a worker, and finishWrite() records the result back on the
 * model's thread. Leaving a key, layer, tab or the pane calls saveLatest() at once instead of
 * waiting. Changes to the file from elsewhere go through configDidChangeOnDisk(), which reloads
 * and drops unsaved work. appear() must run before editing, since it does the first load.
 */
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"

#include "HaldenCore/Core/WorkerTask.h"

#include <QDir>
#include <QFileInfo>

// The callbacks hold a reference to `runtime`, which must outlive them. `beginner`, `now` and
// `schedule` stay empty, so the model falls back to its own defaults.
KeyboardPaneEnvironment KeyboardPaneEnvironment::forRuntime(KanataRuntime& runtime) {
    KeyboardPaneEnvironment e;
    e.configFile = [&runtime] { return runtime.configFile(); };
    e.isEnabled = [&runtime] { return runtime.isEnabled(); };
    e.lastApply = [&runtime] { return runtime.lastApply(); };
    e.status = [&runtime] { return runtime.status(); };
    e.refresh = [&runtime] { runtime.refresh(); };
    // The binary is looked up for every write (the service may have been installed meanwhile); the lookup only
    // reads files and the runtime's fixed environment, so it may run off the main thread.
    e.save = [&runtime](const QString& text, const QString& path, const QString& replacing, bool backup) {
        return KanataConfigFile::save(text, path, replacing, runtime.kanataBinary(), backup);
    };
    return e;
}

QString KeyboardPaneModel::tabTitle(Tab tab) {
    switch (tab) {
    case Tab::setup: return QStringLiteral("Setup");
    case Tab::mapping: return QStringLiteral("Key Mapping");
    case Tab::replacements: return QStringLiteral("Text Replacements");
    }
    return {};
}

KeyboardPaneModel::KeyboardPaneModel(KeyboardPaneEnvironment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
    m_refreshTimer.setInterval(m_environment.refreshMs);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_environment.refresh) m_environment.refresh();
    });
}

KeyboardPaneModel::~KeyboardPaneModel() = default;

QDateTime KeyboardPaneModel::now() const {
    return m_environment.now ? m_environment.now() : QDateTime::currentDateTime();
}

std::optional<QString> KeyboardPaneModel::readConfig() const {
    const auto text = KanataConfigFile::read(m_environment.configFile());
    if (!text) return std::nullopt;
    return QString::fromUtf8(*text);
}

// MARK: derived values

std::optional<KanataLayout::Key> KeyboardPaneModel::keyIn(const QString& layer, std::optional<qint64> index) const {
    // Keys are looked up by index on every call because stage(), loadConfig() and finishWrite()
    // replace the whole layout.
    if (!index || !m_layout) return std::nullopt;
    for (const auto& row : m_layout->rows(layer))
        for (const auto& key : row.keys)
            if (key.index == *index) return key;
    return std::nullopt;
}

std::optional<KanataLayout::Key> KeyboardPaneModel::currentKey() const { return keyIn(m_selectedLayer, m_selectedKey); }

// The order of the tests is the priority: work under way hides an incomplete draft, which hides
// the result of the last write. After a successful write the text depends on whether Kanata has
// taken the file up yet.
std::optional<QString> KeyboardPaneModel::saveStatusText() const {
    if (m_isPreview) return std::nullopt;
    if (isSavingEdit()) return QStringLiteral("Saving…");
    const auto key = currentKey();
    if (key && m_layout && !m_draft.canSave() && m_draft.hasUnsavedChanges(*key, *m_layout)) return QStringLiteral("Incomplete");
    switch (m_saveState.kind) {
    case SaveState::Kind::idle:
    case SaveState::Kind::saving:
        return m_undoStack.isEmpty() ? std::nullopt : std::optional(QStringLiteral("Saved"));
    case SaveState::Kind::failed: return QStringLiteral("Not saved: ") + m_saveState.reason;
    case SaveState::Kind::saved: break;
    }
    if (!m_environment.isEnabled()) return QStringLiteral("Saved");
    const auto apply = m_environment.lastApply();
    // An apply older than the save belongs to an earlier text. With a save at 12:00:05 and an
    // apply at 12:00:03 the status stays "Saving…"; an apply at 12:00:06 is reported below.
    if (!apply || apply->date < m_saveState.date) return QStringLiteral("Saving…");
    using K = KanataApply::Result::Kind;
    switch (apply->result.kind) {
    case K::invalid: return QStringLiteral("Saved, but Kanata rejected it: ") + apply->result.message;
    case K::reloadFailed: return QStringLiteral("Saved \u00B7 ") + apply->result.message;
    case K::applied: return QStringLiteral("Saved \u00B7 applied to Kanata");
    case K::notRunning: return QStringLiteral("Saved \u00B7 Kanata isn't running");
    }
    return std::nullopt;
}

std::optional<KeyboardPaneModel::Notice> KeyboardPaneModel::applyNotice() const {
    const auto apply = m_environment.lastApply();
    if (!apply) return std::nullopt;
    if (apply->result.kind == KanataApply::Result::Kind::invalid)
        return Notice{QStringLiteral("Kanata Didn't Apply the Last Change"), apply->result.message};
    if (apply->result.kind == KanataApply::Result::Kind::reloadFailed)
        return Notice{QStringLiteral("Kanata Couldn't Reload"), apply->result.message};
    return std::nullopt;
}

std::optional<QString> KeyboardPaneModel::configText() const {
    // In preview `savedText` holds the Beginner layout, which is not on disk.
    if (m_isPreview) return std::nullopt;
    return m_autosave.savedText;
}

bool KeyboardPaneModel::isSavingEdit() const {
    // Covers the three stages of an edit: a write running, the delay before a save, and text
    // staged but not yet written.
    return m_autosave.isWriting || m_pendingSave || m_autosave.unsavedText.has_value();
}

std::optional<QString> KeyboardPaneModel::viewActiveLayer() const {
    const auto status = m_environment.status();
    if (!status || !status->layer || !m_layout) return std::nullopt;
    if (*status->layer == m_selectedLayer || !m_layout->layerNames().contains(*status->layer)) return std::nullopt;
    return status->layer;
}

bool KeyboardPaneModel::canUndo() const { return !m_undoStack.isEmpty() && !isSavingEdit(); }

// MARK: reactions

void KeyboardPaneModel::appear() {
    // Undo history and backup last for one visit: the first successful write after each appear()
    // is the one that makes a backup.
    m_didBackUp = false;
    m_undoStack.clear();
    m_selectActiveLayer = true;
    // Loads before asking for a status, because statusDelivered() picks the active layer only when
    // a layout is there.
    loadConfig();
    if (m_environment.refresh) m_environment.refresh();
    m_refreshTimer.start();
    Q_EMIT changed();
}

void KeyboardPaneModel::disappear() {
    m_refreshTimer.stop();
    saveLatest();
}

void KeyboardPaneModel::setTab(Tab tab) {
    if (tab == m_tab) return;
    m_tab = tab;
    saveLatest();
    Q_EMIT changed();
}

void KeyboardPaneModel::setSelectedLayer(const QString& layer) {
    if (layer == m_selectedLayer) return;
    const QString old = std::exchange(m_selectedLayer, layer);
    // The draft and `m_selectedKey` still belong to the old layer, so its name is passed on;
    // otherwise the key would be searched for in the new layer. The selection is cleared only
    // afterwards because the save needs it.
    saveLatest(old);
    m_selectedKey.reset();
    Q_EMIT changed();
}

void KeyboardPaneModel::selectKey(const KanataLayout::Key& key) {
    // Must come first: loading the new key overwrites the draft of the previous one.
    saveLatest();
    m_selectedKey = key.index;
    withDraft([&] { loadDraft(key.action, key.source); });
    Q_EMIT changed();
}

void KeyboardPaneModel::statusDelivered() {
    const auto status = m_environment.status();
    if (status && m_selectActiveLayer && m_layout) {
        // Works once per visit, even if the reported layer is unknown, so that later statuses
        // don't pull the user away from a layer they chose.
        m_selectActiveLayer = false;
        if (status->layer && m_layout->layerNames().contains(*status->layer) && *status->layer != m_selectedLayer)
            setSelectedLayer(*status->layer);
    }
    Q_EMIT changed();
}

// MARK: the draft

void KeyboardPaneModel::withDraft(const std::function<void()>& edit) {
    // Edits that leave the signature as it was don't restart the save delay.
    const QStringList before = m_draft.signature();
    edit();
    if (m_draft.signature() != before) draftDidChange();
}

void KeyboardPaneModel::loadDraft(const QString& action, const QString& source) {
    m_draft.load(action, source, m_layout ? &*m_layout : nullptr);
}

void KeyboardPaneModel::editDraft(const std::function<void(KeyboardDraft&)>& edit) {
    withDraft([&] { edit(m_draft); });
    Q_EMIT changed();
}

void KeyboardPaneModel::switchBehavior(KeyBehaviorMode mode) {
    const auto key = currentKey();
    if (!key) return;
    withDraft([&] { m_draft.switchBehavior(mode, *key, m_layout ? &*m_layout : nullptr); });
    Q_EMIT changed();
}

void KeyboardPaneModel::cancelPendingSave() { m_pendingSave = 0; }

void KeyboardPaneModel::draftDidChange() {
    // Cancelling before the checks means that a draft changed back to the saved action, or made
    // incomplete, leaves no save waiting.
    cancelPendingSave();
    const auto key = currentKey();
    if (m_isPreview || !key || !m_layout) return;
    if (!m_draft.canSave() || !m_draft.hasUnsavedChanges(*key, *m_layout)) return;
    // Each scheduled save gets a new number, and a timer whose number is out of date does nothing.
    // With a 700 ms delay, edits at 0 and 300 ms get numbers 1 and 2: the first timer finds 2 at
    // 700 ms and returns, the second saves at 1000 ms. Zero means none, so cancelled saves match
    // no timer.
    const int id = m_pendingSave = ++m_lastPending;
    auto fire = [self = QPointer(this), id] {
        if (!self || self->m_pendingSave != id) return;
        self->saveLatest();
        Q_EMIT self->changed();
    };
    if (m_environment.schedule) m_environment.schedule(m_environment.autosaveMs, fire);
    else QTimer::singleShot(m_environment.autosaveMs, Qt::PreciseTimer, this, fire);
}

void KeyboardPaneModel::performKeyAction(KeyAction action) {
    const auto key = currentKey();
    if (!key) return;
    const KanataLayout* layout = m_layout ? &*m_layout : nullptr;
    auto discard = [&] {
        cancelPendingSave();
        m_selectedKey = key->index;
        withDraft([&] { loadDraft(key->action, key->source); });
    };
    switch (action) {
    case KeyAction::discard: discard(); break;
    case KeyAction::removeDoublePress:
        // If the layout's action is a tap dance, its single press becomes the whole action and is
        // saved at once. Otherwise the layout has no double press to remove, and reloading the
        // key's draft is enough.
        if (const auto dance = layout ? layout->tapDance(key->action) : std::nullopt) {
            withDraft([&] { loadDraft(dance->singleAction, key->source); });
            saveLatest();
        } else {
            discard();
        }
        break;
    case KeyAction::removeHold:
        if (const auto hold = layout ? layout->tapHold(key->action) : std::nullopt) {
            withDraft([&] { loadDraft(hold->tapAction, key->source); });
            saveLatest();
        } else {
            discard();
        }
        break;
    case KeyAction::restore:
        // The key's own source serves as its action, so the key does what it did before it was
        // mapped.
        withDraft([&] { loadDraft(key->source, key->source); });
        saveLatest();
        break;
    }
    Q_EMIT changed();
}

// MARK: loading

void KeyboardPaneModel::loadConfig() {
    const QString file = m_environment.configFile();
    const auto bytes = KanataConfigFile::read(file);
    QString failure;
    bool loaded = false;
    if (bytes) {
        const QString text = QString::fromUtf8(*bytes);
        // Set before parsing, so a file that can't be parsed still becomes the text that later
        // changes on disk are compared with.
        m_autosave = KanataAutosave(text);
        m_isPreview = false;
        auto parsed = KanataLayout::parse(text);
        if (parsed) {
            m_layout = std::move(*parsed);
            m_message.reset();
            loaded = true;
        } else {
            failure = parsed.error().description();
        }
    } else {
        failure = bytes.error().description();
    }
    if (!loaded) {
        const std::optional<QString> beginner =
            m_environment.beginner ? m_environment.beginner() : KanataLayout::bundledBeginner();
        // The preview stands in only for a file that doesn't exist. One that exists but can't be
        // read or parsed shows its error instead, and `m_layout` is emptied so that saveLatest()
        // can't write over it.
        if (!QFileInfo::exists(file) && beginner) {
            m_autosave = KanataAutosave(*beginner);
            m_isPreview = true;
            auto parsed = KanataLayout::parse(*beginner);
            m_layout = parsed ? std::optional(std::move(*parsed)) : std::nullopt;
            m_message = QString::fromLatin1(previewText);
        } else {
            m_layout.reset();
            m_message = QStringLiteral("Could not load the keyboard layout: ") + failure;
        }
    }
    // Falls back to the first layer, or to an empty name if there are no layers.
    if (m_layout && !m_layout->layerNames().contains(m_selectedLayer))
        m_selectedLayer = m_layout->layerNames().value(0);
    m_selectedKey.reset();
    Q_EMIT changed();
}

// MARK: saving

void KeyboardPaneModel::saveLatest(const std::optional<QString>& layer) {
    cancelPendingSave();
    if (m_isPreview || !m_layout) return;
    const QString name = layer.value_or(m_selectedLayer);
    // An incomplete draft is skipped, but text staged earlier can still go out below.
    const auto key = m_draft.canSave() ? keyIn(name, m_selectedKey) : std::nullopt;
    if (key && m_draft.hasUnsavedChanges(*key, *m_layout)) {
        const auto replaced = m_layout->replacingAction(name, key->index, m_draft.action(*key, &*m_layout));
        const auto staged = replaced ? stage(*replaced) : Result<void, KanataLayoutError>(failure(replaced.error()));
        if (!staged) {
            m_saveState = {SaveState::Kind::failed, {}, staged.error().description()};
            Q_EMIT changed();
            return;
        }
    }
    // An edit staged while another write runs is not lost: finishWrite() calls saveLatest() again
    // after a success.
    if (const auto text = m_autosave.startWrite()) write(*text, false);
}

Result<void, KanataLayoutError> KeyboardPaneModel::stage(const QString& text) {
    // Parses before adopting anything, so a rejected text leaves both the layout and the autosave
    // as they were. An accepted one shows in the layout before it is on disk; finishWrite() takes
    // it back if the write fails.
    auto parsed = KanataLayout::parse(text);
    if (!parsed) return failure(parsed.error());
    m_layout = std::move(*parsed);
    m_autosave.update(text);
    return {};
}

void KeyboardPaneModel::write(const QString& text, bool isUndo) {
    const QString file = m_environment.configFile();
    // This text is both what the save expects to replace and, after a normal save, the entry to
    // undo to.
    const QString previous = m_autosave.savedText;
    const bool backup = !m_didBackUp;
    m_saveState = {SaveState::Kind::saving, {}, {}};
    m_message.reset();
    Q_EMIT changed();
    using Outcome = Result<void, KanataConfigError>;
    // Copied so that the worker doesn't reach into the model, which belongs to the main thread.
    auto save = m_environment.save;
    runOnWorker<Outcome>(
        this,
        [=]() -> Outcome {
            if (!save) return failure(KanataConfigError::of(KanataConfigError::Kind::noBinary));
            return save(text, file, previous, backup);
        },
        [=, this](const Outcome& outcome) { finishWrite(text, isUndo, previous, backup, outcome); });
}

void KeyboardPaneModel::finishWrite(const QString& text, bool isUndo, const QString& previous, bool backup,
                                    const Result<void, KanataConfigError>& outcome) {
    // Must come before the calls below: configDidChangeOnDisk() puts itself off while a write is
    // marked as running.
    m_autosave.finishWrite(text, outcome.has_value());
    if (outcome) {
        // Set only on success, so a failed first write asks for the backup again next time.
        if (backup) m_didBackUp = true;
        if (!isUndo) m_undoStack.append(previous);
        m_saveState = {SaveState::Kind::saved, now(), {}};
        // The change noticed during the write may be the write itself; the recheck then finds the
        // file equal to `savedText` and returns.
        if (std::exchange(m_recheckAfterWrite, false)) configDidChangeOnDisk();
        if (!m_pendingSave) saveLatest();
    } else if (outcome.error().kind == KanataConfigError::Kind::conflict) {
        m_saveState = {};
        if (isUndo) m_undoStack.append(text);
        m_recheckAfterWrite = false;
        configDidChangeOnDisk();
        // Set after the reload, which writes its own message.
        m_message = QString::fromLatin1(conflictText);
    } else {
        if (isUndo) m_undoStack.append(text);
        // Goes back to the layout last saved. After a normal save the draft is left alone, so the
        // user's edit is still there to try again; after an undo it is reloaded to match the
        // restored layout.
        auto parsed = KanataLayout::parse(m_autosave.savedText);
        m_layout = parsed ? std::optional(std::move(*parsed)) : std::nullopt;
        if (isUndo)
            if (const auto key = currentKey()) withDraft([&] { loadDraft(key->action, key->source); });
        m_saveState = {SaveState::Kind::failed, {}, outcome.error().description()};
    }
    Q_EMIT changed();
    Q_EMIT writeFinished();
}

void KeyboardPaneModel::undoLastSave() {
    if (m_autosave.isWriting || m_pendingSave || m_undoStack.isEmpty()) return;
    // The entry leaves the stack now and finishWrite() puts it back if the write fails. After
    // saves from A to B to C the stack is A, B; undo takes B and writes it, leaving A.
    const QString entry = m_undoStack.takeLast();
    if (const auto staged = stage(entry); !staged) {
        m_saveState = {SaveState::Kind::failed, {}, staged.error().description()};
        Q_EMIT changed();
        return;
    }
    // Without this the draft would still hold the undone edit, and the next saveLatest() would
    // write it again.
    if (const auto key = currentKey()) withDraft([&] { loadDraft(key->action, key->source); });
    if (const auto text = m_autosave.startWrite()) write(*text, true);
    Q_EMIT changed();
}

void KeyboardPaneModel::configDidChangeOnDisk() {
    if (m_autosave.isWriting) {
        m_recheckAfterWrite = true;
        return;
    }
    const std::optional<QString> text = readConfig();
    // A preview is reloaded even when the texts match: a new file holding exactly the Beginner
    // layout equals `savedText`, yet must end the preview.
    if (text && *text == m_autosave.savedText && !m_isPreview) return;
    // Read before the two lines below clear both values.
    const bool dropped = m_pendingSave || m_autosave.unsavedText;
    cancelPendingSave();
    m_autosave = KanataAutosave(m_autosave.savedText);
    // The entries are whole texts of the earlier file, and undoing to one would wipe out the
    // outside change.
    m_undoStack.clear();
    m_saveState = {};
    // loadConfig() clears the selection and may change the layer, so both are kept and restored if
    // the key still exists there.
    const QString layer = m_selectedLayer;
    const auto selected = m_selectedKey;
    loadConfig();
    if (const auto key = keyIn(layer, selected)) {
        m_selectedLayer = layer;
        m_selectedKey = key->index;
        withDraft([&] { loadDraft(key->action, key->source); });
    }
    if (dropped) m_message = QString::fromLatin1(droppedText);
    Q_EMIT changed();
}
