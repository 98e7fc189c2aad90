/*
 * Builds a throwaway home, starts a private bus with it and collects the variables that lead a
 * child process there. The constructor does all the work in order and returns at the first
 * failure, leaving a reason in `m_problem` and the address empty, which is how `isRunning` tells
 * success from failure.
 */
#include "Support/PrivateAddressBookSession.h"

#include <QDir>
#include <QFile>

namespace {

// Only what a session bus needs to route messages; no <servicedir>, so nothing can be activated.
const char* const bareConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

// Needs both the bus daemon and the installed service file through which the bus can start the
// address-book registry.
bool PrivateAddressBookSession::available() {
    return PrivateSessionBus::available() && QFile::exists(QStringLiteral("/usr/share/dbus-1/services/org.gnome.evolution.dataserver.Sources5.service"));
}

PrivateAddressBookSession::PrivateAddressBookSession(bool withServices) {
    if (!m_home.isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    const QString home = m_home.path();
    m_environment = QProcessEnvironment::systemEnvironment();
    // The empty suffix makes HOME the temporary folder itself; the others lie below it, for
    // example `/.config`.
    const std::pair<const char*, const char*> folders[] = {{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"},
                                                            {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"},
                                                            {"XDG_RUNTIME_DIR", "/run"}};
    for (const auto& [name, sub] : folders) {
        const QString path = home + QString::fromLatin1(sub);
        QDir().mkpath(path);
        m_environment.insert(QString::fromLatin1(name), path);
    }
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The registry would otherwise wait on an interactive keyring prompt.
    m_environment.remove(QStringLiteral("DISPLAY"));
    // Left empty, it makes the bus use the standard session configuration, with the installed
    // services.
    QString config;
    if (!withServices) {
        config = home + QStringLiteral("/bus.conf");
        // Closed at the end of this block, so the text is on disk before the daemon reads it.
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(bareConfig) < 0) {
            m_problem = QStringLiteral("cannot write the bus configuration");
            return;
        }
    }
    m_address = m_bus.start(m_environment, config);
    if (m_address.isEmpty()) {
        m_problem = QStringLiteral("dbus-daemon did not start");
        return;
    }
    // Known only once the daemon has printed it; it replaces any address inherited from the
    // desktop's session.
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
}

// The services started on the bus leave with it.
PrivateAddressBookSession::~PrivateAddressBookSession() { m_bus.stop(); }
