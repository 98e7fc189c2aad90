/*
 * Chooses the sentence from the URL's scheme, compared in lower case.
 */
#include "Platform/OpenFailure.h"

namespace OpenFailure {

QString message(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return QStringLiteral("No web browser answered. Choose a default web browser in the desktop's settings.");
    // A URL without a scheme, such as a bare path, counts as a file; "mailto:" goes on to the last
    // sentence.
    if (url.isLocalFile() || scheme.isEmpty())
        return QStringLiteral("No file manager answered. Choose a default file manager in the desktop's settings.");
    return QStringLiteral("No application answered \"%1\" links.").arg(scheme);
}

} // namespace OpenFailure
