/*
 * Writes a script body as an executable bash file and returns its path for direct use in a call.
 */
#pragma once

#include <QFile>
#include <QString>

#include "Support/TestFolders.h"

// Writes an executable bash script.
inline QString writeScript(const QString& path, const QString& body) {
    writeFileBytes(path, ("#!/bin/bash\n" + body).toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}
