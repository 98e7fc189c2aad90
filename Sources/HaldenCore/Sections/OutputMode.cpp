/*
 * Converts an output mode to its configuration text and back. Both directions fall back to
 * replaceClipboard, so a value outside the enumerators or an unrecognised text still gives a
 * usable result.
 */
#include "HaldenCore/Sections/OutputMode.h"

QString rawConfigValue(OutputMode mode) {
    switch (mode) {
    case OutputMode::replaceClipboard: return QStringLiteral("replaceClipboard");
    case OutputMode::showPreview: return QStringLiteral("showPreview");
    case OutputMode::explainedPreview: return QStringLiteral("explainedPreview");
    }
    return QStringLiteral("replaceClipboard");
}

OutputMode outputModeFromConfigValue(const QString& text) {
    if (text == QLatin1String("showPreview")) return OutputMode::showPreview;
    if (text == QLatin1String("explainedPreview")) return OutputMode::explainedPreview;
    return OutputMode::replaceClipboard;
}
