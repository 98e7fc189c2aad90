/*
 * Runs a modal dialog for one existing file and builds a name filter from the image formats Qt
 * reports.
 */
#include "HaldenCore/UI/Windows/QNOpenPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QImageReader>

namespace QNOpenPanel {

std::optional<QString> chooseFile(QWidget* parent, const QString& title, const QStringList& nameFilters,
                                  const QString& startDirectory) {
    QFileDialog dialog(parent, title, startDirectory.isEmpty() ? QDir::homePath() : startDirectory);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters);
    // Cancelling and accepting with nothing selected both count as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = QDir::cleanPath(dialog.selectedFiles().first());
    if (path.isEmpty()) return std::nullopt;
    return path;
}

QString readableImagesFilter() {
    QStringList patterns;
    // The list comes from the image plugins present at run time, so the filter follows what
    // QImageReader can decode.
    for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Images (") + patterns.join(u' ') + u')';
}

} // namespace QNOpenPanel
