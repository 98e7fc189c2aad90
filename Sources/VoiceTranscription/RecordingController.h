#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// What the recorder HUD shows: nothing, or a failure message.
struct RecordingState {
    enum class Kind { idle, error };
    Kind kind = Kind::idle;
    QString message;

    static RecordingState idle() { return {}; }
    static RecordingState error(QString message) { return {Kind::error, std::move(message)}; }
    bool isError() const { return kind == Kind::error; }
    // "idle", or error("<message>").
    QString description() const;
    bool operator==(const RecordingState&) const = default;
};

// The dictation error state behind the recorder HUD: showError() switches to the error, tells the one listener and
// goes back to idle by itself 3 s after the latest error. Main thread.
class RecordingController : public QObject {
    Q_OBJECT
public:
    explicit RecordingController(QObject* parent = nullptr);

    const RecordingState& state() const { return m_state; }
    // Called synchronously with every new state; set by the dictation module while it is active.
    std::function<void(const RecordingState&)> onStateChanged;
    // The delay of the return to idle; tests shorten it.
    int resetDelayMs = 3000;

    void showError(const QString& message);

Q_SIGNALS:
    // After every assignment of the state, before the listener is called.
    void stateChanged(const RecordingState& state);

private:
    void setState(const RecordingState& state);

    RecordingState m_state;
    QTimer m_reset;
};
