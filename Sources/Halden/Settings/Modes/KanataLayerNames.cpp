#include "Halden/Settings/Modes/KanataLayerNames.h"

#include "Halden/Keyboard/KanataRuntime.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Keyboard/KanataLayout.h"

#include <QFile>
#include <QStringDecoder>

KanataLayerNames::KanataLayerNames(QObject* parent) : KanataLayerNames(Environment{}, parent) {}

KanataLayerNames::KanataLayerNames(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
    if (!m_environment.configFile) m_environment.configFile = runtimeConfigFile(KanataRuntime::shared());
    if (!m_environment.read) m_environment.read = &KanataLayerNames::readLayers;
}

std::function<QString()> KanataLayerNames::runtimeConfigFile(const KanataRuntime& runtime) {
    return [&runtime] { return runtime.configFile(); };
}

void KanataLayerNames::refresh(bool keyboardEnabled) {
    const quint64 generation = ++m_generation;
    if (!keyboardEnabled) return setState(State::of(State::Kind::keyboardOff));
    const QString path = m_environment.configFile();
    auto read = m_environment.read;
    runOnWorker<std::optional<QStringList>>(
        this, [read, path] { return read(path); },
        [this, generation](std::optional<QStringList> names) {
            if (generation != m_generation) return; // a newer refresh decides
            setState(names ? State::loaded(std::move(*names)) : State::of(State::Kind::unreadable));
        },
        m_environment.pool);
}

std::optional<QStringList> KanataLayerNames::readLayers(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(file.readAll());
    if (utf8.hasError()) return std::nullopt;
    const auto layout = KanataLayout::parse(text);
    if (!layout) return std::nullopt;
    return layout->layerNames();
}

void KanataLayerNames::setState(State state) {
    if (state == m_state) return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}
