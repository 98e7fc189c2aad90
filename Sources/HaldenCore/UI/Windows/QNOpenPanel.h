#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The kit's modal file chooser: one existing file (no folders) of the given name filters ("Images (*.png *.jpg)"),
// titled `title` when given, opening in `startDirectory` (the home folder when empty). The chosen file's absolute
// path; none when cancelled.
namespace QNOpenPanel {
std::optional<QString> chooseFile(QWidget* parent, const QString& title, const QStringList& nameFilters,
                                  const QString& startDirectory = QString());
// "Images (…)" over every picture type Qt can read here.
QString readableImagesFilter();
} // namespace QNOpenPanel
