#pragma once

#include "HaldenCore/Keyboard/KanataDiagnosis.h"
#include "HaldenCore/Keyboard/KanataLaunchState.h"
#include "HaldenCore/Keyboard/KanataService.h"
#include "Platform/PortListeners.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ProcessTable;

// What a probe looks at; tests point it at their own files and fakes.
struct KanataProbeEnvironment {
    KanataService::Locations service = KanataService::systemLocations();
    QString driverDevice = QString::fromLatin1(KanataDriver::devicePath);
    std::optional<QString> bundled;          // none: bundledBinary()
    QStringList searchPath;                  // empty: PATH
    std::optional<QList<KanataService::UnitFolder>> unitFolders; // none: the standard ones
    std::function<std::optional<KanataLaunchState>()> launchState; // empty: systemctl
    std::shared_ptr<ProcessTable> processes; // null: the registry's
    std::shared_ptr<PortListeners> ports;    // null: the registry's
};

// One snapshot of kanata, its background service, the output device and the layout file.
struct KanataStatus {
    std::optional<QString> binary;        // the service's executable when it is executable, else the source one
    std::optional<QString> version;
    std::optional<QString> sourceBinary;  // what set-up or an update would install
    std::optional<QString> sourceVersion;
    bool serviceCopyMatchesSource = true;
    KanataCompatibility sourceCompatibility;
    std::optional<QString> sourceRequiredDriver;
    std::optional<QString> driverVersion; // "uinput" when the device exists
    std::optional<QString> requiredDriver;
    KanataCompatibility compatibility;
    bool driverDaemonRunning = false;     // the device is there (the kernel serves it)
    std::optional<KanataService::Definition> service;
    std::optional<KanataLaunchState> launchState;
    QString configFile;
    bool configExists = false;
    std::optional<QString> layer; // present: kanata answers on its control port
    QList<qint32> strayProcessIDs;
    std::optional<KanataDiagnosis> diagnosis;
    QList<KanataCompetingJob> competingJobs;
    std::optional<QString> serviceOwner; // owner of the restart-request file
    std::optional<QString> portListener; // "<command> (pid <n>)" of another process on the control port

    bool isRemapping() const;
    // Why kanata isn't remapping when no diagnosis says more, in the words every surface uses for the state:
    // "Kanata isn't installed." without a kanata program, "Kanata is running but not answering on port <n>."
    // when a kanata process is there, else "Kanata isn't running.".
    QString notRunningReason() const;
    static inline const QString notInstalledText = QStringLiteral("Kanata isn't installed.");
    bool installBreaksDriver() const;
    bool serviceNeedsUpdate() const;
    bool operator==(const KanataStatus&) const = default;


    // Blocks (commands, files, up to 2 s on the control port); never fails. Not on the interface thread.
    static KanataStatus probe(const QString& home);
    static KanataStatus probe(const QString& home, const KanataProbeEnvironment& environment);

    static QString configFileFor(const std::optional<KanataService::Definition>& service, const QString& home);
    static std::optional<QString> resolveBinary(const std::optional<KanataService::Definition>& service,
                                                const QString& home, const KanataProbeEnvironment& environment = {});
    static std::optional<QString> findSourceBinary(const QString& home, const QString& bundled,
                                               const QStringList& searchPath = {});
    // "kanata" beside the application's executable.
    static QString bundledBinary();

    static std::optional<QString> parseVersion(const QString& output);
    // "<command> (pid <n>)" of the first listener that is not kanata, or none.
    static std::optional<QString> portListenerOf(const QList<PortListeners::Listener>& listeners);

    // Reading kanata's words.
    static std::optional<KanataDiagnosis> diagnose(const QString& log, quint16 port = KanataService::port);
    static QString checkSummary(const QString& output);
    static std::optional<std::pair<int, int>> majorMinor(const std::optional<QString>& version);
    // Without the device: incompatible; a version without major and minor: unknown; else whether the group
    // "uinput" may read and write the device.
    static KanataCompatibility compatibilityOf(const std::optional<QString>& kanataVersion,
                                             const std::optional<QString>& driverVersion, bool deviceAccessible);

    // The GNU build identifier of an ELF executable (from its first 64 KiB), or none.
    static std::optional<QByteArray> buildID(const QString& path);
    // Equal build identifiers, or equal contents when either file has none.
    static bool sameBuild(const QString& a, const QString& b);
    static QString readTail(const QString& path, qint64 bytes);
};
