#include "Platform/Linux/LogindBacklight.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcBacklight, "com.quorlin.app.DisplayControl")

namespace {

std::optional<int> readNumber(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const int value = file.readAll().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int typeRank(const QString& type) {
    if (type == QLatin1String("firmware")) return 0;
    if (type == QLatin1String("platform")) return 1;
    return 2; // raw, or unknown
}

} // namespace

LogindBacklight::LogindBacklight(Options options) : m_options(std::move(options)) {
    if (!m_options.systemBusAddress.isEmpty()) {
        m_connectionName = QStringLiteral("quorlin-backlight-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDBusConnection::connectToBus(m_options.systemBusAddress, m_connectionName);
    }
}

LogindBacklight::~LogindBacklight() {
    if (!m_connectionName.isEmpty()) QDBusConnection::disconnectFromBus(m_connectionName);
}

std::optional<LogindBacklight::Device> LogindBacklight::device() const {
    const QDir root(m_options.root);
    std::optional<Device> best;
    int bestRank = 3;
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const auto maximum = readNumber(root.filePath(name + QStringLiteral("/max_brightness")));
        if (!maximum || *maximum <= 0) continue;
        QFile typeFile(root.filePath(name + QStringLiteral("/type")));
        const QString type = typeFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(typeFile.readAll().trimmed()) : QString();
        if (typeRank(type) < bestRank) {
            bestRank = typeRank(type);
            best = Device{name, *maximum};
        }
    }
    return best;
}

std::optional<double> LogindBacklight::fraction() const {
    const auto panel = device();
    if (!panel) return std::nullopt;
    const auto level = readNumber(m_options.root + QLatin1Char('/') + panel->name + QStringLiteral("/brightness"));
    if (!level) return std::nullopt;
    return double(*level) / panel->maximum;
}

bool LogindBacklight::setFraction(double fraction) {
    const auto panel = device();
    if (!panel || std::isnan(fraction)) return false;
    const quint32 level = quint32(std::lround(std::clamp(fraction, 0.0, 1.0) * panel->maximum));
    QDBusConnection bus = m_connectionName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(m_connectionName);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), m_options.sessionPath,
                                                       QStringLiteral("org.freedesktop.login1.Session"),
                                                       QStringLiteral("SetBrightness"));
    call << QStringLiteral("backlight") << panel->name << level;
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_options.timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCWarning(lcBacklight, "logind refused the backlight of %s: %s", qUtf8Printable(panel->name),
                  qUtf8Printable(reply.errorMessage()));
        return false;
    }
    return true;
}
