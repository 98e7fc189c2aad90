#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// Decides whether typed text is a web address; turns a bare domain into one.
namespace WebURL {

// File-name extensions never taken for a top-level label.
const QSet<QString>& fileExtensions();

std::optional<QUrl> validatedHTTPURL(const QString& text);
// The trimmed text when it already is a valid http or https address.
std::optional<QString> exactWebURLString(const QString& text);
// "https://" + the trimmed text when it is a bare domain, optionally with a path.
std::optional<QString> bareDomainURLString(const QString& text);

// Why a stored site address (a web-site shortcut, a web-search site) must not be opened: anything but http and
// https with a host. None when it may be opened; otherwise the message the user reads, naming the scheme.
std::optional<QString> siteAddressRefusal(const QUrl& url);

} // namespace WebURL
