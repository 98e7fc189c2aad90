#include "Halden/TextExpansion/EspansoChecksModel.h"

#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"

#include <QFileInfo>
#include <QLocale>

using Row = EspansoCheckRow;
using Kind = EspansoRuntime::ApplyResult::Kind;

namespace {

// Hours, minutes and seconds in the locale's own style, without the time zone.
QString timeOfDay(const QTime& time) {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

} // namespace

QString EspansoChecks::lastApplyText(const EspansoRuntime& runtime) {
    const auto& apply = runtime.lastApply();
    if (!apply) return QStringLiteral("No changes since Quorlin started");
    const QString time = timeOfDay(apply->date.time());
    switch (apply->result.kind) {
    case Kind::reloaded: return QStringLiteral("Reloaded at ") + time;
    case Kind::notRunning: return QStringLiteral("Changed at ") + time + QStringLiteral(" \u00B7 Espanso wasn't running");
    case Kind::failed: return QStringLiteral("Failed at ") + time + QStringLiteral(": ") + apply->result.message;
    }
    return {};
}

std::optional<EspansoChecks> EspansoChecks::of(const EspansoRuntime& runtime) {
    if (!runtime.setup()) return std::nullopt;
    const EspansoSetup& setup = *runtime.setup();
    EspansoChecks checks;

    if (!setup.binary) {
        checks.above.append({Row::Id::espanso, KeyboardCheck::failed, QStringLiteral("Espanso Not Installed"),
                             QStringLiteral("Install Espanso, then choose Set Up Keyboard.")});
    } else {
        QString detail;
        if (runtime.startError()) detail = QStringLiteral("Couldn't start: ") + *runtime.startError();
        else if (runtime.loadedTriggers()) detail = QString::number(runtime.loadedTriggers()->size()) + QStringLiteral(" replacements loaded");
        checks.above.append({Row::Id::espanso,
                             runtime.isRunning() && !runtime.startError() ? KeyboardCheck::passed : KeyboardCheck::failed,
                             runtime.isRunning() ? QStringLiteral("Running") : QStringLiteral("Not Running"), detail});
        checks.actionTitle = runtime.isRunning() ? QStringLiteral("Restart") : QStringLiteral("Start");
        checks.actionEnabled = !runtime.isBusy();
        checks.canOpenLog = setup.logFile() && QFileInfo::exists(*setup.logFile());
        if (runtime.secureInput().on) {
            QString title = QStringLiteral("Secure Input Is On");
            if (runtime.secureInput().app) title += QStringLiteral(" (") + *runtime.secureInput().app + QLatin1Char(')');
            checks.above.append({Row::Id::secureInput, KeyboardCheck::warning, title, QStringLiteral("Espanso can't expand until it's released.")});
        }
    }

    const bool lastFailed = runtime.lastApply() && runtime.lastApply()->result.kind == Kind::failed;
    const Row lastReload{Row::Id::lastReload, lastFailed ? KeyboardCheck::failed : KeyboardCheck::passed,
                         QStringLiteral("Last Reload"), lastApplyText(runtime)};
    const bool folderPresent = QFileInfo::exists(setup.configDirectory);
    const Row folder{Row::Id::configFolder, folderPresent ? KeyboardCheck::passed : KeyboardCheck::warning,
                     QStringLiteral("Config Folder"), keyboardDisplayPath(setup.configDirectory)};
    const bool matchesPresent = QFileInfo::exists(setup.matchesFile());
    const Row matches{Row::Id::matchesFile, matchesPresent ? KeyboardCheck::passed : KeyboardCheck::warning,
                      QStringLiteral("Matches File"), keyboardDisplayPath(setup.matchesFile())};
    (lastFailed ? checks.above : checks.details).append(lastReload);
    (folderPresent ? checks.details : checks.above).append(folder);
    (matchesPresent ? checks.details : checks.above).append(matches);
    checks.canOpenFolder = folderPresent;

    const QString resolved = keyboardResolvedPath(setup.matchesFile());
    if (resolved != setup.matchesFile())
        checks.footer = QStringLiteral("Managed in ") + keyboardDisplayPath(QFileInfo(QFileInfo(resolved).absolutePath()).absolutePath());
    return checks;
}
