#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QStringList>

// Account names of the items that QtKeychain keeps for one service, found through libsecret's search.
// Names only: no secret is read or unlocked.
Result<QStringList, PlatformError> secretServiceAccounts(const QString& service);

// The secret QtKeychain stored for (service, account), read through libsecret and decoded as QtKeychain wrote it
// ("base64" items hold binary data); none when there is no such item. Every value and reply is released here.
Result<std::optional<QByteArray>, PlatformError> secretServiceRead(const QString& service, const QString& account);
