#pragma once

#include "Platform/Result.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Why a run of the Obsidian command line failed.
struct ObsidianCLIError {
    enum class Kind { launchFailed, nonZeroExit, binaryNotFound, timedOut, cancelled };
    Kind kind = Kind::binaryNotFound;
    int code = 0;        // nonZeroExit
    QString detail;      // nonZeroExit: the trimmed standard error; launchFailed: the start error
    QString errorDescription() const;
};

// The one place that runs the Obsidian command line: finds the program, remembers whether it answered "version",
// and runs one subcommand per child process (each value one argument, no shell). Every run ends within the
// time limit, after which the child is killed. Main thread.
class ObsidianCLI : public QObject {
    Q_OBJECT
public:
    using Locator = std::function<std::optional<QString>()>;
    using Done = std::function<void(Result<QString, ObsidianCLIError>)>;
    static constexpr int defaultTimeoutMs = 15000;

    // `locate` empty: "obsidian" on the search path.
    explicit ObsidianCLI(Locator locate = {}, int timeoutMs = defaultTimeoutMs, QObject* parent = nullptr);
    static ObsidianCLI& shared();

    bool isAvailable() const { return m_verified; }
    bool checkedAvailability() const { return m_checkedAvailability; }
    std::optional<QString> resolvedBinaryPath() const { return m_resolvedBinaryPath; }
    void resetAvailability();
    // Probes once per reset; `done` runs when the probe has ended (at once when nothing is probed).
    void checkAvailability(std::function<void()> done = {});

    // Runs one subcommand; "vault=<vault>" comes first when a non-empty vault is given. `done` runs once, later,
    // on the main thread. The returned handle stops the run (see cancel).
    QPointer<QProcess> run(const QStringList& arguments, const std::optional<QString>& vault, Done done);
    // Stops a run: its `done` gets `cancelled` at once and the child is killed.
    static void cancel(const QPointer<QProcess>& run);

    QPointer<QProcess> search(const QString& query, const std::optional<QString>& vault, int limit, Done done);
    void appendToDaily(const QString& text, const std::optional<QString>& vault, Done done);
    void createNote(const QString& name, const std::optional<QString>& content, const std::optional<QString>& vault,
                    Done done);
    void openNote(const QString& file, const std::optional<QString>& vault, Done done);
    void openNotePath(const QString& path, const std::optional<QString>& vault, Done done);
    void listVaults(Done done);

    // The arguments handed to the program for a run.
    static QStringList argumentList(const QStringList& arguments, const std::optional<QString>& vault);

private:
    std::optional<QString> detectBinary() const;

    Locator m_locate;
    int m_timeoutMs;
    std::optional<QString> m_resolvedBinaryPath;
    bool m_checkedAvailability = false;
    bool m_verified = false;
};
