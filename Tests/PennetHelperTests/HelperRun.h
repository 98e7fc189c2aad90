/*
 * Runs the helper as a child process, gives it all its input at once, waits for its end and
 * returns its output and exit status for tests to compare.
 */
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// One run of the built helper, as a caller sees it.
struct HelperOutcome {
    QByteArray out;
    QByteArray err;
    // Also -1 after a crash, a failed start or a kill at the timeout.
    int status = -1;
    bool finished = false;

    // Output ending in a newline splits into an empty last piece, which is dropped: "a\n\n" gives
    // "a" and one blank line.
    QList<QByteArray> lines() const {
        QList<QByteArray> all = out.split('\n');
        if (!all.isEmpty() && all.last().isEmpty()) all.removeLast();
        return all;
    }
    // A line past the end, or one that is not a JSON object, gives an empty object.
    QJsonObject object(qsizetype line = 0) const { return QJsonDocument::fromJson(lines().value(line)).object(); }
    QJsonArray array(qsizetype line = 0) const { return QJsonDocument::fromJson(lines().value(line)).array(); }
};

// `environment` may change the helper's environment before it starts.
inline HelperOutcome runPennetHelper(const QStringList& arguments,
                                     const std::function<void(QProcessEnvironment&)>& environment = {},
                                     const QByteArray& input = {}, int timeoutMs = 120000,
                                     const QString& program = QStringLiteral(PENNET_HELPER_PATH)) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (environment) environment(env);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    HelperOutcome outcome;
    if (!process.waitForStarted(10000)) return outcome;
    if (!input.isEmpty()) process.write(input);
    // Data still queued is written first; without the close, a helper reading to the end of its
    // input would wait until the timeout.
    process.closeWriteChannel();
    outcome.finished = process.waitForFinished(timeoutMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // Read after a timeout too, so a failing test can show what came before the kill.
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return outcome;
}

inline QByteArray helperErrorLine(const QString& message) { return "pennet-helper: " + message.toUtf8() + '\n'; }
