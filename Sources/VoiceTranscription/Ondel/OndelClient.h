#pragma once

#include "HaldenCore/Network/BoundedReply.h"
#include "VoiceTranscription/Ondel/OndelClientError.h"
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The one client of the dictation engine's loopback control protocol. Every request reads the discovery file
// ("local-api.json": port and bearer token) again, so the client follows the engine across restarts and keeps no
// connection state. Main thread; every answer arrives later on the main thread, never inside the call.
class OndelClient : public QObject {
    Q_OBJECT
public:
    template <class T> using Done = std::function<void(OndelResult<T>)>;

    // Transfer time-outs in seconds.
    struct Timeouts {
        double health = 2;
        double command = 15;
        double stop = 70;
    };

    explicit OndelClient(QString discoveryFile, QObject* parent = nullptr);
    ~OndelClient() override;

    // The process-wide client on "local-api.json" in the engine's data folder.
    static OndelClient& shared();

    const QString& discoveryFile() const { return m_discoveryFile; }
    Timeouts timeouts;
    // A longer answer (settings, models, vocabulary, a transcript) ends the request with a transport error.
    qint64 maxAnswerBytes = AnswerLimits::maxBodyBytes;

    // GET "/health": true exactly on HTTP 200; every failure is false.
    void isRunning(std::function<void(bool)> done);

    void settings(Done<QList<OndelSetting>> done);
    void setSetting(const QString& key, const OndelSettingValue& value, Done<void> done);
    void models(Done<QList<OndelModel>> done);
    void modelChoices(const std::optional<QString>& language, Done<OndelModelChoices> done);
    // "model-use", then the status until it names the model without "preparing" or the time-out passes
    // (`modelNotReady`). The first check follows the command at once. A poll whose `context` is destroyed ends
    // without an answer.
    void useModel(const QString& model, const std::optional<QString>& language, double timeoutSeconds,
                  double pollIntervalSeconds, Done<void> done, QObject* context = nullptr);
    void installModel(const QString& model, const std::optional<QString>& language, Done<void> done);
    void status(Done<OndelStatus> done);
    void vocabulary(Done<QList<OndelVocabularyTerm>> done);
    void addVocabulary(const QString& term, const QStringList& soundsLike, Done<void> done);
    void removeVocabulary(const QString& term, Done<void> done);
    void pasteLast(Done<void> done);
    void meetingRecord(const std::optional<QString>& title, Done<void> done);
    void meetingStop(Done<void> done);
    void annotateStart(Done<void> done);
    void annotateStop(Done<void> done);
    void annotateToggle(Done<void> done);
    void startDictation(bool raw, const std::optional<QString>& model, const std::optional<QString>& language,
                        Done<void> done);
    // The transcript; "text" missing or not text gives the empty transcript.
    void stopDictation(Done<QString> done);
    // A refusal "not-recording" counts as success.
    void cancelDictation(Done<void> done);
    // Keeps the engine's pill on screen for `seconds` (whole milliseconds on the wire) or until a release.
    void holdHUD(double seconds, Done<void> done);
    void releaseHUD(HUDOutcome outcome, Done<void> done);

    // One command: "version" 4 is added, the reply's envelope is checked, the whole reply object returned.
    void control(QJsonObject command, const std::optional<QString>& expecting, double timeoutSeconds,
                 Done<QJsonObject> done);

private:
    struct Exchange {
        int status = 0;
        QByteArray body;
    };
    void request(const QString& path, const std::optional<QByteArray>& body, double timeoutSeconds,
                 Done<Exchange> done);
    void command(QJsonObject command, Done<void> done);
    void pollModel(const QString& model, QDeadlineTimer deadline, double pollIntervalSeconds, Done<void> done,
                   QPointer<QObject> context, bool hasContext);
    // Calls `done` from the event loop, never inside the caller's frame.
    template <class T> void later(Done<T> done, OndelResult<T> result);

    QString m_discoveryFile;
    QNetworkAccessManager* m_network;
};
