#pragma once

#include "VoiceTranscription/CaptureWatch.h"
#include "VoiceTranscription/RecordingContextSnapshot.h"
#include "VoiceTranscription/RecordingController.h"
#include "VoiceTranscription/TranscriptPostProcessor.h"

#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Sections/TranscriptionConfig.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class OndelCommandQueue;
class RecorderHUDPanel;
class RecordingShortcutModeHandler;

// Dictation: one recording session at a time for the user's dictation profiles, each behind its own shortcut in
// toggle, push-to-talk or hybrid mode. A session starts the supervised engine's dictation through a serial command
// queue, captures the screen context once recording runs, and on its stop fetches the transcript, runs the AI pass
// (holding the engine's pill meanwhile), offers the text to the task list and pastes it or leaves it on the
// clipboard. Escape cancels at any point while a session exists; late results of an abandoned session fall away by
// the generation counter. Failures show in the recorder HUD. Main thread.
class VoiceTranscriptionModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("voiceTranscription");
    static inline const QString cancelShortcutId = QStringLiteral("voiceTranscription.cancel");
    static inline const QString pasteLastShortcutId = QStringLiteral("voiceTranscription.pasteLast");
    static inline const QString meetingShortcutId = QStringLiteral("voiceTranscription.meeting");
    static inline const QString annotateShortcutId = QStringLiteral("voiceTranscription.annotate");
    static constexpr quint16 escapeKeyCode = 53;

    struct Extra {
        QString id;
        QString name;
        QString icon; // palette symbol
    };
    // Paste Last Dictation, Record/Stop Meeting, Start/Stop Annotate Capture; none has a default key.
    static const QList<Extra>& extraShortcuts();
    static QString shortcutName(const DictationProfile& profile);
    // The run-time Escape binding that cancels a session.
    static ShortcutBinding cancelBinding();

    enum class Phase { idle, starting, recording, finishing };

    // What the module does to the world; tests replace parts of it.
    struct Services {
        // The AI provider of an entry, on the entry's default model; null when the entry makes none.
        std::function<std::shared_ptr<AIProvider>(const AIProviderEntry&)> makeProvider;
        // Captures the screen context a recording asks for.
        std::function<void(const TranscriptionContextOptions&, std::function<void(RecordingContextSnapshot)>)> captureContext;
        // Pastes the text or leaves it on the clipboard.
        std::function<void(const QString&, TranscriptionDeliveryMode, bool keepInClipboard)> deliver;
        // Makes the recorder HUD's panel at activation; null leaves the module without one.
        std::function<std::unique_ptr<RecorderHUDPanel>(RecordingController&)> makeHUDPanel;
        // Seconds of the clock key events are timed with.
        std::function<double()> uptime;
        // Changes the transcription section of the stored configuration (copy, change, assign back).
        std::function<void(const std::function<void(TranscriptionConfig&)>&)> updateStoredSection;
        // Made once for the application: the registry's backends, the context capture and screen text services,
        // the clipboard history's paste and the recorder pill.
        static Services standard();
    };

    explicit VoiceTranscriptionModule(OndelEngine& engine, Services services = Services::standard(), QObject* parent = nullptr);
    ~VoiceTranscriptionModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Voice Transcription"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;
    void handleShortcutKeyUp(const QString& id);

    // Takes the transcription section; keeps one press-mode handler per profile.
    void apply(const TranscriptionConfig& config);
    // Registers the Escape binding again after the coordinator removed all of the module's bindings.
    void restoreCancelBinding();

    bool isRecording() const { return m_phase == Phase::recording; }
    // Stops a recording; nothing in any other phase.
    void stopRecording();
    // Abandons the session in any phase; the engine is told when the queue reaches it.
    void cancelSession();

    // Installed by the coordinator and the application; each may be missing.
    std::function<std::optional<AIProviderEntry>()> aiProviderEntryResolver;
    // Answers true when the task list took the text.
    std::function<void(const QString& text, std::function<void(bool consumed)>)> taskIntentHandler;
    std::function<void(bool recording)> onRecordingStateChanged;
    std::function<void(const ShortcutBinding&, std::function<void()> handler)> registerDynamicBinding;
    std::function<void(const QString& id)> unregisterDynamicBinding;

    const TranscriptionConfig& config() const { return m_config; }
    Phase phase() const { return m_phase; }
    qint64 generation() const { return m_generation; }
    RecordingController& hud() { return m_hud; }
    const CaptureWatch& captureWatch() const { return m_captureWatch; }
    RecorderHUDPanel* hudPanel() const { return m_hudPanel.get(); }
    OndelEngine& engine() const { return m_engine; }
    RecordingShortcutModeHandler* handler(const QUuid& profileId) const { return m_handlers.value(profileId); }
    bool isEscapeBindingRegistered() const { return m_escapeRegistered; }
    bool isSettingUpEngine() const { return m_setupRun != nullptr; }
    // The pause between status reads while a model import finishes.
    int setupPollIntervalMs = 2000;
    // Set-up runs in which a pending model import may fail before it is dropped.
    static constexpr int modelImportAttempts = 3;

    // The pill's holds while the AI pass runs: 75 s before the stop, then 45 s every 20 s.
    static constexpr double initialHoldSeconds = 75;
    static constexpr double renewalHoldSeconds = 45;
    int holdRenewalPeriodMs = 20000;

