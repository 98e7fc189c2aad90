/*
 * Reads layer names from the kanata layout file on a worker and publishes the outcome as a state
 * on the object's own thread. Each refresh takes a new generation number, and a finished read is
 * applied only if its number is still the current one.
 */
#include "Halden/Settings/Modes/KanataLayerNames.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QFileInfo>
#include <QStringDecoder>

KanataLayerNames::KanataLayerNames(QObject* parent) : KanataLayerNames(Environment{}, parent) {}

KanataLayerNames::KanataLayerNames(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
    // Only the functions left empty get defaults, so a caller can replace one and keep the other.
    if (!m_environment.configFile) m_environment.configFile = runtimeConfigFile(KanataRuntime::shared());
    if (!m_environment.read) m_environment.read = &KanataLayerNames::readLayers;
}

std::function<QString()> KanataLayerNames::runtimeConfigFile(const KanataRuntime& runtime) {
    // Holds a reference, so the runtime must outlive the returned function. The path is asked for
    // on each call.
    return [&runtime] { return runtime.configFile(); };
}

void KanataLayerNames::refresh(bool keyboardEnabled) {
    // Counted before the keyboard check, so switching off also discards a read still under way.
    const quint64 generation = ++m_generation;
    if (!keyboardEnabled) return setState(State::of(State::Kind::keyboardOff));
    const QString path = m_environment.configFile();
    // The worker gets copies of the function and the path and does not touch this object's
    // members.
    auto read = m_environment.read;
    runOnWorker<State>(
        this, [read, path] { return read(path); },
        [this, generation](State state) {
            if (generation != m_generation) return; // a newer refresh decides
            setState(std::move(state));
        },
        m_environment.pool);
}

KanataLayerNames::State KanataLayerNames::readLayers(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return State::of(State::Kind::notSetUp);
    const auto bytes = KanataConfigFile::read(path);
    if (!bytes) return State::of(State::Kind::unreadable);
    // Stateless makes a sequence cut off at the end of the file count as an error instead of being
    // kept for a next chunk.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Must be a QString, not auto: the decoding happens in this conversion, and hasError() below
    // depends on it.
    const QString text = utf8(*bytes);
    if (utf8.hasError()) return State::of(State::Kind::unreadable);
    const auto layout = KanataLayout::parse(text);
    if (!layout) return State::of(State::Kind::unreadable);
    return State::loaded(layout->layerNames());
}

void KanataLayerNames::setState(State state) {
    if (state == m_state) return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}
