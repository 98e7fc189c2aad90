/*
 * Describes each quick toggle in text, icon and settings target, and reads or changes its state
 * through a SystemSwitches object passed in by the caller. An optional bool runs through the
 * display functions: on, off, or empty when the state could not be read. set() trusts no reported
 * success alone and reads the state back. queue() supplies a single-threaded pool on which such
 * blocking work can run in order.
 */
#include "CommandPalette/Tools/QuickToggles.h"

#include <QThread>
#include <QThreadPool>

namespace QuickToggles {

namespace {

// The toggles named in their titles and state texts.
std::optional<QString> switchName(QuickToggle t) {
    // These four share the wording "Turn … On" and "… is on" built around their name; the others
    // have phrases of their own in title() and stateText().
    switch (t) {
    case QuickToggle::wifi:
    case QuickToggle::bluetooth:
    case QuickToggle::darkMode:
    case QuickToggle::nightShift: return systemSwitchName(t);
    default: return std::nullopt;
    }
}

// Tests for an unknown state first, as `*isOn` may be read only when a value is present.
QString pick(std::optional<bool> isOn, const char* none, const char* on, const char* off) {
    return QString::fromUtf8(!isOn ? none : *isOn ? on : off);
}

} // namespace

// fromRawValue() searches this list, so a toggle left out of it cannot be found by its text.
const QList<QuickToggle>& allCases() {
    static const QList<QuickToggle> all{QuickToggle::wifi, QuickToggle::bluetooth, QuickToggle::darkMode,
                                        QuickToggle::nightShift, QuickToggle::mute, QuickToggle::keepAwake,
                                        QuickToggle::dockAutohide, QuickToggle::hiddenFiles};
    return all;
}

// These strings are identifiers, also used in the error from set(), and must stay distinct,
// because fromRawValue() returns the first match.
QString rawValue(QuickToggle t) {
    switch (t) {
    case QuickToggle::wifi: return QStringLiteral("wifi");
    case QuickToggle::bluetooth: return QStringLiteral("bluetooth");
    case QuickToggle::darkMode: return QStringLiteral("darkMode");
    case QuickToggle::nightShift: return QStringLiteral("nightShift");
    case QuickToggle::mute: return QStringLiteral("mute");
    case QuickToggle::keepAwake: return QStringLiteral("keepAwake");
    case QuickToggle::dockAutohide: return QStringLiteral("dockAutohide");
    case QuickToggle::hiddenFiles: return QStringLiteral("hiddenFiles");
    }
    return {};
}

// The match is exact and case-sensitive: "darkMode" is found, "darkmode" gives none.
std::optional<QuickToggle> fromRawValue(const QString& raw) {
    for (QuickToggle t : allCases())
        if (rawValue(t) == raw) return t;
    return std::nullopt;
}

// The title names what activating the toggle will do, so it is the opposite of the state: Wi-Fi
// that is on reads "Turn … Off", and muted sound reads "Unmute Sound". An unknown state gets
// neutral wording, except that keepAwake then reads the same as when off.
QString title(QuickToggle t, std::optional<bool> isOn) {
    if (const auto name = switchName(t)) {
        if (!isOn) return QStringLiteral("Toggle ") + *name;
        return QStringLiteral("Turn ") + *name + (*isOn ? QStringLiteral(" Off") : QStringLiteral(" On"));
    }
    switch (t) {
    case QuickToggle::mute: return pick(isOn, "Toggle Mute", "Unmute Sound", "Mute Sound");
    case QuickToggle::keepAwake: return pick(isOn, "Keep Computer Awake", "Stop Keeping Computer Awake", "Keep Computer Awake");
    case QuickToggle::dockAutohide: return pick(isOn, "Toggle Dock Hiding", "Always Show Dock", "Hide Dock Automatically");
    case QuickToggle::hiddenFiles: return pick(isOn, "Toggle Hidden Files", "Hide Hidden Files", "Show Hidden Files");
    default: return {};
    }
}

// Describes the present state, where title() describes the next action. For mute, on means that
// the sound is off.
QString stateText(QuickToggle t, std::optional<bool> isOn) {
    // No per-application Bluetooth permission exists here, so an unknown Bluetooth state is just unknown.
    if (!isOn) return QStringLiteral("Status unknown");
    if (const auto name = switchName(t)) return *name + (*isOn ? QStringLiteral(" is on") : QStringLiteral(" is off"));
    switch (t) {
    // The first text is not reached in these calls, as an unknown state has already returned
    // above.
    case QuickToggle::mute: return pick(isOn, "", "Sound is muted", "Sound is on");
    case QuickToggle::keepAwake: return pick(isOn, "", "Computer stays awake", "Computer sleeps normally");
    case QuickToggle::dockAutohide: return pick(isOn, "", "Dock hides automatically", "Dock always shows");
    case QuickToggle::hiddenFiles: return pick(isOn, "", "File manager shows hidden files", "File manager hides hidden files");
    default: return {};
    }
}

QString iconSystemName(QuickToggle t, std::optional<bool> isOn) {
    switch (t) {
    // Comparing the optional with false is true only for a known off state, so an unknown state
    // shows the plain symbol. The comparisons with true below work the same way.
    case QuickToggle::wifi: return isOn == false ? QStringLiteral("wifi.slash") : QStringLiteral("wifi");
    case QuickToggle::bluetooth: return QStringLiteral("antenna.radiowaves.left.and.right");
    case QuickToggle::darkMode: return QStringLiteral("circle.lefthalf.filled");
    case QuickToggle::nightShift: return QStringLiteral("moon");
    case QuickToggle::mute: return isOn == true ? QStringLiteral("speaker.slash") : QStringLiteral("speaker.wave.2");
    case QuickToggle::keepAwake: return QStringLiteral("cup.and.saucer");
    case QuickToggle::dockAutohide: return QStringLiteral("dock.rectangle");
    case QuickToggle::hiddenFiles: return isOn == true ? QStringLiteral("eye.slash") : QStringLiteral("eye");
    }
    return {};
}

std::optional<QString> settingsTarget(QuickToggle t) {
    switch (t) {
    case QuickToggle::wifi: return QStringLiteral("com.apple.wifi-settings-extension");
    case QuickToggle::bluetooth: return QStringLiteral("com.apple.BluetoothSettings");
    case QuickToggle::darkMode: return QStringLiteral("com.apple.Appearance-Settings.extension");
    case QuickToggle::nightShift: return QStringLiteral("com.apple.Displays-Settings.extension?nightShiftSection");
    case QuickToggle::mute: return QStringLiteral("com.apple.Sound-Settings.extension");
    case QuickToggle::dockAutohide: return QStringLiteral("com.apple.Desktop-Settings.extension?Dock");
    // These two have no settings page to open, which callers must expect.
    case QuickToggle::keepAwake:
    case QuickToggle::hiddenFiles: return std::nullopt;
    }
    return std::nullopt;
}

// Any read error becomes an unknown state; the reason is dropped here.
std::optional<bool> read(QuickToggle t, SystemSwitches& switches) {
    const auto state = switches.read(t);
    if (!state) return std::nullopt;
    return *state;
}

// Succeeds only when the state read back equals `on`; an unreadable state counts as unchanged and
// fails. A caller may pass `sleep` to replace the real pause between tries.
Result<void, PlatformError> set(QuickToggle t, bool on, SystemSwitches& switches, const std::function<void(int)>& sleep) {
    const auto changed = switches.set(t, on);
    if (!changed) return failure(changed.error());
    std::optional<bool> now = read(t, switches);
    // Bluetooth gets time to settle: up to 15 further reads 200 ms apart, so about three seconds
    // at worst, during which the calling thread is blocked. The loop ends at the first matching
    // read. The other toggles are read once.
    if (t == QuickToggle::bluetooth) {
        for (int tries = 0; now != on && tries < 15; ++tries) {
            if (sleep) sleep(200);
            else QThread::msleep(200);
            now = read(t, switches);
        }
    }
    if (now != on) return failure(PlatformError::failed(rawValue(t), QStringLiteral("the switch did not change")));
    return {};
}

QThreadPool& queue() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        // One thread makes queued jobs run one after another, so a change and its read-back are
        // not interleaved with another job from this pool.
        p->setMaxThreadCount(1);
        p->setObjectName(QStringLiteral("com.quorlin.quick-toggles"));
        return p;
    }();
    return *pool;
}

} // namespace QuickToggles
