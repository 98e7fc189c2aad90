#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class KanataRuntime;
class QThreadPool;

// The layer names of the kanata layout file in use, read off the main thread, or why there are none. The Modes
// pane says when to read; the mode editor builds its layer choices from `state`. Main thread; it never writes.
class KanataLayerNames : public QObject {
    Q_OBJECT
public:
    struct State {
        // notSetUp: the keyboard is on but there is no layout file yet (the set-up writes one).
        enum class Kind { loading, loaded, keyboardOff, notSetUp, unreadable };
        Kind kind = Kind::loading;
        QStringList names; // loaded: the file's layers in file order, duplicates kept; otherwise empty

        static State loaded(QStringList names) { return {Kind::loaded, std::move(names)}; }
        static State of(Kind kind) { return {kind, {}}; }
        bool operator==(const State&) const = default;
    };

    struct Environment {
        // Main thread: the layout file in use (default: the shared runtime's).
        std::function<QString()> configFile;
        // Worker: the file's layer names, or why there are none (default: `readLayers`).
        std::function<State(const QString& path)> read;
        QThreadPool* pool = nullptr; // null: the global pool
    };

    explicit KanataLayerNames(QObject* parent = nullptr);
    explicit KanataLayerNames(Environment environment, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    // Off: `keyboardOff` at once, nothing read. On: the file is read and parsed on a worker and the state follows
    // when it is done (until then the previous state stays). Only the newest refresh's result is kept, so a slow
    // read cannot overwrite what a later refresh set.
    void refresh(bool keyboardEnabled);

    // The layer names of a kanata layout file (only the file itself, includes left out): `notSetUp` when there is
    // no such file, `unreadable` when it is not UTF-8 or does not parse.
    static State readLayers(const QString& path);
    static std::function<QString()> runtimeConfigFile(const KanataRuntime& runtime);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(State state);

    Environment m_environment;
    State m_state;
    quint64 m_generation = 0;
};
