#pragma once

#include "CommandPalette/Views/AIAnswerWebEngine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include <map>

class RemoteAnswerPage;

// The answer engine as a program of its own (QuorlinAnswerEngine), so that shutting it down gives back all its
// memory: started for the first page or by prepare(), ended by shutDown() (its input closes; the page processes
// it started end with it). Each page is a window of the program, embedded in the answer view. When the program
// ends on its own (a crash) while pages are open, it is started again and each page made anew, whose view then
// sends its content again; ending again within `restartWindow` of that, its pages are lost instead.
class AnswerEngineProcess : public QObject, public AIAnswerWebEngine {
public:
    static constexpr int restartWindowMs = 30000;

    explicit AnswerEngineProcess(QString program, QObject* parent = nullptr);
    ~AnswerEngineProcess() override;

    // The program beside the application (its lib folder), else where this build put it; empty when neither.
    static QString findProgram();

    void setLinkOpener(std::function<void(const QUrl&)> opener) override { m_opener = std::move(opener); }
    std::unique_ptr<AIAnswerWebPage> createPage(QWidget* parent, AIAnswerWebPage::Callbacks callbacks) override;
    void prepare() override;
    void shutDown() override;
    // The running program's process id; 0 when none runs.
    qint64 processId() const;

    // For the pages.
    void send(QJsonObject command);
    void forget(int id) { m_pages.erase(id); }

private:
    void start();
    void readEvents();
    void handle(const QJsonObject& event);
    void ended(QProcess* process);
    void restart();
    QJsonObject pageCommandFor(int id, const QWidget* parent) const;

    QString m_program;
    QPointer<QProcess> m_process;
    QByteArray m_buffer;
    std::map<int, RemoteAnswerPage*> m_pages;
    int m_lastId = 0;
    std::function<void(const QUrl&)> m_opener;
    QElapsedTimer m_restarted; // since the last start after a crash
    bool m_ending = false;     // the application quits: an ending program stays ended
};