Q_SIGNALS:
    void phaseChanged(VoiceTranscriptionModule::Phase phase);
    // A session's final text went to delivery (after the task list declined it).
    void delivered(const QString& text);

private:
    using Done = std::function<void()>;
    // The context capture of one recording: its snapshot once captured, handed to whoever waits for it. A cancelled
    // one answers its waiter with nothing at once.
    struct ContextTask {
        std::optional<RecordingContextSnapshot> snapshot;
        bool finished = false;
        bool cancelled = false;
        std::function<void(std::optional<RecordingContextSnapshot>)> waiter;
        void complete(const RecordingContextSnapshot& value);
        void await(std::function<void(std::optional<RecordingContextSnapshot>)> then);
        void cancel();
    };
    struct Session {
        DictationProfile profile;
        std::shared_ptr<ContextTask> contextTask;
    };

    // Shell.
    RecordingShortcutModeHandler* makeHandler(const QUuid& profileId);
    const DictationProfile* profile(const QUuid& id) const;
    const DictationProfile* profileForShortcut(const QString& shortcutId) const;
    void engineStateChanged(const OndelEngine::State& state);
    void runEngineSetup();
    void setUpEngine(QObject* run, Done done);
    void finishPendingModel(QObject* run, Done done);
    void setupFailed(const OndelClientError& error, Done done);
    void clearPendingModel();
    void modelImportFailed(const PendingModelImport& pending, const QString& reason);
    void registerEscapeBinding();
    void removeEscapeBinding();

    // Session.
    void setPhase(Phase phase);
    void toggle(const QUuid& profileId, Done done);
    void start(qint64 generation, qint64 pressedAtMs, Done done);
    void startFailed(qint64 generation, const QString& description, Done done);
    // The engine quit while a dictation started or recorded: the recording went with it.
    void engineLost(const OndelEngine::State& state);
    // Start/Stop Annotate Capture, then what the engine's status says of the capture.
    void toggleCapture();
    void finish(qint64 generation, Done done);
    std::optional<QString> requireRunningEngine() const;
    void report(const QString& description);

    // Delivery pipeline.
    void deliverTranscript(const Session& session, qint64 generation, Done done);
    void transcriptArrived(const Session& session, const std::optional<AIProviderEntry>& entry, qint64 generation,
                           const QString& transcript, Done done);
    void stopFailed(const Session& session, const std::optional<AIProviderEntry>& entry, qint64 generation,
                    const OndelClientError& error, Done done);
    void offerAndDeliver(const DictationProfile& profile, qint64 generation, const QString& text, Done done);
    std::optional<AIProviderEntry> aiProvider(const DictationProfile& profile) const;
    void polish(const QString& text, const DictationProfile& profile, const AIProviderEntry& entry,
                const std::shared_ptr<ContextTask>& contextTask, std::function<void(PostProcessOutcome)> done);
    void startHoldRenewal(qint64 generation);
    void stopHoldRenewal();
    std::shared_ptr<ContextTask> captureContext(const DictationProfile& profile);
    void runExtra(std::function<void(OndelClient&, OndelClient::Done<void>)> operation);
    void queueRelease(HUDOutcome outcome);

    OndelEngine& m_engine;
    Services m_services;
    RecordingController m_hud;
    std::unique_ptr<RecorderHUDPanel> m_hudPanel;
    TranscriptionConfig m_config;
    QHash<QUuid, RecordingShortcutModeHandler*> m_handlers;
    Phase m_phase = Phase::idle;
    std::optional<Session> m_session;
    qint64 m_generation = 0;
    OndelCommandQueue* m_queue;
    bool m_escapeRegistered = false;
    QMetaObject::Connection m_engineObservation;
    CaptureWatch m_captureWatch;
    QPointer<QObject> m_setupRun; // the running set-up; deleting it ends the run silently
    std::optional<PendingModelImport> m_failingModelImport; // the pending import that failed before, and how often
    int m_modelImportFailures = 0;
    QTimer m_holdRenewal;
    qint64 m_renewalGeneration = -1;
    QElapsedTimer m_clock; // the monotonic clock of press and queue instants
};
