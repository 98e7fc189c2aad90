#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

// The shared model of a gaming mouse's onboard profiles. Profiles are numbered from 1;
// DPI stages are identified by their 0-based position. None of it is stored in the configuration.

enum class MouseLightingEffect { off, steady, breathing, flashing, wave, rainbow };

template <> struct Json::EnumTraits<MouseLightingEffect> {
    using E = MouseLightingEffect;
    static constexpr std::string_view name = "MouseLightingEffect";
    static constexpr std::array<std::pair<E, std::string_view>, 6> cases{{
        {E::off, "off"}, {E::steady, "steady"}, {E::breathing, "breathing"},
        {E::flashing, "flashing"}, {E::wave, "wave"}, {E::rainbow, "rainbow"},
    }};
};

// What one button does. `key` carries a HID keyboard usage ID; `unknown` keeps a driver code the
// model has no case for, so writing it back leaves the button as it was.
class MouseButtonAction {
public:
    enum class Kind {
        leftClick, rightClick, middleClick, back, forward, dpiUp, dpiDown, dpiCycle, profileCycle,
        scrollUp, scrollDown, key, disabled, unknown,
    };

    constexpr MouseButtonAction(Kind kind = Kind::disabled) : m_kind(kind) {}
    static constexpr MouseButtonAction key(quint8 usage) { return MouseButtonAction(Kind::key, usage); }
    static constexpr MouseButtonAction unknown(quint32 raw) { return MouseButtonAction(Kind::unknown, raw); }

    constexpr Kind kind() const { return m_kind; }
    constexpr quint8 usage() const { return m_kind == Kind::key ? quint8(m_payload) : 0; }
    constexpr quint32 raw() const { return m_kind == Kind::unknown ? m_payload : 0; }

    constexpr bool operator==(const MouseButtonAction&) const = default;

private:
    constexpr MouseButtonAction(Kind kind, quint32 payload) : m_kind(kind), m_payload(payload) {}

    Kind m_kind;
    quint32 m_payload = 0; // only key and unknown carry one
};

size_t qHash(MouseButtonAction action, size_t seed = 0);

struct MouseDPIStage {
    bool enabled = true; // takes part when the DPI button cycles
    int x = 0;
    int y = 0;
    bool operator==(const MouseDPIStage&) const = default;
};

struct MouseLighting {
    MouseLightingEffect effect = MouseLightingEffect::off;
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    bool operator==(const MouseLighting&) const = default;
};

// What a driver reports about its mouse.
struct MouseCapabilities {
    int profileCount = 0;
    QStringList buttonNames; // slot order, shared with MouseProfileSettings::buttons
    int dpiStageCount = 0;
    QList<int> dpiValues;    // ascending
    QList<int> pollingRates; // reports per second
    QList<MouseLightingEffect> lightingEffects;
    QList<MouseButtonAction> buttonActions; // offered for assignment
    bool operator==(const MouseCapabilities&) const = default;
};

// The contents of one onboard profile.
struct MouseProfileSettings {
    QList<MouseDPIStage> dpiStages;
    int activeDPIStage = 0; // position in dpiStages
    int pollingRate = 0;
    MouseLighting lighting;
    QList<MouseButtonAction> buttons; // in the order of MouseCapabilities::buttonNames
    bool operator==(const MouseProfileSettings&) const = default;
};

size_t qHash(const MouseDPIStage& stage, size_t seed = 0);
size_t qHash(const MouseLighting& lighting, size_t seed = 0);
size_t qHash(const MouseProfileSettings& settings, size_t seed = 0);

// A failure of the driver interface, with its user-facing text.
class MouseDeviceError {
public:
    enum class Kind { invalidProfile, unsupportedValue, unexpectedResponse, writeFailed, restoreFailed, notConnected };

    static MouseDeviceError invalidProfile(int profile) { return {Kind::invalidProfile, profile, {}}; }
    static MouseDeviceError unsupportedValue(const QString& value) { return {Kind::unsupportedValue, 0, value}; }
    static MouseDeviceError unexpectedResponse(const QString& detail) { return {Kind::unexpectedResponse, 0, detail}; }
    static MouseDeviceError writeFailed(const QString& detail) { return {Kind::writeFailed, 0, detail}; }
    static MouseDeviceError restoreFailed(const QString& detail) { return {Kind::restoreFailed, 0, detail}; }
    static MouseDeviceError notConnected() { return {Kind::notConnected, 0, {}}; }

    Kind kind() const { return m_kind; }
    int profile() const { return m_profile; } // invalidProfile only
    QString text() const { return m_text; }   // the value or detail of the text-carrying cases

    QString description() const;

    bool operator==(const MouseDeviceError&) const = default;

private:
    MouseDeviceError(Kind kind, int profile, QString text) : m_kind(kind), m_profile(profile), m_text(std::move(text)) {}

    Kind m_kind;
    int m_profile = 0;
    QString m_text;
};

// A driver of one supported mouse model. The four operations may block while they talk to the
// mouse: call them away from the main thread; an implementation serialises access to its device.
class MouseDevice {
public:
    virtual ~MouseDevice() = default;

    // Stable across launches: the configuration keys profile names and mode references by it.
    virtual QString id() const = 0;
    virtual QString displayName() const = 0;
    // Fixed for the life of the driver object.
    virtual MouseCapabilities capabilities() const = 0;

    // The active onboard profile, counted from 1.
    virtual Result<int, MouseDeviceError> currentProfile() = 0;
    // A number outside 1...profileCount fails with invalidProfile.
    virtual Result<void, MouseDeviceError> selectProfile(int profile) = 0;
    // Every profile, profile 1 first.
    virtual Result<QList<MouseProfileSettings>, MouseDeviceError> readProfiles() = 0;
    // invalidProfile for a bad number; writeFailed when the write was rolled back, restoreFailed when that failed too.
    virtual Result<void, MouseDeviceError> apply(const MouseProfileSettings& settings, int toProfile) = 0;
};
