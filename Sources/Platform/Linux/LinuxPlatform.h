#pragma once

class PlatformRegistry;

// Registers the Linux backends of the platform interfaces: secret store (QtKeychain on the Secret Service),
// file events (inotify), process table (/proc), accessibility trust (XTEST), wake notifications (logind),
// the application catalogue (XDG desktop entries through GIO), the alarm sound (libcanberra), the system switches
// (D-Bus services and GSettings), the desktop's settings panels and the (unavailable) Apple Shortcuts.
void installLinuxPlatformBackends(PlatformRegistry& registry);
