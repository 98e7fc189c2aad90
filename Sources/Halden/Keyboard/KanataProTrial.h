#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class KanataRuntime;
struct KanataConfigError;

// What a trial reaches outside the runtime; tests shorten the times and answer the layer requests.
struct KanataProTrialEnvironment {
    std::optional<std::optional<QString>> proText; // none: the built-in Pro layout
    int pollMs = 300;
    int deadlineMs = 60'000;
    std::function<qint64()> now;                                       // monotonic ms; empty: a steady clock
    std::function<std::optional<QString>(quint16 port)> currentLayer;  // any thread; empty: kanata's control port
};

// One attempt at the Pro layout: writes it over the current layout, waits for kanata to apply it and for the
// user to reach the fallback layer, and puts the previous layout back when either does not happen within a
// minute, on cancel, or at quit unless the user kept Pro. Main thread.
class KanataProTrial : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { applying, waitingForFallback, verified, failed };
        Kind kind = Kind::applying;
        QString message; // failed only
        static Phase of(Kind kind) { return {kind, {}}; }
        static Phase failed(QString m) { return {Kind::failed, std::move(m)}; }
        bool operator==(const Phase&) const = default;
    };
    using Environment = KanataProTrialEnvironment;

    explicit KanataProTrial(KanataRuntime& runtime, Environment environment = {}, QObject* parent = nullptr);
    ~KanataProTrial() override;

    const Phase& phase() const { return m_phase; }
    bool hasRestorePoint() const { return m_restore.has_value(); }
    bool isRunning() const { return m_task != 0; }

    void start(const QString& replacing);
    void cancel();
    void keep();
    // The trial is no longer shown: cancels it and deletes it once its writes (a late Pro write, the restore
    // that follows it) have landed.
    void release();
    // Puts the previous layout back synchronously (the application is quitting); errors are logged only.
    void restoreBeforeQuit();

    // A trial that stands at `phase` without having written anything (pictures of the Try Pro page).
    static KanataProTrial* preview(KanataRuntime& runtime, const Phase& phase, QObject* parent);

    // The trial started last, while it exists.
    static KanataProTrial* active();
    // The quit step: the active trial's previous layout back, synchronously.
    static void restoreActiveBeforeQuit();

    static constexpr auto fallbackLayer = "typing-mode";
    static constexpr auto missingText = "The Pro layout is missing from Quorlin.";
    static constexpr auto notLoadedText = "Kanata didn't load Pro, so your previous layout is back.";
    static constexpr auto deadlineText = "Normal typing wasn't turned on within a minute, so your previous layout is back.";

Q_SIGNALS:
    void phaseChanged();

private:
    struct RestorePoint {
        QString previous;
        QString pro;
    };
    void setPhase(const Phase& phase);
    qint64 now() const;
    void poll(int task);
    void askLayer(int task);
    void restorePrevious(std::function<void(bool)> done = {});
    void save(const QString& text, const QString& replacing, bool backup,
              std::function<void(const std::optional<KanataConfigError>&)> done);

    KanataRuntime& m_runtime;
    Environment m_environment;
    Phase m_phase;
    std::optional<RestorePoint> m_restore;
    int m_task = 0; // the running task's number; 0: none (cancelled or ended)
    int m_lastTask = 0;
    QDateTime m_started;
    qint64 m_deadline = 0;
    quint16 m_port = 7878;
    bool m_sawOtherLayer = false;
    int m_pendingWrites = 0;
    bool m_released = false;
};
