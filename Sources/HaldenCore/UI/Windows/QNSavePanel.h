#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The kit's modal save panel: titled `title`, proposing `proposedName` in `startDirectory` (the home folder when
// empty), restricted to the given name filters ("JSON (*.json)"), with the first filter's suffix added to a name
// typed without one. The chosen file's absolute path; none when cancelled. An existing file is confirmed by the
// panel before it is chosen.
namespace QNSavePanel {
std::optional<QString> chooseFile(QWidget* parent, const QString& title, const QString& proposedName,
                                  const QStringList& nameFilters, const QString& startDirectory = QString());
// "JSON (*.json)": the one filter of JSON exports and imports.
QString jsonFilter();
} // namespace QNSavePanel
