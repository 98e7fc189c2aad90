/*
 * Decides from environment variables whether a URL is reached through a proxy. A host that is
 * empty, loopback or covered by no_proxy ends the search before a proxy variable is read;
 * otherwise the value found is parsed as a URL and gives an endpoint, nothing, or an error text.
 */
#include "HaldenCore/Network/HTTPProxy.h"

#include <QHostAddress>
#include <QStringList>

namespace {

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.startsWith(QLatin1String("localhost."), Qt::CaseInsensitive))
        return true;
    // A host name does not parse as an address and leaves this null; nothing is looked up here.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Suffix match on whole name parts: "example.com" and ".example.com" both cover "api.example.com".
bool excluded(const QString& host, const QString& noProxy) {
    // The leading dot keeps matches on whole name parts: ".notexample.com" does not end with
    // ".example.com", while ".example.com" does.
    const QString name = QLatin1Char('.') + host.toLower();
    for (QString token : noProxy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        token = token.trimmed().toLower();
        if (token.isEmpty()) continue;
        if (token == QLatin1String("*")) return true;
        // "*.example.com" becomes ".example.com" and so matches like the plain suffix.
        if (token.startsWith(QLatin1Char('*'))) token.remove(0, 1);
        if (token.endsWith(QLatin1Char('.'))) token.chop(1);
        if (!token.startsWith(QLatin1Char('.'))) token.prepend(QLatin1Char('.'));
        if (name.endsWith(token)) return true;
    }
    return false;
}

} // namespace

namespace HTTPProxy {

Result<std::optional<Endpoint>, QString> forURL(const QUrl& url, const QProcessEnvironment& environment) {
    const QString host = url.host();
    if (host.isEmpty() || isLoopback(host) || excluded(host, environment.value(QStringLiteral("no_proxy"))))
        return std::optional<Endpoint>();
    QString variable = QStringLiteral("https_proxy");
    QString named;
    if (url.scheme().toLower() == QLatin1String("https")) named = environment.value(variable);
    // The assignment inside the call makes the error text below name the variable that was read
    // last.
    if (named.isEmpty()) named = environment.value(variable = QStringLiteral("http_proxy"));
    named = named.trimmed();
    if (named.isEmpty()) return std::optional<Endpoint>();
    // Without a scheme, QUrl would take the "proxy" of "proxy:3128" for one.
    if (!named.contains(QLatin1String("://"))) named.prepend(QLatin1String("http://"));
    const QUrl proxy(named);
    if (!proxy.isValid() || proxy.host().isEmpty()) return std::optional<Endpoint>();
    if (proxy.scheme().toLower() != QLatin1String("http"))
        return failure(QStringLiteral("The proxy %1 set in %2 is not an HTTP proxy; only HTTP proxies are supported.")
                           .arg(proxy.toString(QUrl::RemoveUserInfo), variable));
    return std::optional(Endpoint{proxy.host(), proxy.port(8080), proxy.userName(), proxy.password()});
}

} // namespace HTTPProxy
