/*
 * Chooses the kanata and Espanso paths under a home folder by what exists on disk, and tells new
 * keyboards from ones already met. detect() gives each path a default before it searches, so both
 * are filled even when nothing is found. The has… checks ask the disk again on each call, so their
 * answers can change after detect() has run.
 */
#include "HaldenCore/Keyboard/KeyboardConfigLocations.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <functional>

bool KeyboardConfigLocations::hasKanataConfig() const { return QFileInfo::exists(kanataFile); }
bool KeyboardConfigLocations::hasEspansoSettings() const { return QFileInfo::exists(espansoSettingsFile()); }
bool KeyboardConfigLocations::hasEspansoMatches() const { return QFileInfo::exists(espansoMatchesFile()); }

KeyboardConfigLocations KeyboardConfigLocations::detect(const QString& homeDirectory) {
    KeyboardConfigLocations locations;
    const QStringList kanataCandidates{homeDirectory + QStringLiteral("/.config/kanata/kanata.kbd"),
                                       homeDirectory + QStringLiteral("/Library/Application Support/kanata/kanata.kbd")};
    locations.kanataFile = kanataCandidates.first();
    for (const QString& candidate : kanataCandidates)
        if (QFileInfo::exists(candidate)) {
            locations.kanataFile = candidate;
            break;
        }

    const QStringList espansoCandidates{homeDirectory + QStringLiteral("/.config/espanso"),
                                        homeDirectory + QStringLiteral("/Library/Application Support/espanso")};
    // Ordered from strongest evidence to weakest; each pass tries both folders before the next
    // begins. If .config/espanso is empty and the Library folder holds match/base.yml, the first
    // pass picks the Library folder.
    const QList<std::function<bool(const QString&)>> passes{
        [](const QString& d) { return QFileInfo::exists(d + QStringLiteral("/match/base.yml")); },
        [](const QString& d) { return QFileInfo::exists(d + QStringLiteral("/config/default.yml")); },
        [](const QString& d) { return QFileInfo::exists(d); },
    };
    locations.espansoDirectory = espansoCandidates.first();
    for (const auto& pass : passes) {
        const auto found = std::find_if(espansoCandidates.begin(), espansoCandidates.end(), pass);
        if (found != espansoCandidates.end()) {
            locations.espansoDirectory = *found;
            break;
        }
    }
    return locations;
}

bool KeyboardConnectionHistory::insert(qint64 vendorID, qint64 productID, const std::optional<QString>& productName) {
    if (!productName || productName->isEmpty() || productName->contains(QLatin1String("Karabiner"))) return false;
    // The name goes in last, so a "%1" inside it is not taken for a placeholder.
    const QString key = QStringLiteral("%1:%2:%3").arg(vendorID).arg(productID).arg(*productName);
    if (seen.contains(key)) return false;
    seen.insert(key);
    return true;
}
