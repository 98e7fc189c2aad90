#pragma once

class PlatformRegistry;

// Registers the Linux backends of the platform interfaces: secret store (QtKeychain on the Secret Service),
// file events (inotify), process table (/proc), accessibility trust (XTEST) and wake notifications (logind).
void installLinuxPlatformBackends(PlatformRegistry& registry);
