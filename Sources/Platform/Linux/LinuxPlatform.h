#pragma once

class PlatformRegistry;

// Registers the Linux backends of the platform interfaces: secret store (QtKeychain on the Secret Service),
// file events (inotify), process table (/proc), accessibility trust (XTEST), wake notifications (logind),
// the application catalogue (XDG desktop entries through GIO) and the alarm sound (libcanberra).
void installLinuxPlatformBackends(PlatformRegistry& registry);
