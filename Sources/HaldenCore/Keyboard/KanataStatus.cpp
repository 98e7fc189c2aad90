/*
 * Takes a snapshot of the kanata set-up on this machine and answers questions about it. probe
 * reads the unit file, the binaries, the driver device, the processes, the log and the control
 * port, in an order where later steps use earlier results; the const methods then decide from the
 * stored fields alone. The static helpers find binaries, read versions and compare builds, and the
 * environment passed to probe can replace many of the sources it reads. Version and build lookups
 * go through two process-wide objects, since they start programs or read whole files.
 */
#include "HaldenCore/Keyboard/KanataStatus.h"

#include "HaldenCore/Keyboard/KanataControlClient.h"
#include "HaldenCore/Keyboard/KanataFileFacts.h"
#include "HaldenCore/Keyboard/KanataShell.h"
#include "HaldenCore/Keyboard/KeyboardConfigLocations.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace {

KanataFileFacts<std::optional<QString>>& versions() {
    static KanataFileFacts<std::optional<QString>> facts;
    return facts;
}

KanataFileFacts<bool>& builds() {
    static KanataFileFacts<bool> facts;
    return facts;
}

// The isFile test keeps out directories, whose execute permission would satisfy isExecutable as
// well.
bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

std::optional<QString> versionOf(const QString& executable) {
    return versions().value({executable}, [&] {
        const KanataShell::Result result =
            KanataShell::run(executable, {QStringLiteral("--version")}, std::nullopt, KanataShell::versionTimeout);
        return KanataStatus::parseVersion(result.output);
    });
}

// Copies the bytes because a field in a file image may lie at an unaligned address. The caller
// must make sure that offset + sizeof(T) lies within the array.
template <class T> T readNumber(const QByteArray& bytes, qsizetype offset, bool little) {
    T value;
    memcpy(&value, bytes.constData() + offset, sizeof(T));
    return little ? qFromLittleEndian(value) : qFromBigEndian(value);
}

bool sameContents(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    // Unequal sizes settle the answer without reading; otherwise the files are compared in pieces
    // of 64 KiB.
    if (fa.size() != fb.size()) return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16)) return false;
    }
    return true;
}

// The name a process runs under: its executable's file name, else that of its first argument (the executable of
// another user's process cannot be read, its arguments can).
QString processName(ProcessTable& table, qint32 pid) {
    if (const auto path = table.executablePath(pid)) return QFileInfo(*path).fileName();
    if (const auto arguments = table.arguments(pid); arguments && !arguments->isEmpty())
        return QFileInfo(arguments->first()).fileName();
    return {};
}

} // namespace

// A layer name, which probe gets from the control port, is required. A diagnosis about the
// configuration file does not cancel it, but a diagnosis of another kind does.
bool KanataStatus::isRemapping() const {
    if (!layer) return false;
    return !diagnosis || diagnosis->kind == KanataDiagnosis::Kind::configInvalid ||
           diagnosis->kind == KanataDiagnosis::Kind::configUnreadable;
}

QString KanataStatus::notRunningReason() const {
    if (!binary) return notInstalledText;
    // A process known to the service manager or a stray one is enough to say that kanata runs; the
    // port named is the service's own, or the default without a service.
    if ((launchState && launchState->pid) || !strayProcessIDs.isEmpty())
        return QStringLiteral("Kanata is running but not answering on port %1.").arg(service ? service->port : KanataService::port);
    return QStringLiteral("Kanata isn't running.");
}

// Tells whether replacing the service's binary with the source binary would lose a working driver
// match. With no driver present it compares the driver versions the two binaries require. With one
// present, the source must be incompatible while the current binary is compatible or gives only a
// warning; if both are incompatible there is nothing to lose.
bool KanataStatus::installBreaksDriver() const {
    using Kind = KanataCompatibility::Kind;
    if (!service) return false;
    if (!driverVersion) return sourceRequiredDriver != requiredDriver;
    return sourceCompatibility.kind == Kind::incompatible &&
           (compatibility.kind == Kind::compatible || compatibility.kind == Kind::warning);
}

// An update that would break the driver match is never reported as needed. After that the checks
// go from coarse to fine: a service running another path, then an unknown or different version,
// then the same version from a different build.
bool KanataStatus::serviceNeedsUpdate() const {
    if (!service || installBreaksDriver()) return false;
    if (service->binary != KanataService::systemLocations().binary) return true;
    // Without a source binary of known version there is nothing to compare with or install from.
    if (!sourceBinary || !sourceVersion) return false;
    if (!version || *version != *sourceVersion) return true;
    return !serviceCopyMatchesSource;
}

QString KanataStatus::configFileFor(const std::optional<KanataService::Definition>& service, const QString& home) {
    if (service) return service->config;
    return KeyboardConfigLocations::detect(home).kanataFile;
}

QString KanataStatus::bundledBinary() {
    // applicationDirPath needs an application object, so the bare name is returned when there is
    // none.
    if (!QCoreApplication::instance()) return QStringLiteral("kanata");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kanata");
}

