#pragma once

#include <QString>
#include <QUrl>

// What a person reads when nothing on the desktop took an address: web addresses need a browser, files and
// folders a file manager, other schemes an application that handles them.
namespace OpenFailure {
QString message(const QUrl& url);
} // namespace OpenFailure
