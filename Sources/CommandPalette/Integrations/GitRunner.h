#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Runs git in a repository folder without blocking the main thread: "git -C <folder> <arguments...>",
// arguments passed as a list (no shell), no terminal prompts, and a time-out after which the process is killed.
// The outcome (true when git exited with status 0) reaches the completion on the main thread.
class GitRunner : public QObject {
    Q_OBJECT
public:
    explicit GitRunner(QObject* parent = nullptr);

    static constexpr int defaultTimeoutMs = 60'000;

    void setExecutable(const QString& path) { m_executable = path; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // `label` names the step in log lines only ("Pull", "Commit").
    void run(const QStringList& arguments, const QString& folder, const QString& label,
             std::function<void(bool)> completion = {});

private:
    QString m_executable = QStringLiteral("/usr/bin/git");
    int m_timeoutMs = defaultTimeoutMs;
};
