/*
 * Builds an error's text by putting the feature into the sentence for its kind; the detail is
 * appended after that substitution, so percent signs in it stay literal.
 */
#include "Platform/PlatformError.h"

QString PlatformError::description() const {
    QString text;
    switch (kind) {
    case Kind::notAvailable: text = QStringLiteral("%1 is not available on this system.").arg(feature); break;
    case Kind::permissionDenied: text = QStringLiteral("%1: permission denied.").arg(feature); break;
    case Kind::failed: text = QStringLiteral("%1 failed.").arg(feature); break;
    case Kind::timedOut: text = QStringLiteral("%1 timed out.").arg(feature); break;
    }
    if (!detail.isEmpty()) text += QLatin1Char(' ') + detail;
    return text;
}

