#pragma once

#include <QImage>
#include <QString>

// The entry point of the QuorlinPdf module: the first page of the PDF at `path`, drawn so that its longer side is
// `sidePixels` long, into `image`; false when the file is no readable PDF.
extern "C" Q_DECL_EXPORT bool quorlinPdfFirstPage(const QString& path, int sidePixels, QImage& image);
