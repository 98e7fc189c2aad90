/*
 * Walks a folder of USB device folders and turns the phones and tablets it recognises into JSON
 * objects. Each device passes two filters in turn, the vendor number and then the product name,
 * before its serial is read and normalized into the id. A folder that fails a filter is skipped
 * without an error.
 */
#include "pennet-helper/Phone.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <optional>

namespace pennet::Phone {

namespace {

constexpr int appleVendor = 0x05ac;

// A sysfs attribute without its line feed; absent when the file is not there.
std::optional<QString> attribute(const QDir& device, const QString& name) {
    QFile file(device.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray value = file.readAll();
    if (value.endsWith('\n')) value.chop(1);
    return QString::fromUtf8(value);
}

bool isApple(const QDir& device) {
    // Interface folders such as "1-1:1.0" have no idVendor and drop out here. The value is bare
    // hexadecimal text, so "05ac" needs base 16 to give 1452.
    const auto vendor = attribute(device, QStringLiteral("idVendor"));
    if (!vendor) return false;
    bool ok = false;
    const int value = vendor->trimmed().toInt(&ok, 16);
    return ok && value == appleVendor;
}

} // namespace

QJsonArray cabled(const QString& devicesFolder) {
    QJsonArray devices;
    const QDir folder(devicesFolder);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& entry : names) {
        const QDir device(folder.filePath(entry));
        if (!isApple(device)) continue;
        // Without a product file the name becomes the folder's, such as "1-2", which then fails
        // the prefix test below.
        const QString name = attribute(device, QStringLiteral("product")).value_or(entry);
        if (!name.startsWith(u"iPhone") && !name.startsWith(u"iPad")) continue;
        const QString serial = attribute(device, QStringLiteral("serial")).value_or(QString());
        devices.append(QJsonObject{{QStringLiteral("id"), normalizeID(serial)},
                                   {QStringLiteral("name"), name},
                                   {QStringLiteral("model"), name},
                                   {QStringLiteral("width"), 0},
                                   {QStringLiteral("height"), 0}});
    }
    return devices;
}

QString normalizeID(const QString& id) { return QString(id).remove(QLatin1Char('-')).toLower(); }

} // namespace pennet::Phone
