#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// The running Quorlin listens on a local socket in the runtime folder; a later start, finding the
// single-instance lock taken, asks it to open its settings window and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // "<runtime folder>/quorlin.socket".
    static QString defaultSocketPath();

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when a running Quorlin answered and was asked to show its settings.
    bool askRunningInstanceToShowSettings(int timeoutMs = 2000);
    // Listens for later processes (a socket left by a process that died is replaced); false when it cannot.
    bool listen();
    QString socketPath() const { return m_socketPath; }

    std::function<void()> onShowSettings;

    static constexpr char showSettingsRequest[] = "show-settings\n";
    static constexpr char acknowledgement[] = "ok\n";

private:
    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
