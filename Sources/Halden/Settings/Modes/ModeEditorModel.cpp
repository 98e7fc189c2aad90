#include "Halden/Settings/Modes/ModeEditorModel.h"

#include "HaldenCore/Core/TextTrim.h"
#include "Modes/ModeResolver.h"

using Kind = KanataLayerNames::State::Kind;

ModeEditorModel::ModeEditorModel(AppMode mode, bool isNew) : m_mode(std::move(mode)), m_isNew(isNew) {}

QString ModeEditorModel::title() const { return m_isNew ? QStringLiteral("Add Mode") : QStringLiteral("Edit Mode"); }

bool ModeEditorModel::canSave() const { return !trimmed(m_mode.name).isEmpty(); }

bool ModeEditorModel::pickInstalledApp(const QString& name, const QString& bundleId) {
    const QString key = ModeResolver::desktopIdKey(bundleId);
    for (const ModeApp& app : std::as_const(m_mode.apps))
        if (app.bundleId && ModeResolver::desktopIdKey(*app.bundleId) == key) return false;
    ModeApp app;
    app.id = QUuid::createUuid();
    app.name = name;
    app.bundleId = bundleId;
    m_mode.apps.append(app);
    return true;
}

void ModeEditorModel::removeApp(QUuid id) {
    m_mode.apps.removeIf([&id](const ModeApp& app) { return app.id == id; });
}

void ModeEditorModel::setPathContains(const QUuid& id, const QString& text) {
    for (ModeApp& app : m_mode.apps)
        if (app.id == id) app.pathContains = text;
}

AppMode ModeEditorModel::saved() const {
    AppMode mode = m_mode;
    mode.name = trimmed(mode.name);
    for (ModeApp& app : mode.apps)
        if (app.pathContains) app.pathContains = trimmed(*app.pathContains);
    return mode;
}

QStringList ModeEditorModel::layerOptions(const KanataLayerNames::State& state) const {
    const QStringList names = state.kind == Kind::loaded ? state.names : QStringList{};
    if (m_mode.kanataLayer && !names.contains(*m_mode.kanataLayer)) return QStringList{*m_mode.kanataLayer} + names;
    return names;
}

QString ModeEditorModel::layerLabel(const QString& layer, const KanataLayerNames::State& state) {
    if (state.kind == Kind::loaded && state.names.contains(layer)) return layer;
    return layer + QStringLiteral(" (Not Found)");
}

QString ModeEditorModel::layerFooter(const KanataLayerNames::State& state) {
    switch (state.kind) {
    case Kind::loading:
    case Kind::loaded: return QStringLiteral("None leaves the keyboard alone.");
    case Kind::keyboardOff: return QStringLiteral("Turn on Keyboard in the Integration Store to switch Kanata layers.");
    case Kind::notSetUp: return QStringLiteral("The keyboard isn't set up yet. Set it up in Settings > Keyboard to switch Kanata layers.");
    case Kind::unreadable: return QStringLiteral("Quorlin couldn't read the Kanata config, so it can't list its layers.");
    }
    return {};
}

std::optional<QString> ModeEditorModel::mouseFooter(bool hasMice) {
    if (hasMice) return std::nullopt;
    return QStringLiteral("Connect a supported mouse to choose its profiles.");
}

QString ModeEditorModel::trimmed(const QString& text) { return TextTrim::horizontal(text).toString(); }
