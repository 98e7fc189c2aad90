#pragma once

class PlatformRegistry;

// Registers the Linux backends of the platform interfaces: secret store (QtKeychain on the Secret Service),
// file events (inotify), process table (/proc) and accessibility trust (XTEST).
void installLinuxPlatformBackends(PlatformRegistry& registry);
