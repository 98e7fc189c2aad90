/*
 * Runs a modal folder dialog and returns the first selection as a cleaned path, or none on cancel.
 */
#include "HaldenCore/UI/Windows/QNFolderPanel.h"

#include <QDir>
#include <QFileDialog>

namespace QNFolderPanel {

std::optional<QString> choose(QWidget* parent, const QString& prompt, const QString& startDirectory) {
    QFileDialog dialog(parent, prompt, startDirectory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // Drops a trailing slash, "/home/a/" becoming "/home/a", while the root stays "/".
    QString path = QDir::cleanPath(dialog.selectedFiles().first());
    if (path.isEmpty()) return std::nullopt;
    return path;
}

} // namespace QNFolderPanel
