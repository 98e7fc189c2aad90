#pragma once

#include "Platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where Espanso is: its program, version, configuration folder and runtime folder.
struct EspansoSetup {
    std::optional<QString> binary;
    std::optional<QString> version;
    QString configDirectory;
    std::optional<QString> runtimeDirectory;

    QString matchDirectory() const { return configDirectory + QStringLiteral("/match"); }
    QString matchesFile() const { return configDirectory + QStringLiteral("/match/base.yml"); }
    QString settingsFile() const { return configDirectory + QStringLiteral("/config/default.yml"); }
    std::optional<QString> logFile() const;
    QStringList watchedFolders() const { return {matchDirectory(), configDirectory + QStringLiteral("/config")}; }
    static const QStringList& fileExtensions(); // "yml", "yaml"
    static const QStringList& firstRunMarkers();

    // The program: "espanso" on the search path (empty: PATH), then /usr/local/bin/espanso, then
    // ~/.local/bin/espanso. Without one nothing is run. Blocks; not on the interface thread.
    static EspansoSetup discover();
    static EspansoSetup discover(const QString& home, const QStringList& searchPath);
    static std::optional<QString> findBinary(const QString& home, const QStringList& searchPath);
    static std::pair<std::optional<QString>, std::optional<QString>> parsePaths(const QString& output);
    static std::optional<QString> parseVersion(const QString& output);

    // Marks Espanso's first-run screens as seen (markers in "<runtime>/kvs"); stops at the first failure.
    Result<void, QString> skipFirstRunScreens() const;
    // base.yml and default.yml (whether they exist or not), then every YAML file below the match folder and in
    // the settings folder; standardised, unique, sorted.
    QStringList watchedFiles() const;

    bool operator==(const EspansoSetup&) const = default;
};

// Runs the espanso program. Everything blocks; not on the interface thread.
namespace EspansoCLI {

struct Output {
    qint32 status = 0;
    QString output; // standard output as read
    QString error;  // standard error, trimmed
    // The last non-empty line of the error text, else of the output, else "exit code <status>".
    QString message() const;
};

// Standard output and error go to temporary files that are removed on every path. After `timeoutSeconds` the
// program gets SIGTERM, and SIGKILL 2 s later. None when it could not be started.
std::optional<Output> run(const QString& executable, const QStringList& arguments, double timeoutSeconds);

bool isRunning(const QString& executable);
// Espanso's systemd user unit exists in the home folder and systemctl --user calls it enabled.
bool isServiceRegistered(const QString& home);
// None on success, else a text for the user.
std::optional<QString> start(const QString& executable);
std::optional<Output> restart(const QString& executable);
std::optional<QList<QStringList>> loadedTriggers(const QString& executable);
std::optional<QList<QStringList>> parseMatchList(const QByteArray& json);

} // namespace EspansoCLI

// Whether Espanso reports the secure-input mode, and who holds it (read from the end of its log).
struct EspansoSecureInput {
    bool on = false;
    std::optional<QString> app;

    static EspansoSecureInput off() { return {}; }
    static EspansoSecureInput heldBy(std::optional<QString> app) { return {true, std::move(app)}; }
    static EspansoSecureInput read(const QString& log, qint64 maxBytes);
    static EspansoSecureInput parse(const QString& log);
    bool operator==(const EspansoSecureInput&) const = default;
};
