#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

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
// host or domain suffixes, "*" for all), or when the variable names a proxy of another kind.
std::optional<Endpoint> forURL(const QUrl& url, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace HTTPProxy
