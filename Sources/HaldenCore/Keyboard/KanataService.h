#pragma once

#include "HaldenCore/Keyboard/KanataLaunchState.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Another enabled systemd unit that runs kanata.
struct KanataCompetingJob {
    QString label;    // the unit's name, such as "kanata.service"
    QString unitFile; // the unit file that defines it
    bool user = false; // a unit of the user's service manager

    // The command a person runs to stop and disable it; the application never runs it.
    QString stopCommand() const;
    bool operator==(const KanataCompetingJob&) const = default;
};

struct KanataServiceError {
    enum class Kind { failed, cancelled };
    Kind kind = Kind::failed;
    QString message;

    static KanataServiceError failed(QString message) { return {Kind::failed, std::move(message)}; }
    static KanataServiceError cancelled() { return {Kind::cancelled, {}}; }
    QString description() const { return kind == Kind::cancelled ? QStringLiteral("Cancelled") : message; }
    bool operator==(const KanataServiceError&) const = default;
};

// kanata's background service: a system unit that runs a protected copy of kanata as the installing user, with the
// input devices' groups, restarted whenever it ends and whenever the user writes its restart-request file.
// Privileged changes go through the resource script "kanata-service.sh" run by pkexec (one prompt per call).
// Everything here blocks the calling thread; any thread.
namespace KanataService {

inline constexpr auto unitName = "quorlin-kanata.service";
inline constexpr auto restartPathUnitName = "quorlin-kanata-restart.path";
inline constexpr quint16 port = 7878;

struct Locations {
    QString unitFile = QStringLiteral("/etc/systemd/system/quorlin-kanata.service");
    QString logFile = QStringLiteral("/var/log/quorlin/kanata.log");
    QString supportDirectory = QStringLiteral("/var/lib/quorlin/kanata");
    QString binary = QStringLiteral("/usr/local/libexec/quorlin/kanata"); // the protected copy the service runs

    QString restartRequest() const { return supportDirectory + QStringLiteral("/restart-request"); }
};
const Locations& systemLocations();

// What the installed service runs.
struct Definition {
    QString binary;
    QString config;
    quint16 port = KanataService::port;
    bool operator==(const Definition&) const = default;
};

// The words of the first ExecStart= of the unit's [Service] section after systemd's unquoting and unescaping
// (quotes, C escapes, "%%" and "$$"; the command's prefix characters dropped), or none.
std::optional<QStringList> execStart(const QString& unitText);
// The definition from a unit text: element 0 is the binary, the word after the first "--cfg" the configuration,
// the word after the first "--port" the port (7878 when missing or not a number up to 65535). None without a
// binary or a configuration.
std::optional<Definition> definition(const QString& unitText);
std::optional<Definition> installedDefinition(const Locations& locations = systemLocations());

// The service manager's view of the service; none when systemctl fails or the unit is not loaded.
std::optional<KanataLaunchState> launchState();
// Reads `systemctl show` output (Key=Value lines; the first of a key wins).
std::optional<KanataLaunchState> parseLaunchState(const QString& showOutput);
QStringList launchStateArguments();

// A folder of unit files and the folders whose "*.wants" and "*.requires" links enable them.
struct UnitFolder {
    QString path;
    QStringList enablingRoots;
    bool user = false;
};
QList<UnitFolder> unitFolders(const QString& home);
QList<KanataCompetingJob> competingJobs(const QString& home);
QList<KanataCompetingJob> competingJobs(const QList<UnitFolder>& folders);

// Writing the restart-request file makes the service restart kanata without a prompt.
bool canRequestRestart(const Locations& locations = systemLocations());
Result<void, QString> requestRestart(const Locations& locations = systemLocations());

// Privileged operations, each one prompt.
Result<void, KanataServiceError> install(const QString& binary, const QString& config);
Result<void, KanataServiceError> uninstall();
Result<void, KanataServiceError> restart();
Result<void, KanataServiceError> installDriver();
// The driver set-up first, then the service, under one prompt; nothing at all when neither is asked for.
Result<void, KanataServiceError> setUp(bool driver, const std::optional<std::pair<QString, QString>>& service);

// ["install", binary, config, "7878", the current user's login name].
QStringList installArguments(const QString& binary, const QString& config);
// pkexec's arguments for the invocations, which the script runs in order and stops at the first that fails.
QStringList pkexecArguments(const QString& script, const QList<QStringList>& invocations);
Result<void, KanataServiceError> runScript(const QList<QStringList>& invocations);

} // namespace KanataService
