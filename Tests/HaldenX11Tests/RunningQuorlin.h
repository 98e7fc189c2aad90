/*
 * Starts the built executable as a child process on private folders and gathers what it prints, so
 * that a test can wait for a text in its output. The process starts in the constructor, and its
 * output grows as the event loop delivers it. The caller's temporary folder has to outlive the
 * object, since the running child uses its paths.
 */
#pragma once

#include "Support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The built Quorlin executable, started as a user would in a private home.
inline QString quorlinExecutable() { return QStringLiteral(QUORLIN_EXECUTABLE); }

// A private home: configuration, data, cache and runtime folders all inside one temporary folder.
inline QProcessEnvironment isolatedEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    QDir().mkpath(home.filePath("run"));
    // Owner only, as the XDG rules ask of a runtime folder.
    QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    // The child then picks its Qt platform itself instead of inheriting the tests' choice.
    env.remove("QT_QPA_PLATFORM");
    return env;
}

class RunningQuorlin {
public:
    explicit RunningQuorlin(const QTemporaryDir& home, QProcessEnvironment env = {}) {
        // An empty env stands for the isolated one; a test passes its own to share it with other
        // processes.
        process.setProcessEnvironment(env.isEmpty() ? isolatedEnvironment(home) : env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] { output += QString::fromUtf8(process.readAll()); });
        clock.start();
        process.start(quorlinExecutable(), {});
    }
    ~RunningQuorlin() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Searches everything gathered since the start, so text that came before the call counts too.
    bool waitForOutput(const QString& text, int timeoutMs = 15000) {
        return waitUntil([&] { return output.contains(text); }, timeoutMs);
    }
    qsizetype count(const QString& text) const { return output.count(text); }

    QProcess process;
    QString output;
    QElapsedTimer clock;
};
