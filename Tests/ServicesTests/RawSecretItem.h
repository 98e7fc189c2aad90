#pragma once

#include <QByteArray>
#include <QString>

// Stores raw bytes as a QtKeychain text item, bypassing every check of ours (to test how odd items read).
bool storeRawKeychainItem(const QString& service, const QString& account, const QByteArray& bytes);
