/*
 * Finds an outside command-line program and runs it once per command, returning its trimmed
 * standard output. detect() yields the location that run() then starts, and both read their
 * settings from m_options. run() blocks its caller and keeps no process once it returns.
 */
#include "Platform/CommandLineDisplayUtility.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcDisplayTool, "com.quorlin.app.BetterDisplayClient")

QStringList CommandLineDisplayUtility::defaultCandidates() {
    return {QStringLiteral("/opt/homebrew/bin/betterdisplaycli"), QStringLiteral("/usr/local/bin/betterdisplaycli"),
            QStringLiteral("/Applications/BetterDisplay.app/Contents/MacOS/BetterDisplay")};
}

std::optional<DisplayUtility::Location> CommandLineDisplayUtility::detect() {
    // The fixed candidates win, in list order; the search path is consulted only when none is an
    // executable file.
    for (const QString& candidate : m_options.candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable()) return Location{candidate, Transport::outsideTool};
    }
    const QString found = QStandardPaths::findExecutable(m_options.programName, m_options.searchPath);
    if (found.isEmpty()) return std::nullopt;
    return Location{found, Transport::outsideTool};
}

std::optional<QString> CommandLineDisplayUtility::run(const Location& at, const QStringList& arguments) {
    // One time budget covers both waits: with 1000 ms, a start that takes 300 leaves 700 for the
    // answer.
    QDeadlineTimer deadline(m_options.timeoutMs);
    QProcess process;
    process.setProgram(at.place);
    process.setArguments(arguments);
    // Reading the null device gives end of file at once, so a program that asks for input can't
    // wait for it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(qMax<qint64>(1, deadline.remainingTime()))) {
        qCCritical(lcDisplayTool, "Failed to run BetterDisplay CLI: %s", qUtf8Printable(process.errorString()));
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (!process.waitForFinished(qMax<qint64>(1, deadline.remainingTime()))) {
        qCWarning(lcDisplayTool, "BetterDisplay CLI gave no answer within %d ms; stopped it", m_options.timeoutMs);
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(process.readAllStandardOutput());
    // Output that isn't valid UTF-8 counts as no answer, while empty output is a valid, empty one.
    if (decoder.hasError()) return std::nullopt;
    return text.trimmed();
}
