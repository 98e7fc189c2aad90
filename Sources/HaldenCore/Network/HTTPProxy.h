#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include "Platform/Result.h"

#include <optional>

// The HTTP proxy the environment names, read as Qt's network access reads it.
namespace HTTPProxy {

struct Endpoint {
    QString host;
    int port = 8080;
    QString user;
    QString password;
};

// https_proxy for https addresses, http_proxy for http ones and when https_proxy is unset ("host:port" or
// "http://[user:password@]host[:port]"). None for loopback hosts, for hosts no_proxy names (comma-separated
// host or domain suffixes, "*" for all). A proxy of another kind (socks5://...) is an error: going direct would
// bypass the proxy the user set.
Result<std::optional<Endpoint>, QString> forURL(const QUrl& url, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace HTTPProxy
