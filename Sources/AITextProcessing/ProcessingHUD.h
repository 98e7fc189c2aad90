#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// What the progress display draws.
class ProcessingHUDState : public QObject {
    Q_OBJECT
public:
    enum class Phase { working, done, failed };

    QString title() const { return m_title; }
    Phase phase() const { return m_phase; }
    double progress() const { return m_progress; }
    bool isPresented() const { return m_isPresented; }

    void setTitle(const QString& title);
    void setPhase(Phase phase);
    void setProgress(double progress);
    void setPresented(bool presented);

Q_SIGNALS:
    void changed(); // any field; an equal value notifies nothing

private:
    QString m_title;
    Phase m_phase = Phase::working;
    double m_progress = 0;
    bool m_isPresented = false;
};

// The window side of the display (the pill); tests record calls.
class ProcessingHUDPresenter {
public:
    virtual ~ProcessingHUDPresenter() = default;
    // Placed on the screen under the pointer, in front, without focus and letting clicks through.
    virtual void present(const ProcessingHUDState& state) = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
};

// The progress pill of a running AI action: a creeping fill while waiting, then the streamed characters against
// the expected length, then success or failure and a fade. Main thread.
class ProcessingHUD : public QObject {
    Q_OBJECT
public:
    static ProcessingHUD& shared();
    ProcessingHUD();

    static constexpr double waitingCreepTarget = 0.18;
    static constexpr double outputFloor = 0.2;

    void show(const QString& title);
    // Sets the expected answer length (at least 1) and returns the presentation the reports must name.
    int expect(qint64 characters);
    void received(qint64 characters, int run);
    void complete();
    void showSuccess(const QString& message);
    void showError(const QString& message);
    void hide() { hideAfter(0); }
    void hideAfter(int delayMs);

    const ProcessingHUDState& state() const { return m_state; }
    int presentationID() const { return m_presentationID; }
    std::optional<double> expectedCharacters() const { return m_expected; }
    double typicalWait() const { return m_typicalWait; }

    void setPresenter(ProcessingHUDPresenter* presenter) { m_presenter = presenter; }
    std::function<qint64()> nowMs; // monotonic milliseconds; tests set their own clock

private:
    bool isOnScreen() const { return m_presenter && m_presenter->isVisible(); }
    void schedule(int delayMs, std::function<void()> step);

    ProcessingHUDState m_state;
    ProcessingHUDPresenter* m_presenter = nullptr;
    QTimer m_sequence; // the pending success or hide sequence; at most one
    std::function<void()> m_sequenceStep;
    int m_presentationID = 0;
    std::optional<double> m_expected;
    qint64 m_shownAtMs = 0;
    bool m_hasOutput = false;
    double m_typicalWait = 2.0;
};
