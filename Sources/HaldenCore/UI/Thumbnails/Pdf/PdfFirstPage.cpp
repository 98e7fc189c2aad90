/*
 * Renders page one through poppler, rejecting locked, empty or unreadable documents before
 * touching the image.
 */
#include "HaldenCore/UI/Thumbnails/Pdf/PdfFirstPage.h"

#include <poppler-qt6.h>

#include <memory>

bool quorlinPdfFirstPage(const QString& path, int sidePixels, QImage& image) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1) return false;
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page) return false;
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty()) return false;
    // Page sizes are in points, 72 to the inch: 595 × 842 at 120 pixels gives about 10.3 dpi.
    const double dpi = 72.0 * sidePixels / std::max(points.width(), points.height());
    image = page->renderToImage(dpi, dpi);
    return !image.isNull();
}
