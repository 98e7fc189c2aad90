#pragma once

#include <QString>

// The answer envelope every client wraps around `complete`: the model is asked to put its result between
// <output> tags, and the result is cut out of the reply.
namespace AIOutput {

// Appended to the system prompt (180 characters, no final line feed).
QString responseFormatBlock();
QString withResponseFormat(const QString& systemPrompt);
QString inputEnvelope(const QString& userContent); // "<input>\n" + content + "\n</input>"

// The content of the last qualifying <output> envelope; else, for a reply ending in </input>, that of the
// <input> envelope; else the reply unchanged.
QString extract(const QString& reply);

// Characters as a person counts them (grapheme clusters; CR LF is one).
qint64 userPerceivedLength(const QString& text);

} // namespace AIOutput
