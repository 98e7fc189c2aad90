#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QStringList>

// Account names of the items that QtKeychain keeps for one service, found through libsecret's search.
// Names only: no secret is read or unlocked.
Result<QStringList, PlatformError> secretServiceAccounts(const QString& service);
