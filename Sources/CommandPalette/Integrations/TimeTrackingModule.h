#pragma once

#include "CommandPalette/Integrations/IntegrationHTTPClient.h"
#include "CommandPalette/Integrations/TimeTrackingParser.h"
#include "HaldenCore/Palette/CommandItem.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/TimeTrackingConfig.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

// The module's failures, each with the text it shows.
struct TimeTrackingError {
    enum class Kind { server, notConfigured, unreachable, wrongAccount };
    Kind kind = Kind::server;
    QString message;
    QString description() const;
    static TimeTrackingError server(QString message) { return {Kind::server, std::move(message)}; }
};

// The body of one time entry.
struct TimeEntryRequest {
    QString projectId;
    int duration = 0;
    QString date;
    QString start;
    std::optional<QString> note;
    QByteArray json() const; // compact; "note" only when there is one
    bool operator==(const TimeEntryRequest&) const = default;
};

// Logs worked time to the Brenmark dashboard from the palette's "tt " filter. Main thread only.
class HaldenHUD;

class TimeTrackingModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("timeTracking");
    static inline const QString refreshActionId = QStringLiteral("timeTracking.refresh");
    static constexpr int requestTimeoutMs = 10000;

    struct ProjectsState {
        enum class Kind { idle, loading, loaded, failed };
        Kind kind = Kind::idle;
        QList<TimeTrackingProject> projects; // loaded
        QString message;                     // failed
    };

    struct Dependencies {
        std::function<QDateTime()> now;
        HaldenHUD* hud = nullptr; // where logged time and failures are told; the shared display when none
        int timeoutMs = requestTimeoutMs;
        static Dependencies standard();
    };

    explicit TimeTrackingModule(Dependencies dependencies = Dependencies::standard(), QObject* parent = nullptr);

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Time Tracking"); }
    void activate() override { refreshProjects(); }
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override { return {}; }
    void handleShortcut(const QString& id) override;

    // The rows for the text typed after the trigger; none while the module is off.
    QList<CommandItem> searchItems(const QString& query);
    const ProjectsState& projectsState() const { return m_state; }

    // The "timeTracking" section, handed in at start and on each change; fetches and logs go to its dashboard.
    void apply(const TimeTrackingConfig& section) { m_config = section; }
    const TimeTrackingConfig& config() const { return m_config; }

    // Called after every applied project fetch.
    std::function<void()> onProjectsChanged;

    using Done = std::function<void(Result<QByteArray, TimeTrackingError>)>;
    void connectedUser(const QString& baseURL, std::function<void(Result<QString, TimeTrackingError>)> done);
    void openProjects(const QString& baseURL, std::function<void(Result<QList<TimeTrackingProject>, TimeTrackingError>)> done);
    void log(const TimeEntryRequest& request, const QString& baseURL, std::function<void(Result<void, TimeTrackingError>)> done);

    static std::optional<QUrl> endpoint(const QString& path, const QString& baseURL);
    static QString errorMessage(const QByteArray& body, int status);

private:
    void refreshProjects();
    void refreshProjectsIfStale();
    QList<CommandItem> rows(const QString& query, const QList<TimeTrackingProject>& projects);
    void send(const QByteArray& method, const QString& path, const std::optional<QByteArray>& body, const QString& baseURL, Done done);

    Dependencies m_deps;
    HaldenHUD* m_hud;
    TimeTrackingConfig m_config;
    ProjectsState m_state;
    std::optional<QDateTime> m_lastAttempt;
    int m_generation = 0;
    QHash<QString, QPair<TimeEntryRequest, QString>> m_pendingLogs;
};
