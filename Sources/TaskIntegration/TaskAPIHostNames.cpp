/*
 * Checks a Host header value against the names of this machine. accepts() normalises the value,
 * splits it into name and port, compares the port and then looks the name up, first in the fixed
 * loopback set and only then, with local-network access, in a cached set that networkNames()
 * rebuilds once it has aged.
 */
#include "TaskIntegration/TaskAPIHostNames.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace {

constexpr qint64 rereadMs = 10'000;

const QSet<QString>& loopbackNames() {
    static const QSet<QString> names{QStringLiteral("127.0.0.1"), QStringLiteral("[::1]"), QStringLiteral("localhost")};
    return names;
}

// The name part of a Host value and its port; false when the value is malformed.
bool split(const QString& value, QString& name, QString& port) {
    if (value.startsWith(QLatin1Char('['))) {
        const qsizetype close = value.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        // The brackets stay in the name because the sets hold IPv6 addresses that way:
        // "[::1]:8080" gives "[::1]" and "8080".
        name = value.left(close + 1);
        const QString rest = value.mid(close + 1);
        if (rest.isEmpty()) return true;
        if (!rest.startsWith(QLatin1Char(':'))) return false;
        port = rest.mid(1);
        return true;
    }
    if (value.count(QLatin1Char(':')) > 1) return false; // an IPv6 address must be in brackets
    name = value.section(QLatin1Char(':'), 0, 0);
    if (value.contains(QLatin1Char(':'))) port = value.section(QLatin1Char(':'), 1);
    return true;
}

} // namespace

bool TaskAPIHostNames::accepts(const QString& host, quint16 port, bool localNetwork) {
    QString name;
    QString givenPort;
    if (!split(host.trimmed().toLower(), name, givenPort)) return false;
    // A null port means the value had none, as split() then leaves it untouched. The comparison is
    // by text, so "080" does not match port 80.
    if (!givenPort.isNull() && givenPort != QString::number(port)) return false;
    if (loopbackNames().contains(name)) return true;
    return localNetwork && !name.isEmpty() && networkNames().contains(name);
}

const QSet<QString>& TaskAPIHostNames::networkNames() {
    // The timer is invalid until its first start(), so the first call reads the interfaces in any
    // case.
    if (m_readAt.isValid() && m_readAt.elapsed() < rereadMs) return m_networkNames;
    m_readAt.start();
    m_networkNames.clear();
    const QString hostName = QHostInfo::localHostName().toLower();
    if (!hostName.isEmpty()) {
        m_networkNames.insert(hostName);
        if (const QString domain = QHostInfo::localDomainName().toLower(); !domain.isEmpty())
            m_networkNames.insert(hostName + QLatin1Char('.') + domain);
    }
    for (QHostAddress address : QNetworkInterface::allAddresses()) {
        address.setScopeId({}); // a Host header carries no zone
        const QString text = address.toString().toLower();
        m_networkNames.insert(address.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + text + QLatin1Char(']') : text);
    }
    return m_networkNames;
}
