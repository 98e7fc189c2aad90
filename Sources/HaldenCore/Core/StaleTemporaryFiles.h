#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What an interrupted write of ours leaves behind, removed at start by exact name patterns: never a file that
// could be somebody else's.
namespace StaleTemporaryFiles {

// Our atomic writes' hidden files: ".<name>.tmp-XXXXXX".
QRegularExpression ownTemporary();
// QSaveFile's temporary file for `fileName`: "<fileName>.XXXXXX".
QRegularExpression saveFileLeftover(const QString& fileName);
// A file name of `prefix`, an upper-case UUID and `suffix` (".kanata-check-<UUID>.kbd").
QRegularExpression withUuid(const QString& prefix, const QString& suffix);

// Removes the plain files in `folder` (and below it when `recursive`) whose names match one of `patterns`;
// returns their paths. Links are neither followed nor removed.
QStringList sweep(const QString& folder, const QList<QRegularExpression>& patterns, bool recursive = false);

} // namespace StaleTemporaryFiles
