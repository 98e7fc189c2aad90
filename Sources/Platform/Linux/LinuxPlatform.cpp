/*
 * Gives the registry one shared backend object per platform interface for a Linux desktop. Most
 * are built on their own; the workspace, the system switches and the display utility also need
 * interfaces that another backend supplies. Those three get callbacks that ask the registry at the
 * moment of use, so the other backend may be installed later or be replaced.
 */
#include "Platform/Linux/LinuxPlatform.h"

#include "Platform/Linux/LoadedCalendarStore.h"
#include "Platform/Linux/GioApplicationCatalogue.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/Linux/GSettingsInterfaceSettings.h"
#include "Platform/Linux/AtspiFocusedElement.h"
#include "Platform/Linux/HidrawDevices.h"
#include "Platform/Linux/CanberraAlarmSound.h"
#include "Platform/Linux/LoadedMonitorBus.h"
#include "Platform/Linux/LoadedAddressBook.h"
#include "Platform/Linux/LogindBacklight.h"
#include "Platform/Linux/SystemDisplayUtility.h"
#include "Platform/Linux/InotifyFileEvents.h"
#include "Platform/Linux/KeychainSecretStore.h"
#include "Platform/Linux/LinuxPresenceReadings.h"
#include "Platform/Linux/LinuxSystemSwitches.h"
#include "Platform/Linux/LogindSystemWake.h"
#include "Platform/Linux/ProcPortListeners.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/Linux/LoadedTextRecognizer.h"
#include "Platform/Linux/UdevKeyboardDevices.h"
#include "Platform/Linux/UnavailableAppleShortcuts.h"
#include "Platform/Linux/UnavailableDesktopSearch.h"
#include "Platform/Linux/XTestAccessibilityTrust.h"
#include "Platform/Linux/XdgDesktopSettings.h"
#include "Platform/PlatformRegistry.h"

// The callbacks below capture the registry by reference, so it must outlive every backend that
// holds one.
void installLinuxPlatformBackends(PlatformRegistry& registry) {
    // Built with the default time-out, so a caller waits at most 5000 ms for the keyring.
    registry.set<SecretStore>(std::make_shared<KeychainSecretStore>());
    registry.set<FileEvents>(std::make_shared<InotifyFileEvents>());
    registry.set<ProcessTable>(std::make_shared<ProcProcessTable>());
    registry.set<AccessibilityTrust>(std::make_shared<XTestAccessibilityTrust>());
    registry.set<SystemWake>(std::make_shared<LogindSystemWake>());
    registry.set<ApplicationCatalogue>(std::make_shared<GioApplicationCatalogue>());
    registry.set<PortListeners>(std::make_shared<ProcPortListeners>());
    registry.set<AlarmSound>(std::make_shared<CanberraAlarmSound>());
    registry.set<Pasteboard>(std::make_shared<QtPasteboard>());
    // The window side comes from the display backend, which may be installed after this one.
    registry.set<Workspace>(std::make_shared<GioWorkspace>([&registry] { return registry.get<ApplicationWindows>(); }));
    registry.set<DesktopSearch>(std::make_shared<UnavailableDesktopSearch>());
    registry.set<KeyboardDevices>(std::make_shared<UdevKeyboardDevices>());
    registry.set<HidDevices>(std::make_shared<HidrawDevices>());
    LinuxSystemSwitches::Options switches;
    // Until an output volume is registered the callback may yield null; the mute switch then
    // reports itself as not available, and the other switches work as usual.
    switches.output = [&registry] { return registry.get<OutputVolume>(); }; // the sound backend comes later
    // The options are moved out here, so set further ones above this line.
    registry.set<SystemSwitches>(std::make_shared<LinuxSystemSwitches>(std::move(switches)));
    // Display control: the colour ramps come from the display backend, installed after this one. Its monitors
    // (libddcutil) are looked for only once display control is on.
    registry.set<DisplayUtility>(std::make_shared<SystemDisplayUtility>(SystemDisplayUtility::Backends{
        std::make_shared<LoadedMonitorBus>(), std::make_shared<LogindBacklight>(),
        [&registry] { return registry.get<DisplayGamma>(); }, [&registry] { return registry.get<SystemSwitches>(); }}));
    registry.set<DesktopSettings>(std::make_shared<XdgDesktopSettings>());
    registry.set<DesktopInterfaceSettings>(std::make_shared<GSettingsInterfaceSettings>());
    registry.set<AppleShortcuts>(std::make_shared<UnavailableAppleShortcuts>());
    registry.set<FocusedElement>(std::make_shared<AtspiFocusedElement>());
    registry.set<TextRecognizer>(std::make_shared<LoadedTextRecognizer>());
    registry.set<AddressBook>(std::make_shared<LoadedAddressBook>());
    // The default options take the process's own system and session bus, and the constructor asks
    // for both at once, so this line already opens them if nothing did before. Each call of a
    // reading then gets 500 ms.
    registry.set<PresenceReadings>(std::make_shared<LinuxPresenceReadings>());
    registry.set<CalendarStore>(std::make_shared<LoadedCalendarStore>());
}
