/*
 * Finds a command-line display tool and runs it once per request, blocking the calling thread
 * until it ends or the time limit passes. detect() yields the location that run() takes, and
 * neither keeps a process between calls. A failed start, a timeout and output that is not UTF-8
 * come back as failures; other output is returned as trimmed text.
 */
#include "BetterDisplayIntegration/CommandLineDisplayUtility.h"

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
    for (const QString& candidate : m_options.candidates) {
        const QFileInfo file(candidate);
        // The first match wins. Directories can carry the executable permission too, hence the
        // test for a file.
        if (file.isFile() && file.isExecutable()) return Location{candidate, Transport::outsideTool};
    }
    const QString found = QStandardPaths::findExecutable(m_options.programName, m_options.searchPath);
    if (found.isEmpty()) return std::nullopt;
    return Location{found, Transport::outsideTool};
}

DisplayUtility::Answer CommandLineDisplayUtility::run(const Location& at, const QStringList& arguments) {
    const QString feature = QStringLiteral("Display tool");
    // One deadline covers both waits: with a limit of 10000 ms, a start that takes 400 ms leaves
    // 9600 ms for the answer.
    QDeadlineTimer deadline(m_options.timeoutMs);
    QProcess process;
    process.setProgram(at.place);
    process.setArguments(arguments);
    // A tool that reads its input meets the end at once and does not sit waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // A spent deadline gives 0, raised here to one last millisecond; a negative wait would mean no
    // limit.
    if (!process.waitForStarted(qMax<qint64>(1, deadline.remainingTime()))) {
        // Taken before kill(), which may set another error.
        const QString error = process.errorString();
        qCCritical(lcDisplayTool, "Failed to run BetterDisplay CLI: %s", qUtf8Printable(error));
        process.kill();
        process.waitForFinished(1000);
        return failure(PlatformError::failed(feature, QStringLiteral("the display tool could not be started (%1)").arg(error)));
    }
    if (!process.waitForFinished(qMax<qint64>(1, deadline.remainingTime()))) {
        qCWarning(lcDisplayTool, "BetterDisplay CLI gave no answer within %d ms; stopped it", m_options.timeoutMs);
        process.kill();
        // Gives the killed process up to a second to end before the QProcess is destroyed on
        // return.
        process.waitForFinished(1000);
        return failure(PlatformError{PlatformError::Kind::timedOut, feature,
                                     QStringLiteral("the display tool gave no answer within %1 s").arg(m_options.timeoutMs / 1000.0)});
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(process.readAllStandardOutput());
    // Bytes that are not valid UTF-8 make the whole answer a failure, so replacement characters
    // are not passed on.
    if (decoder.hasError()) return failure(PlatformError::failed(feature, QStringLiteral("the display tool's answer is not text")));
    return text.trimmed();
}
