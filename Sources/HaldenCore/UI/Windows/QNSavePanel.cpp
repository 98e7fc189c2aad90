/*
 * Runs a modal save dialog and returns the chosen path; nothing is written here.
 */
#include "HaldenCore/UI/Windows/QNSavePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

namespace QNSavePanel {

std::optional<QString> chooseFile(QWidget* parent, const QString& title, const QString& proposedName,
                                  const QStringList& nameFilters, const QString& startDirectory) {
    QFileDialog dialog(parent, title, startDirectory.isEmpty() ? QDir::homePath() : startDirectory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Allows a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    // "JSON (*.json)" → "json"
    static const QRegularExpression suffix(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    // Only the first filter's first pattern sets the suffix added to names typed without one:
    // "Images (*.png *.jpg)" gives png, while "All (*)" has no match and sets none.
    if (!nameFilters.isEmpty())
        if (const auto match = suffix.match(nameFilters.first()); match.hasMatch()) dialog.setDefaultSuffix(match.captured(1));
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = QDir::cleanPath(dialog.selectedFiles().first());
    if (path.isEmpty()) return std::nullopt;
    return path;
}

QString jsonFilter() { return QStringLiteral("JSON (*.json)"); }

} // namespace QNSavePanel
