/*
 * Joins the bodies into one JSON array, pipes it to a Node.js script and turns its exit code and
 * output into a report. `unavailable` should be asked first, as `violations` needs node to start.
 */
#include "Support/FeedbackPayloadSchema.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace FeedbackPayloadSchema {

QString unavailable(const QString& testsFolder) {
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) return QStringLiteral("Node.js (node) is not on PATH");
    if (!QFileInfo::exists(testsFolder + QStringLiteral("/node_modules/ajv/package.json")))
        return QStringLiteral("the npm package ajv is not installed (run npm ci in Tests/)");
    return {};
}

QString violations(const QString& testsFolder, const QList<QByteArray>& bodies) {
    QByteArray input = "[";
    // Bodies {"a":1} and {"b":2} are sent as [{"a":1},{"b":2}]; no bodies give [].
    for (qsizetype i = 0; i < bodies.size(); ++i) input += (i ? "," : "") + bodies[i];
    input += "]";
    QProcess node;
    // Puts error output into the report as well, so a crash of the script explains itself.
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStringLiteral("node"), {testsFolder + QStringLiteral("/Support/Feedback/validate-payloads.mjs")});
    if (!node.waitForStarted(30'000)) return QStringLiteral("node did not start");
    node.write(input);
    // Ends the script's standard input; a reader waiting for its end would otherwise hang.
    node.closeWriteChannel();
    if (!node.waitForFinished(120'000)) {
        node.kill();
        node.waitForFinished();
        return QStringLiteral("the validator did not finish");
    }
    const QString report = QString::fromUtf8(node.readAll());
    if (node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0) return {};
    // An empty result means success, so a silent failure needs a text of its own.
    return report.isEmpty() ? QStringLiteral("the validator failed") : report;
}

} // namespace FeedbackPayloadSchema
