#include "Halden/Settings/Modes/ModesPaneModel.h"

#include <QStringList>

namespace ModesPaneModel {

QString summary(const AppMode& mode, bool mouseEnabled) {
    QStringList parts;
    if (mode.kanataLayer) parts << *mode.kanataLayer;
    if (mouseEnabled && mode.mouseProfile) parts << QStringLiteral("Profile %1").arg(mode.mouseProfile->profile);
    if (!mode.apps.isEmpty()) {
        QStringList names;
        for (const ModeApp& app : mode.apps) names << app.name;
        parts << names.join(QStringLiteral(", "));
    }
    if (parts.isEmpty()) return QStringLiteral("Does nothing yet");
    return parts.join(QStringLiteral(" \u00B7 "));
}

AppMode newMode() {
    AppMode mode;
    mode.id = QUuid::createUuid();
    return mode;
}

void save(ModesConfig& modes, const AppMode& mode) {
    for (AppMode& stored : modes.modes) {
        if (stored.id != mode.id) continue;
        stored = mode;
        return;
    }
    modes.modes.append(mode);
}

void remove(ModesConfig& modes, QUuid id) {
    modes.modes.removeIf([&id](const AppMode& mode) { return mode.id == id; });
}

QString defaultProfileFooter(bool hasMice) {
    if (hasMice) return QStringLiteral("None leaves the mouse alone when no mode is active.");
    return QStringLiteral("Connect a supported mouse to choose its profiles. None leaves the mouse alone.");
}

} // namespace ModesPaneModel
