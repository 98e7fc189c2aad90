#pragma once

#include <QString>

#include <optional>
#include <utility>

// Why kanata does not remap, as read from the service's log.
struct KanataDiagnosis {
    enum class Kind {
        configInvalid,
        inputMonitoringDenied,
        accessibilityDenied,
        outputBackendUnavailable,
        keyboardBusy,
        configUnreadable,
        portInUse,
    };

    Kind kind = Kind::configInvalid;
    std::optional<QString> detail; // configInvalid only
    quint16 port = 7878;           // portInUse only: the control port the service was given

    static KanataDiagnosis configInvalid(std::optional<QString> detail = {}) { return {Kind::configInvalid, std::move(detail), 7878}; }
    static KanataDiagnosis portInUse(quint16 port) { return {Kind::portInUse, {}, port}; }
    static KanataDiagnosis of(Kind kind) { return {kind, {}, 7878}; }

    QString explanation() const { return explanation(std::nullopt); }
    // For the two permission cases with an executable given, the sentence names it.
    QString explanation(const std::optional<QString>& binary) const;
    std::optional<QString> missingPermission() const;
    bool isPermission() const { return missingPermission().has_value(); }

    bool operator==(const KanataDiagnosis& other) const;
};

// How a kanata executable fits the output device it needs.
struct KanataCompatibility {
    enum class Kind { warning, compatible, incompatible, unknown };
    Kind kind = Kind::unknown;
    QString message; // warning only

    static KanataCompatibility of(Kind kind) { return {kind, {}}; }
    bool operator==(const KanataCompatibility&) const = default;
};

// The output device kanata writes its keys to. On this system that is the kernel's uinput device, which needs no
// download: the set-up only lets the group "uinput" read and write it.
namespace KanataDriver {

inline constexpr auto pinnedVersion = "uinput";
inline constexpr auto devicePath = "/dev/uinput";
inline constexpr auto groupName = "uinput";

// The device every kanata version needs: "uinput" (kanata on this system has no other output).
std::optional<QString> required(const std::optional<QString>& kanataVersion);

struct DeviceState {
    bool present = false;           // something exists at the device path
    bool groupMayReadWrite = false; // it belongs to the group "uinput", which may read and write it
};
DeviceState deviceState(const QString& path = QString::fromLatin1(devicePath));

} // namespace KanataDriver
