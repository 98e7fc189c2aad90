#pragma once

#include "VoiceTranscription/Ondel/OndelClient.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class OndelEngine;

// The settings window's copy of the dictation engine's settings, models, model choices, vocabulary and status.
// Every change is an engine request followed by a full reload, so the copy always shows what the engine last
// answered; failures end up as `error` text. Main thread; each operation calls its `done` once, after its reload.
class OndelEngineStore : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    // Where the store reaches the engine: its client and whether the supervisor reports it running.
    struct Source {
        OndelClient* client = nullptr;
        std::function<bool()> isRunning;
    };

    explicit OndelEngineStore(OndelEngine& engine, QObject* parent = nullptr);
    explicit OndelEngineStore(Source source, QObject* parent = nullptr);
    ~OndelEngineStore() override;

    const QList<OndelSetting>& settings() const { return m_settings; }
    const QList<OndelModel>& models() const { return m_models; }
    const std::optional<OndelModelChoices>& modelChoices() const { return m_modelChoices; }
    const QList<OndelVocabularyTerm>& vocabulary() const { return m_vocabulary; }
    const std::optional<OndelStatus>& status() const { return m_status; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& installingModelId() const { return m_installingModelId; }
    // Counts the full reloads whose four reads all succeeded.
    int revision() const { return m_revision; }
    const std::optional<QString>& error() const { return m_error; }

    QList<OndelModel> installedModels() const;
    bool isPreparingModel() const;
    // The first setting with exactly this key.
    std::optional<OndelSetting> setting(const QString& key) const;
    // "Preparing", "Downloading 1.2 MB" or "Starting download" for a model on its way; none otherwise.
    std::optional<QString> modelProgress(const QString& id) const;
    // A byte count in decimal units ("1.2 MB").
    static QString byteCount(qint64 bytes);

    void refresh(Done done = {});
    void set(const QString& key, const OndelSettingValue& value, Done done = {});
    void useModel(const QString& id, const std::optional<QString>& language, Done done = {});
    void installModel(const QString& id, const std::optional<QString>& language, Done done = {});
    void addVocabulary(const QString& term, const QStringList& soundsLike, Done done = {});
    // Removes the term and adds it with the new spellings; when the addition fails it puts the term back with
    // the spellings it had.
    void replaceVocabulary(const QString& term, const QStringList& soundsLike, Done done = {});
    void removeVocabulary(const QString& term, Done done = {});

    // Whether the once-a-second progress watch runs.
    bool isWatchingProgress() const { return m_watching; }
    // Ends the progress watch (the pane does so when it is hidden); a later reload may start it again.
    void cancelProgressWatch();

    // Model switch limits and the watch's period; tests shorten them.
    double useModelTimeoutSeconds = 30;
    double useModelPollSeconds = 0.5;
    int progressIntervalMs = 1000;

Q_SIGNALS:
    void settingsChanged();
    void modelsChanged();
    void modelChoicesChanged();
    void vocabularyChanged();
    void statusChanged();
    void isLoadingChanged();
    void installingModelIdChanged();
    void revisionChanged();
    void errorChanged();

private:
    using Failure = std::optional<OndelClientError>;
    using Step = std::function<void(std::function<void(Failure)>)>;

    OndelClient& client() const { return *m_source.client; }
    bool engineRunning() const { return m_source.isRunning && m_source.isRunning(); }
    // Runs the steps one after the other; stops at the first failure unless `keepGoing`.
    void runSteps(QList<Step> steps, bool keepGoing, std::function<void(Failure)> done);
    // A change: the requests, the reload, then the label and the failure's description as `error`.
    void change(const QString& label, QList<Step> requests, Done done, Done last = {});
    void watchProgress();
    void refreshProgress(Done done);

    void setSettings(const QList<OndelSetting>& v);
    void setModels(const QList<OndelModel>& v);
    void setModelChoices(const std::optional<OndelModelChoices>& v);
    void setVocabulary(const QList<OndelVocabularyTerm>& v);
    void setStatus(const std::optional<OndelStatus>& v);
    void setLoading(bool v);
    void setInstallingModelId(const std::optional<QString>& v);
    void setError(const std::optional<QString>& v);

    Step settingsRead();
    Step modelsRead();
    Step vocabularyRead();
    Step statusRead();
    Step choicesRead();
    Step command(std::function<void(OndelClient::Done<void>)> send);

    Source m_source;
    QList<OndelSetting> m_settings;
    QList<OndelModel> m_models;
    std::optional<OndelModelChoices> m_modelChoices;
    QList<OndelVocabularyTerm> m_vocabulary;
    std::optional<OndelStatus> m_status;
    bool m_isLoading = false;
    std::optional<QString> m_installingModelId;
    int m_revision = 0;
    std::optional<QString> m_error;
    bool m_watching = false;
    quint64 m_watchGeneration = 0;
    QTimer m_progressTimer;
};
