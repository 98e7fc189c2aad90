#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// What the heads-up display shows.
class HaldenHUDState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool isSpinning READ isSpinning NOTIFY isSpinningChanged)
public:
    QString message() const { return m_message; }
    bool isSpinning() const { return m_isSpinning; }
    // The message tells of a failure (it stays a little longer).
    bool isError() const { return m_isError; }
    void setMessage(const QString& message);
    void setSpinning(bool spinning);
    void setError(bool error) { m_isError = error; }

Q_SIGNALS:
    void messageChanged();
    void isSpinningChanged();

private:
    QString m_message;
    bool m_isSpinning = false;
    bool m_isError = false;
};

// The window side of the display: the interface kit provides the real panel; tests record calls.
class HUDPresenter {
public:
    virtual ~HUDPresenter() = default;
    // Size to the content, place above the middle of the main screen and show without taking focus.
    virtual void present(const HaldenHUDState& state) = 0;
    virtual void hide() = 0;
};

// The one heads-up display for short outcomes. Main thread only.
class HaldenHUD : public QObject {
    Q_OBJECT
public:
    static HaldenHUD& shared();

    static constexpr int successDurationMs = 1500;
    static constexpr int errorDurationMs = 2000;
    // A message longer than this stays as long as it takes to read, at this many milliseconds a character.
    static constexpr qsizetype shortMessageLength = 80;
    static constexpr int readingMsPerCharacter = 50;
    // How long a timed message with this duration for short ones stays.
    static int durationMs(const QString& message, int shortDurationMs);

    void showSuccess(const QString& message);
    void showError(const QString& message);
    // Stays until dismiss() or a later timed message.
    void show(const QString& message, bool spinning = false);
    void dismiss();

    const HaldenHUDState& hudState() const { return m_state; }
    bool isDismissPending() const { return m_dismissTimer.isActive() || m_countdownStart.isActive(); }

    // The shared display starts without a presenter (nothing visible) until the interface kit installs one.
    void setPresenter(HUDPresenter* presenter);
    HUDPresenter* presenter() const { return m_presenter; }

    HaldenHUD();

private:
    void showTimed(const QString& message, int durationMs, bool error);
    void stopDismissal();
    void present();

    HaldenHUDState m_state;
    QTimer m_dismissTimer;
    QTimer m_countdownStart; // starts m_dismissTimer once the event loop runs
    int m_pendingDurationMs = 0;
    HUDPresenter* m_presenter = nullptr;
};
