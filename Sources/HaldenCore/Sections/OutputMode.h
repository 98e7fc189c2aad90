#pragma once

#include <QString>

// How an AI action delivers its result; stored as text in the action.
enum class OutputMode { replaceClipboard, showPreview, explainedPreview };

QString rawConfigValue(OutputMode mode);
// Exact, case-sensitive; every unknown text (the empty one included) gives replaceClipboard.
OutputMode outputModeFromConfigValue(const QString& text);
