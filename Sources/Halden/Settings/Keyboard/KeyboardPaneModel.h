#pragma once

#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/Keyboard/KeyboardDraft.h"
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

// What the pane reads of the kanata runtime and how it writes; tests give their own.
struct KeyboardPaneEnvironment {
    std::function<QString()> configFile;
    std::function<bool()> isEnabled;
    std::function<std::optional<KanataApply>()> lastApply;
    std::function<std::optional<KanataStatus>()> status;
    std::function<void()> refresh;
    // The validated save (kanata's check, the conflict test, the backup); blocking, run off the main thread.
    std::function<Result<void, KanataConfigError>(const QString& text, const QString& path, const QString& replacing,
                                                   bool backup)> save;
    std::function<std::optional<QString>()> beginner; // empty: the built-in Beginner layout
    std::function<QDateTime()> now;                   // empty: the current time
    // Runs `fire` on the main thread `ms` later; empty: a timer.
    std::function<void(int ms, std::function<void()> fire)> schedule;
    int autosaveMs = 700;
    int refreshMs = 3000;

    static KeyboardPaneEnvironment forRuntime(KanataRuntime& runtime);
};

// The Keyboard section's state: the loaded layout, the selected layer and key, the key's draft, the automatic
// save 0.7 s after the last draft change, one write at a time through the validated save, undo of whole saves,
// the save status and the reconciliation with edits made elsewhere. Main thread.
class KeyboardPaneModel : public QObject {
    Q_OBJECT
public:
    enum class Tab { setup, mapping, replacements };
    static QString tabTitle(Tab tab); // "Setup", "Key Mapping", "Text Replacements"

    struct SaveState {
        enum class Kind { idle, saving, saved, failed };
        Kind kind = Kind::idle;
        QDateTime date;  // saved
        QString reason;  // failed
        bool operator==(const SaveState&) const = default;
    };
    struct Notice {
        QString title;
        QString message;
        bool operator==(const Notice&) const = default;
    };

    explicit KeyboardPaneModel(KeyboardPaneEnvironment environment, QObject* parent = nullptr);
    ~KeyboardPaneModel() override;

    // State.
    Tab tab() const { return m_tab; }
    const std::optional<KanataLayout>& layout() const { return m_layout; }
    bool isPreview() const { return m_isPreview; }
    const QString& selectedLayer() const { return m_selectedLayer; }
    std::optional<qint64> selectedKey() const { return m_selectedKey; }
    const KeyboardDraft& draft() const { return m_draft; }
    const std::optional<QString>& message() const { return m_message; }
    const SaveState& saveState() const { return m_saveState; }
    const QStringList& undoStack() const { return m_undoStack; }
    const KanataAutosave& autosave() const { return m_autosave; }
    bool hasPendingSave() const { return m_pendingSave != 0; }
    bool didBackUp() const { return m_didBackUp; }

    // Derived.
    std::optional<KanataLayout::Key> currentKey() const;
    std::optional<QString> saveStatusText() const;
    std::optional<Notice> applyNotice() const;
    // The layout text on disk the Setup tab judges; none in preview.
    std::optional<QString> configText() const;
    // A key edit is still on its way to the file.
    bool isSavingEdit() const;
    // kanata's active layer when "View Active" applies.
    std::optional<QString> viewActiveLayer() const;
    bool canUndo() const;

    // What the pane does.
    void appear();
    void disappear();
    void setTab(Tab tab);
    void setSelectedLayer(const QString& layer);
    void selectKey(const KanataLayout::Key& key);
    // Changes draft fields; a changed draft schedules the automatic save.
    void editDraft(const std::function<void(KeyboardDraft&)>& edit);
    void switchBehavior(KeyBehaviorMode mode);
    void performKeyAction(KeyAction action);
    void undoLastSave();
    void saveLatest(const std::optional<QString>& layer = std::nullopt);
    // Reactions to the runtime.
    void configDidChangeOnDisk();
    void statusDelivered();
    void loadConfig();
    // Something the derived values read changed (kanata's last apply, the runtime's flag).
    void runtimeChanged() { Q_EMIT changed(); }

    static constexpr auto previewText = "Preview of the Beginner layout. Choose Set Up Keyboard in Setup to edit it.";
    static constexpr auto droppedText = "The config changed outside Quorlin. That version is shown; your unsaved change was dropped.";
    static constexpr auto conflictText = "The config changed outside Quorlin. That version is shown; your change wasn't saved.";

Q_SIGNALS:
    void changed();
    void writeFinished();

private:
    // The key at `index` in `layer` of the loaded layout.
    std::optional<KanataLayout::Key> keyIn(const QString& layer, std::optional<qint64> index) const;
    void draftDidChange();
    void loadDraft(const QString& action, const QString& source);
    void cancelPendingSave();
    Result<void, KanataLayoutError> stage(const QString& text);
    void write(const QString& text, bool isUndo);
    void finishWrite(const QString& text, bool isUndo, const QString& previous, bool backup,
                     const Result<void, KanataConfigError>& outcome);
    QDateTime now() const;
    std::optional<QString> readConfig() const;
    // Runs an edit and reacts to a changed draft signature.
    void withDraft(const std::function<void()>& edit);

    KeyboardPaneEnvironment m_environment;
    KanataAutosave m_autosave;
    bool m_isPreview = false;
    Tab m_tab = Tab::setup;
    std::optional<KanataLayout> m_layout;
    QString m_selectedLayer = QStringLiteral("qwerty");
    std::optional<qint64> m_selectedKey;
    KeyboardDraft m_draft;
    std::optional<QString> m_message;
    SaveState m_saveState;
    int m_pendingSave = 0; // the scheduled save's number; 0: none
    int m_lastPending = 0;
    bool m_recheckAfterWrite = false;
    QStringList m_undoStack;
    bool m_didBackUp = false;
    bool m_selectActiveLayer = true;
    QTimer m_refreshTimer;
};