// The first executable candidate wins: the user's own build, the bundled one, the search path,
// cargo's folder, then the builds folder. An empty searchPath makes findExecutable use PATH.
std::optional<QString> KanataStatus::findSourceBinary(const QString& home, const QString& bundled, const QStringList& searchPath) {
    QStringList candidates{home + QStringLiteral("/.local/share/quorlin/kanata/bin/kanata"), bundled};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("kanata"), searchPath);
    if (!onPath.isEmpty()) candidates.append(onPath);
    candidates.append(home + QStringLiteral("/.cargo/bin/kanata"));
    QStringList builds = QDir(home + QStringLiteral("/.local/share/kanata"))
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorted as text in descending order, so of "v1.7.0" and "v1.8.0" the latter is tried first.
    std::sort(builds.begin(), builds.end(), std::greater<>());
    for (const QString& build : builds)
        candidates.append(home + QStringLiteral("/.local/share/kanata/") + build + QStringLiteral("/bin/kanata"));
    for (const QString& candidate : candidates)
        if (isExecutableFile(candidate)) return candidate;
    return std::nullopt;
}

std::optional<QString> KanataStatus::resolveBinary(const std::optional<KanataService::Definition>& service,
                                                   const QString& home, const KanataProbeEnvironment& environment) {
    if (service && isExecutableFile(service->binary)) return service->binary;
    // The fallback is the same search that yields sourceBinary, so probe can then reuse the
    // source's version.
    return findSourceBinary(home, environment.bundled.value_or(bundledBinary()), environment.searchPath);
}

std::optional<QString> KanataStatus::parseVersion(const QString& output) {
    // The suffix stays part of the version: "kanata 1.8.1-beta" gives "1.8.1-beta", which
    // serviceNeedsUpdate treats as different from "1.8.1".
    static const QRegularExpression pattern(QStringLiteral("\\d+\\.\\d+\\.\\d+\\S*"));
    const QRegularExpressionMatch match = pattern.match(output);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(0);
}

// Names the first listener that is not kanata; when kanata alone holds the port the result is
// none.
std::optional<QString> KanataStatus::portListenerOf(const QList<PortListeners::Listener>& listeners) {
    for (const PortListeners::Listener& listener : listeners)
        if (listener.command != QLatin1String("kanata"))
            return QStringLiteral("%1 (pid %2)").arg(listener.command).arg(listener.pid);
    return std::nullopt;
}

// Finds the GNU build ID, which the linker stores as a note, by walking the ELF program headers to
// the note segments and each segment's notes. Only the first 64 KiB are read, so an ID stored
// further on gives none.
std::optional<QByteArray> KanataStatus::buildID(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray head = file.read(65536);
    // 64 bytes hold the whole ELF header of either class, so the fixed offsets read below lie
    // inside head.
    if (head.size() < 64 || !head.startsWith("\x7f" "ELF")) return std::nullopt;
    const bool is64 = head[4] == 2;
    const bool little = head[5] == 1;
    if ((!is64 && head[4] != 1) || (!little && head[5] != 2)) return std::nullopt;
    const quint64 phoff = is64 ? readNumber<quint64>(head, 32, little) : readNumber<quint32>(head, 28, little);
    const quint16 phentsize = readNumber<quint16>(head, is64 ? 54 : 42, little);
    const quint16 phnum = readNumber<quint16>(head, is64 ? 56 : 44, little);
    constexpr quint32 noteSegment = 4;
    constexpr quint32 gnuBuildId = 3;
    for (quint16 i = 0; i < phnum; ++i) {
        // With phoff 64 and phentsize 56, entry 2 starts at 176 and takes the bytes up to 232.
        const quint64 at = phoff + quint64(i) * phentsize;
        if (at + (is64 ? 56 : 32) > quint64(head.size())) return std::nullopt;
        if (readNumber<quint32>(head, qsizetype(at), little) != noteSegment) continue;
        // The 64-bit header places its flags before the offset and has wider fields, so offset and
        // file size sit at 8 and 32 instead of 4 and 16.
        const quint64 offset = is64 ? readNumber<quint64>(head, qsizetype(at + 8), little) : readNumber<quint32>(head, qsizetype(at + 4), little);
        const quint64 size = is64 ? readNumber<quint64>(head, qsizetype(at + 32), little) : readNumber<quint32>(head, qsizetype(at + 16), little);
        quint64 note = offset;
        const quint64 end = std::min<quint64>(offset + size, quint64(head.size()));
        while (note + 12 <= end) {
            const quint32 nameSize = readNumber<quint32>(head, qsizetype(note), little);
            const quint32 descSize = readNumber<quint32>(head, qsizetype(note + 4), little);
            const quint32 type = readNumber<quint32>(head, qsizetype(note + 8), little);
            const quint64 name = note + 12;
            // Name and description are each padded to a multiple of 4. With nameSize 4 and
            // descSize 20 the description starts 16 bytes after the note and the next note 36
            // bytes after it.
            const quint64 desc = name + ((quint64(nameSize) + 3) & ~quint64(3));
            const quint64 next = desc + ((quint64(descSize) + 3) & ~quint64(3));
            // Ends the walk of this segment only; later note segments are still tried.
            if (next > end || next <= note) break;
            // The name's length counts its terminating NUL, hence 4 for "GNU".
            if (type == gnuBuildId && nameSize == 4 && head.mid(qsizetype(name), 4) == QByteArrayView("GNU\0", 4) &&
                descSize > 0)
                return head.mid(qsizetype(desc), qsizetype(descSize));
            note = next;
        }
    }
    return std::nullopt;
}

