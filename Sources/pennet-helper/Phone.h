#pragma once

#include <QJsonArray>
#include <QString>

namespace pennet::Phone {

// The kernel's USB device folders.
inline const QString usbDevicesFolder = QStringLiteral("/sys/bus/usb/devices");

// Cabled iPhones and iPads below a folder of USB device folders, in name order; [] when there is no such folder.
QJsonArray cabled(const QString& devicesFolder = usbDevicesFolder);

// Without "-", lower-cased, so an identifier matches however it is written.
QString normalizeID(const QString& id);

} // namespace pennet::Phone
