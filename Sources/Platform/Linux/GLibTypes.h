#pragma once

// Makes GIO's D-Bus and settings types and libsecret's types once, on the calling thread. Call it first in main(),
// before any thread uses GIO or libsecret: two threads that make these types for the first time at the same
// moment can deadlock inside GLib (seen with GLib 2.74: a keyring search beside a first settings read).
void prepareGLibTypes();