// Build IDs decide when both files have one, so copies that differ in bytes, for instance after
// stripping, still match. Otherwise the full contents must be equal.
bool KanataStatus::sameBuild(const QString& a, const QString& b) {
    const auto idA = buildID(a);
    const auto idB = buildID(b);
    if (idA && idB) return *idA == *idB;
    return sameContents(a, b);
}

QString KanataStatus::readTail(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    // For 70000 bytes and a limit of 65536 reading starts at 4464, which may fall inside a line or
    // a UTF-8 sequence, so the first line can be incomplete.
    file.seek(size >= bytes ? size - bytes : 0);
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(file.readAll());
}

KanataStatus KanataStatus::probe(const QString& home) { return probe(home, KanataProbeEnvironment{}); }

KanataStatus KanataStatus::probe(const QString& home, const KanataProbeEnvironment& environment) {
    KanataStatus status;
    const KanataService::Locations& locations = environment.service;
    status.service = KanataService::installedDefinition(locations);
    status.configFile = configFileFor(status.service, home);
    status.configExists = QFileInfo::exists(status.configFile);
    status.competingJobs = KanataService::competingJobs(environment.unitFolders.value_or(KanataService::unitFolders(home)));

    const QString bundled = environment.bundled.value_or(bundledBinary());
    status.sourceBinary = findSourceBinary(home, bundled, environment.searchPath);
    if (status.sourceBinary) status.sourceVersion = versionOf(*status.sourceBinary);
    status.binary = resolveBinary(status.service, home, environment);
    // Equal paths, or none on both sides, share one version, which saves starting the program
    // again.
    if (status.binary == status.sourceBinary) status.version = status.sourceVersion;
    else if (status.binary) status.version = versionOf(*status.binary);

    // Only the protected copy is compared with the source; for any other path serviceNeedsUpdate
    // answers before it looks at this field.
    if (status.sourceBinary && status.service && status.service->binary == locations.binary) {
        const QString source = *status.sourceBinary, copy = status.service->binary;
        status.serviceCopyMatchesSource = builds().value({source, copy}, [&] { return sameBuild(source, copy); });
    }

    const KanataDriver::DeviceState device = KanataDriver::deviceState(environment.driverDevice);
    // The driver's version is not measured: a present device counts as the pinned version.
    if (device.present) status.driverVersion = QString::fromLatin1(KanataDriver::pinnedVersion);
    status.driverDaemonRunning = device.present;
    // Requirement and compatibility depend on the versions and the device state, so they come
    // after those.
    status.requiredDriver = KanataDriver::required(status.version);
    status.compatibility = compatibilityOf(status.version, status.driverVersion, device.groupMayReadWrite);
    if (status.sourceBinary) {
        status.sourceCompatibility = compatibilityOf(status.sourceVersion, status.driverVersion, device.groupMayReadWrite);
        status.sourceRequiredDriver = KanataDriver::required(status.sourceVersion);
    }

    QList<qint32> kanataProcesses;
    // Without a process table the list stays empty and no stray process is reported.
    if (const auto table = environment.processes ? environment.processes : PlatformRegistry::shared().get<ProcessTable>()) {
        for (qint32 pid : table->allProcessIds())
            if (processName(*table, pid) == QLatin1String("kanata")) kanataProcesses.append(pid);
    }

    if (status.service) {
        status.launchState = environment.launchState ? environment.launchState() : KanataService::launchState();
        status.diagnosis = diagnose(readTail(locations.logFile, 65536), status.service->port);
        const QFileInfo request(locations.restartRequest());
        // The owner of the restart-request file stands for the service's owner; the field stays
        // unset when the file or its owner's name is missing.
        if (request.exists() && !request.owner().isEmpty()) status.serviceOwner = request.owner();
    }
    // Needs launchState from the step above to leave out the service's own process. When no launch
    // state is known, every kanata process counts as stray.
    for (qint32 pid : kanataProcesses)
        if (!(status.launchState && status.launchState->pid == pid)) status.strayProcessIDs.append(pid);

    const quint16 port = status.service ? status.service->port : KanataService::port;
    // An answer on the port gives the layer; only without one is it worth asking which other
    // program listens there.
    if (const auto layer = KanataControlClient::currentLayerName(port)) {
        status.layer = *layer;
    } else if (const auto ports = environment.ports ? environment.ports : PlatformRegistry::shared().get<PortListeners>()) {
        status.portListener = portListenerOf(ports->listeners(port));
    }
    return status;
}
