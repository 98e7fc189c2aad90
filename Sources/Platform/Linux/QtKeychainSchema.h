#pragma once

// libsecret first: its GLib headers use names that Qt defines as macros.
#include <libsecret/secret.h>

// The libsecret schema of the items QtKeychain stores ("user" = account, "server" = service, "type").
const SecretSchema* qtKeychainSecretSchema();
