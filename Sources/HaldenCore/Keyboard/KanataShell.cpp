/*
 * Runs a child program to its end or its time limit and hands back its merged output as text, and
 * condenses such text to a short line for messages. In run, a start failure, a time-out, a crash
 * and a normal exit each return at their own point, so status -1 marks the first three. lastLines
 * works on any text and keeps no state.
 */
#include "HaldenCore/Keyboard/KanataShell.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

namespace KanataShell {

namespace {

QString decode(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isHorizontalSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

} // namespace

Result run(const QString& executablePath, const QStringList& arguments,
           const std::optional<QMap<QString, QString>>& environment, std::chrono::milliseconds timeout) {
    QProcess process;
    process.setProgram(executablePath);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    if (environment) {
        QProcessEnvironment env;
        for (auto it = environment->begin(); it != environment->end(); ++it) env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
    }
    process.start();
    // Without a started process there is no output to read, so Qt's error text takes its place.
    if (!process.waitForStarted(-1)) return Result{-1, process.errorString(), false};

    // waitForFinished reads the pipe while it waits, so a child with a large output never blocks on it.
    if (!process.waitForFinished(int(timeout.count()))) {
        process.terminate();
        if (!process.waitForFinished(int(killGrace.count()))) {
            process.kill();
            process.waitForFinished(-1);
        }
        QString output = decode(process.readAll());
        // The time-out sentence gets a line of its own, so that lastLines with a count of 1
        // returns just that sentence.
        if (!output.isEmpty() && !output.endsWith(QLatin1Char('\n'))) output += QLatin1Char('\n');
        output += QStringLiteral("%1 did not finish within %2 seconds.")
                      .arg(executablePath)
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
        return Result{-1, output, true};
    }
    const QString output = decode(process.readAll());
    // After a crash exitCode has no meaning, so -1 stands in for it, while the output up to then
    // is kept.
    if (process.exitStatus() != QProcess::NormalExit) return Result{-1, output, false};
    return Result{process.exitCode(), output, false};
}

QString lastLines(const QString& text, int count) {
    QStringList pieces;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        qsizetype a = start, b = end;
        while (a < b && isHorizontalSpace(text[a])) ++a;
        while (b > a && isHorizontalSpace(text[b - 1])) --b;
        // Blank pieces are dropped here, including the empty one between the "\r" and "\n" of a
        // CRLF pair.
        if (b > a) pieces.append(text.mid(a, b - a));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            take(i);
            start = i + 1;
        }
    }
    // Text after the last line break is a line too; the loop alone would lose it.
    take(text.size());
    if (count < 0) count = 0;
    // For "a\n\n b \nc" the pieces are a, b and c; a count of 2 drops one and gives "b c".
    if (pieces.size() > count) pieces = pieces.mid(pieces.size() - count);
    return pieces.join(QLatin1Char(' '));
}

} // namespace KanataShell
