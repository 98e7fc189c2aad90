#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The JSON Schema of feedback submission bodies (Support/Feedback/payload.schema.json), checked with ajv under
// Node.js. `testsFolder` is the Tests folder of the checkout (its node_modules holds ajv).
namespace FeedbackPayloadSchema {

// Why the validator cannot run (for GTEST_SKIP), or empty.
QString unavailable(const QString& testsFolder);
// Empty when every body fits the schema, else the validator's report.
QString violations(const QString& testsFolder, const QList<QByteArray>& bodies);

} // namespace FeedbackPayloadSchema
