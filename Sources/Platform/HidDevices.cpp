#include "Platform/HidDevices.h"

#include <cerrno>
#include <cstring>

bool HidError::isGone() const { return vanished || code == ENODEV || code == ENOENT || code == ESHUTDOWN; }

bool HidError::isNotResponding() const { return code == ETIMEDOUT || code == EAGAIN; }

QString HidError::codeName() const {
    if (const char* name = strerrorname_np(code)) return QString::fromLatin1(name);
    return QStringLiteral("errno %1").arg(code);
}
