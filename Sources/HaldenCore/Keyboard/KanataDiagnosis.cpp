/*
 * Puts a diagnosis into words for the user, compares diagnoses, and looks up the state of the
 * output device. The kind decides which of the other fields count, both in the sentence and in the
 * comparison.
 */
#include "HaldenCore/Keyboard/KanataDiagnosis.h"

#include <QFileInfo>

QString KanataDiagnosis::explanation(const std::optional<QString>& binary) const {
    switch (kind) {
    case Kind::configInvalid:
        return detail ? QStringLiteral("Kanata couldn't load the config: ") + *detail
                      : QStringLiteral("Kanata couldn't load the config.");
    // Both kinds have a name in missingPermission, which makes the dereference below valid; a kind
    // added here needs an entry there too.
    case Kind::inputMonitoringDenied:
    case Kind::accessibilityDenied:
        if (binary)
            return QStringLiteral("Kanata needs %1 permission for %2.").arg(*missingPermission(), *binary);
        return QStringLiteral("Kanata needs %1 permission.").arg(*missingPermission());
    case Kind::outputBackendUnavailable:
        return QStringLiteral("Kanata can't open /dev/uinput. Choose Set Up Keyboard to allow it.");
    case Kind::keyboardBusy:
        return QStringLiteral("Another app holds the keyboard, or the system refused access to it.");
    case Kind::configUnreadable:
        return QStringLiteral("Kanata can't read the config or a file it includes.");
    case Kind::portInUse:
        return QStringLiteral("Port %1 is in use by another app, so Kanata can't start.").arg(port);
    }
    return {};
}

std::optional<QString> KanataDiagnosis::missingPermission() const {
    if (kind == Kind::inputMonitoringDenied) return QStringLiteral("Input Monitoring");
    if (kind == Kind::accessibilityDenied) return QStringLiteral("Accessibility");
    return std::nullopt;
}

// Compares only the field that belongs to the kind, so two keyboardBusy values with different
// ports are equal, while portInUse for 7878 and 7879 differ.
bool KanataDiagnosis::operator==(const KanataDiagnosis& other) const {
    if (kind != other.kind) return false;
    if (kind == Kind::configInvalid) return detail == other.detail;
    if (kind == Kind::portInUse) return port == other.port;
    return true;
}

namespace KanataDriver {

// The version is ignored because the answer is the same for all of them.
std::optional<QString> required(const std::optional<QString>&) { return QString::fromLatin1(pinnedVersion); }

DeviceState deviceState(const QString& path) {
    const QFileInfo info(path);
    DeviceState state;
    state.present = info.exists();
    // Needs the device to exist, the group to match and both rights to be set. It describes the
    // device file only, not whether the current user belongs to the group.
    state.groupMayReadWrite = state.present && info.group() == QLatin1String(groupName) &&
                              info.permission(QFileDevice::ReadGroup) && info.permission(QFileDevice::WriteGroup);
    return state;
}

} // namespace KanataDriver
