/*
 * Translates a KanataStatus into the rows of the keyboard checks: a state, a title, a detail text
 * and the buttons that may help. Each row function judges one part from the status and a
 * KanataChecksContext, which brings the paths, the user name and the busy flag. allRows puts them
 * in display order, and rows picks those that belong to the current phase. Nothing is carried out
 * here; buttons only name an action, and most are disabled while the context is busy.
 */
#include "Halden/Settings/Keyboard/KanataChecks.h"

#include "Halden/Settings/Keyboard/KeyboardDraft.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

using Button = KanataCheckButton;
using Action = KanataCheckButton::Action;

QString KanataChecksContext::currentUserName() {
    // The account database is asked first, by real user id; the environment variable is only the
    // fallback for an id without an entry.
    if (const passwd* entry = ::getpwuid(::getuid())) return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

KanataChecksContext KanataChecksContext::standard(bool busy) {
    // The two empty values at the end are the isExecutable and exists hooks. Left empty, they make
    // the checks look at the real file system.
    const auto& locations = KanataService::systemLocations();
    return {busy, QDir::homePath(), currentUserName(), KanataStatus::bundledBinary(), locations.binary,
            locations.logFile, {}, {}};
}

namespace KanataChecks {
namespace {

QString display(const QString& path, const KanataChecksContext& c) { return keyboardDisplayPath(path, c.home); }

bool executable(const QString& path, const KanataChecksContext& c) {
    if (c.isExecutable) return c.isExecutable(path);
    // isFile is needed because directories usually carry the execute permission too.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool exists(const QString& path, const KanataChecksContext& c) {
    return c.exists ? c.exists(path) : QFileInfo::exists(path);
}

// Prefers the port of the installed service's definition, and takes the default when there is no
// service.
quint16 portOf(const KanataStatus& s) { return s.service ? s.service->port : KanataService::port; }

QString driverText(const KanataStatus& s) { return s.driverVersion.value_or(QStringLiteral("Not installed")); }

Button driverFix(const std::optional<QString>& required, const KanataChecksContext& c) {
    // An empty `required` compares unequal, so a missing requirement leads to the guide as well.
    // The guide button is never disabled, even while busy, unlike the setup action.
    if (required == QLatin1String(KanataDriver::pinnedVersion))
        return {QStringLiteral("Set Up uinput"), Action::installDriver, c.busy};
    return {QStringLiteral("Setup Guide"), Action::setupGuide, false, QString::fromLatin1(setupGuide), true};
}

} // namespace

bool isIssue(KeyboardCheck check) { return check == KeyboardCheck::warning || check == KeyboardCheck::failed; }

KanataCheckRow liveRow(const KanataStatus& s, const KanataChecksContext& c) {
    QList<Button> buttons;
    // The log button appears only once there is a file to open; the reload button is always
    // offered.
    if (exists(c.logFile, c)) buttons.append({QStringLiteral("Open Log"), Action::openLog, c.busy, c.logFile});
    buttons.append({QStringLiteral("Reload Keyboard"), Action::reloadKeyboard, c.busy, {}, false, false,
                    QString::fromLatin1(reloadTooltip)});
    const QString notRemapping = QStringLiteral("Not Remapping");
    // Reads `layer` without a check, so isRemapping() may only be true when a layer is known.
    if (s.isRemapping())
        return {KeyboardCheck::passed, QStringLiteral("Remapping Active"), QStringLiteral("Layer ") + keyboardLayerTitle(*s.layer), buttons};
    // A diagnosis wins over the general reason for not running.
    if (s.diagnosis) return {KeyboardCheck::failed, notRemapping, s.diagnosis->explanation(), buttons};
    return {KeyboardCheck::failed, notRemapping, s.notRunningReason(), buttons};
}

KanataCheckRow kanataRow(const KanataStatus& s, const KanataChecksContext& c) {
    const QString title = QStringLiteral("Kanata Installed");
    const QString unknown = QStringLiteral("Unknown version");
    // The source binary takes precedence over the installed one, and each is paired with its own
    // version. If the two differ, serviceRow is where the difference shows.
    if (s.sourceBinary)
        return {KeyboardCheck::passed, title, s.sourceVersion.value_or(unknown) + QStringLiteral(" \u00B7 ") + display(*s.sourceBinary, c), {}};
    if (s.binary)
        return {KeyboardCheck::passed, title, s.version.value_or(unknown) + QStringLiteral(" \u00B7 ") + display(*s.binary, c), {}};
    return {KeyboardCheck::failed, title, QStringLiteral("Not found. Put a kanata program on PATH."), {}};
}

KanataCheckRow driverRow(const KanataStatus& s, const KanataChecksContext& c) {
    const QString title = QStringLiteral("Virtual Keyboard Driver");
    const QString v = driverText(s);
    // Compatibility is a matter between two programs, so without an installed Kanata the row is
    // unknown rather than failed. With no driver either it reads "Not installed · install Kanata
    // first".
    if (!s.binary) return {KeyboardCheck::unknown, title, v + QStringLiteral(" \u00B7 install Kanata first"), {}};
    switch (s.compatibility.kind) {
    case KanataCompatibility::Kind::warning:
        return {KeyboardCheck::warning, title, v + QStringLiteral(" \u00B7 ") + s.compatibility.message, {driverFix(s.requiredDriver, c)}};
    case KanataCompatibility::Kind::compatible:
        return {KeyboardCheck::passed, title, v + QStringLiteral(" \u00B7 compatible"), {}};
    case KanataCompatibility::Kind::incompatible:
    // Both kinds share the failed row below; what tells them apart there is whether a required
    // driver is known.
    case KanataCompatibility::Kind::unknown: break;
    }
    const QString version = s.version.value_or(QString());
    const QString detail = s.requiredDriver ? v + QStringLiteral(" \u00B7 Kanata ") + version + QStringLiteral(" needs ") + *s.requiredDriver
                                            : v + QStringLiteral(" \u00B7 no verified driver for Kanata ") + version;
    return {KeyboardCheck::failed, title, detail, {driverFix(s.requiredDriver, c)}};
}

KanataCheckRow driverDaemonRow(const KanataStatus& s) {
    const QString title = QStringLiteral("Driver Daemon");
    if (s.driverDaemonRunning) return {KeyboardCheck::passed, title, QStringLiteral("Running"), {}};
    // A known driver version means the daemon ought to run, so its absence is a failure. Without a
    // driver the row stays unknown, because driverRow already deals with that.
    if (s.driverVersion)
        return {KeyboardCheck::failed, title,
                QStringLiteral("Not running. Approve the driver, then install or restart the background service."), {}};
    return {KeyboardCheck::unknown, title, QStringLiteral("Comes with the driver"), {}};
}

KanataCheckRow configRow(const KanataStatus& s, const KanataChecksContext& c) {
    const QString title = QStringLiteral("Config File");
    const QString p = display(s.configFile, c);
    if (s.configExists)
        return {KeyboardCheck::passed, title, p, {{QStringLiteral("Open Folder"), Action::openFolder, c.busy, QFileInfo(s.configFile).absolutePath()}}};
    // A missing file can be created from here, so this row offers the starter layout in place of
    // the folder button.
    return {KeyboardCheck::failed, title, p + QStringLiteral(" not found"),
            {{QStringLiteral("Create Starter Layout"), Action::createStarterConfig, c.busy}}};
}

QString serviceDetail(const std::optional<KanataLaunchState>& state) {
    if (!state) return QStringLiteral("Installed but not loaded");
    // A process id outranks any recorded exit: after a crash and restart both can be present, and
    // the service is running.
    if (state->pid) return QStringLiteral("Running \u00B7 restarts automatically after a crash");
    if (!state->lastExit) return QStringLiteral("Stopped");
    // Only the part before the first colon decides, and it is compared whole: "0: done" counts as
    // a normal quit, "10" does not. A text with nothing but colons leaves no pieces, hence the
    // isEmpty check before first().
    const QStringList pieces = state->lastExit->split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty() && pieces.first() == QLatin1String("0"))
        return QStringLiteral("Stopped \u00B7 Kanata quit normally, for example through its emergency exit");
    return QStringLiteral("Stopped \u00B7 last exit ") + *state->lastExit;
}

QString installBlockedNote(const KanataStatus& s, const KanataChecksContext& c) {
    // Empty unless installing would break the driver, so serviceRow can append the note to any
    // detail. For the same reason the text below begins with its own separator.
    if (!s.installBreaksDriver() || !s.sourceBinary) return {};
    const QString name = *s.sourceBinary == c.bundledBinary ? QStringLiteral("The bundled Kanata")
                                                            : QStringLiteral("Kanata at ") + display(*s.sourceBinary, c);
    const QString needs = s.sourceRequiredDriver ? QStringLiteral("needs driver ") + *s.sourceRequiredDriver
                                                 : QStringLiteral("has no verified driver");
    const QString have = s.driverVersion ? QStringLiteral("driver ") + *s.driverVersion + QStringLiteral(" is installed")
                                         : QStringLiteral("the installed driver's version is unknown");
    return QStringLiteral(" \u00B7 %1 %2, but %3; keeping your current Kanata.").arg(name, needs, have);
}

// Returns at the first condition that matches, so the order is the priority: no service, a missing
// binary, a binary outside the protected path, a pending update, another user's service, a stray
// process, and only then the service's own state. A service that has several of these problems
// shows the first, and the next one appears once that is solved.
KanataCheckRow serviceRow(const KanataStatus& s, const KanataChecksContext& c) {
    const QString title = QStringLiteral("Background Service");
    // Installing needs a binary to install, a config to run and a driver that will still work
    // afterwards. All install buttons below share this condition, whatever their label.
    const bool installAllowed = s.sourceBinary && s.configExists && !s.installBreaksDriver();
    const bool stray = !s.strayProcessIDs.isEmpty();
    const QString note = installBlockedNote(s, c);
    const QString everyone = QStringLiteral(" The service runs your config for every account on this computer.");
    auto install = [&](const char* label) {
        // The third value disables the button. It stays visible, so the row still shows what would
        // be done.
        return QList<Button>{{QString::fromLatin1(label), Action::installService, !installAllowed || c.busy}};
    };
    if (!s.service && !stray)
        return {KeyboardCheck::warning, title,
                QStringLiteral("Not installed. Kanata won't start at login or restart after it exits.") + everyone, install("Install")};
    if (!s.service)
        return {KeyboardCheck::warning, title,
                QStringLiteral("Kanata is running without supervision. It won't come back after it exits.") + everyone,
                install("Replace with Service")};
    // Both cases without a service have returned, so the definition exists from here on.
    const KanataService::Definition& service = *s.service;
    if (!executable(service.binary, c))
        return {KeyboardCheck::failed, title,
                QStringLiteral("Points to ") + display(service.binary, c) + QStringLiteral(", which is missing") + note, install("Reinstall")};
    if (service.binary != c.protectedBinary)
        return {KeyboardCheck::warning, title,
                QStringLiteral("Runs Kanata from ") + display(service.binary, c) +
                    QStringLiteral(", which apps running as you can replace. Update the service to run a protected copy.") + note,
                install("Update Service")};
    // Words the source for the two update messages: none found, the bundled copy, or a path.
    const QString source = !s.sourceBinary ? QStringLiteral("the installed one")
                           : *s.sourceBinary == c.bundledBinary ? QStringLiteral("the one Quorlin includes")
                                                                : QStringLiteral("the one at ") + display(*s.sourceBinary, c);
    // Versions that differ can be named in the message. When they are equal, the next case speaks
    // of a different build instead, as quoting the same version twice would explain nothing.
    if (s.serviceNeedsUpdate() && s.version != s.sourceVersion)
        return {KeyboardCheck::warning, title,
                QStringLiteral("The service runs Kanata %1, but %2 is %3. Update it to switch.")
                    .arg(s.version.value_or(QStringLiteral("of an unknown version")), source,
                         s.sourceVersion.value_or(QStringLiteral("a different version"))),
                install("Update Service")};
    if (s.serviceNeedsUpdate())
        return {KeyboardCheck::warning, title,
                QStringLiteral("The service runs a different build of Kanata %1 than %2. Update it to switch to that build.")
                    .arg(s.version.value_or(QString()), source),
                install("Update Service")};
    // An unknown owner passes this check and also leaves the owner text below empty.
    if (s.serviceOwner && *s.serviceOwner != c.userName)
        return {KeyboardCheck::warning, title,
                QStringLiteral("Set up by %1, so it runs their config and only they can use Reload Keyboard. "
                               "The service runs one account's config for everyone on this computer.").arg(*s.serviceOwner) + note,
                install("Use My Config")};
    if (stray)
        return {KeyboardCheck::warning, title, QStringLiteral("Another Kanata is running outside the service") + note,
                install("Replace with Service")};

    const QString own = s.serviceOwner ? QStringLiteral(" \u00B7 Runs %1's config for every account on this computer").arg(*s.serviceOwner)
                                       : QString();
    const Button uninstall{QStringLiteral("Uninstall"), Action::uninstallService, c.busy, {}, false, true};
    // No launch state means the service is installed but not loaded, so "Start" goes through
    // restartService. Loaded without a process, the same label uses reloadKeyboard instead.
    if (!s.launchState)
        return {KeyboardCheck::warning, title, serviceDetail(s.launchState) + own,
                {uninstall, {QStringLiteral("Start"), Action::restartService, c.busy}}};
    if (!s.launchState->pid)
        return {KeyboardCheck::warning, title, serviceDetail(s.launchState) + own,
                {uninstall, {QStringLiteral("Start"), Action::reloadKeyboard, c.busy}}};
    // The only passed result: the service has a process and none of the problems above.
    return {KeyboardCheck::passed, title, serviceDetail(s.launchState) + own,
            {uninstall, {QStringLiteral("Restart"), Action::restartService, c.busy}}};
}

QList<KanataCheckRow> allRows(const KanataStatus& s, const KanataChecksContext& c) {
    QList<KanataCheckRow> list{kanataRow(s, c), driverRow(s, c), driverDaemonRow(s), configRow(s, c)};
    // One row for each competing service. The stop command is both shown in the text and handed to
    // the button, which copies it rather than running it.
    for (const KanataCompetingJob& job : s.competingJobs)
        list.append({KeyboardCheck::failed, QStringLiteral("Another Kanata Service"),
                     job.label + QStringLiteral(" also runs Kanata and restarts it, so it fights the background service "
                                                "for the keyboard. Stop it in a terminal: ") + job.stopCommand(),
                     {{QStringLiteral("Copy Command"), Action::copyCommand, c.busy, job.stopCommand()}}});
    // Sits just before the service row, and has no button because the other app must be quit by
    // the user.
    if (s.portListener)
        list.append({KeyboardCheck::failed, QStringLiteral("Port %1").arg(portOf(s)),
                     QStringLiteral("In use by %1. Kanata needs this port to start. Quit that app, then choose Reload Keyboard.")
                         .arg(*s.portListener),
                     {}});
    list.append(serviceRow(s, c));
    return list;
}

QList<KanataCheckRow> rows(const KanataStatus& s, Phase phase, const KanataChecksContext& c) {
    // The summary is the live row alone; the individual checks are not computed for it.
    if (phase == Phase::summary) return {liveRow(s, c)};
    QList<KanataCheckRow> shown;
    for (const KanataCheckRow& row : allRows(s, c))
        if (isIssue(row.check) == (phase == Phase::issues)) shown.append(row);
    return shown;
}

} // namespace KanataChecks
