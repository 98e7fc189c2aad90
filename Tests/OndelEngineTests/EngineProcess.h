#pragma once

#include "VoiceTranscription/Ondel/OndelClient.h"

#include "Support/PrivateSoundServer.h"
#include "Support/TestFolders.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// The built engine with a data folder of its own, on a private sound server whose default microphone is a pipe
// ("speak" writes into it). The client reads the engine's discovery file as Quorlin does.
class EngineProcess {
public:
    struct Options {
        bool soundServer = true;  // false: the engine finds no sound server
        bool microphone = true;   // false: the server has an output only (and so the monitor of that output)
        bool display = false;     // true: the engine gets the test's X display
        std::function<void(QProcessEnvironment&)> environment = nullptr;
    };

    EngineProcess();
    explicit EngineProcess(Options options);
    ~EngineProcess();

    bool soundServerRunning() const { return m_sound && m_sound->running(); }
    // Launches the engine and waits for its discovery file; false when it did not come up.
    bool start();
    // SIGTERM, then the wait for the exit; the exit status (-1 when it did not end normally).
    int terminate();
    void kill();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QString log();

    QString dataFolder() const { return m_data.path(); }
    QString file(const QString& name) const { return m_data.filePath(name); }
    QString discoveryFile() const { return file(QStringLiteral("local-api.json")); }
    QByteArray soundServer() const { return m_sound ? m_sound->server() : QByteArray(); }
    // Stops the sound server's process (SIGSTOP) until `resumeSoundServer`, as a server starved of processor time.
    void pauseSoundServer();
    void resumeSoundServer();
    OndelClient& client() { return *m_client; }

    // Writes speech PCM into the microphone, then enough silence that all of the speech has left the pipe.
    bool speak(const QByteArray& pcm);
    // Writes PCM into the microphone as it is.
    bool feed(const QByteArray& pcm);
    // Waits until the sound server has read everything written into the microphone.
    bool heard(int timeoutMs = 10000);
    qint64 pid() const { return m_process.processId(); }
    // One control command, as raw JSON, through the client.
    OndelResult<QJsonObject> command(const QJsonObject& command, int timeoutMs = 20000);

private:
    Options m_options;
    QTemporaryDir m_data;
    QTemporaryDir m_pipeFolder;
    std::unique_ptr<PrivateSoundServer> m_sound;
    QProcess m_process;
    std::unique_ptr<OndelClient> m_client;
};

// pocketsphinx's recording of "go forward ten meters" (pocketsphinx-testdata); empty when it is missing.
QByteArray goForwardSpeech();
bool speechModelInstalled();
