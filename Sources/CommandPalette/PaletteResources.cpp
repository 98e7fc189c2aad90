/*
 * Finds the compiled-in icon for a web-search trigger and loads icon files as pixmaps for a given
 * size and pixel ratio. A lookup turns the trigger into a resource path, and one loader then reads
 * SVG and raster files alike. A site's own image goes through that same loader before its
 * trigger's icon is tried.
 */
#include "CommandPalette/PaletteResources.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found at
// global scope.
static void initPaletteResources() { Q_INIT_RESOURCE(CommandPalette); }

namespace PaletteResources {

std::optional<QString> webSearchIconPath(const QString& trigger) {
    static const QHash<QString, QString> builtIn{
        {QStringLiteral("google"), QStringLiteral("google")},   {QStringLiteral("yt"), QStringLiteral("youtube")},
        {QStringLiteral("maps"), QStringLiteral("google-maps")}, {QStringLiteral("gh"), QStringLiteral("github")},
        {QStringLiteral("git"), QStringLiteral("github")},       {QStringLiteral("wiki"), QStringLiteral("wikipedia")},
        {QStringLiteral("so"), QStringLiteral("stackoverflow")}, {QStringLiteral("reddit"), QStringLiteral("reddit")},
        {QStringLiteral("amazon"), QStringLiteral("amazon")},
    };
    // Registers the resources once, on the first call, before the existence check below looks
    // among them.
    static const bool initialised = (initPaletteResources(), true);
    (void)initialised;
    const auto name = builtIn.constFind(trigger);
    if (name == builtIn.cend()) return std::nullopt;
    // SVG is tried before PNG, so it wins where both exist; a name in the table with neither file
    // gives none.
    for (const char* type : {"svg", "png"}) {
        const QString path = QStringLiteral(":/CommandPalette/WebSearchIcons/") + *name + QLatin1Char('.') + QLatin1String(type);
        if (QFile::exists(path)) return path;
    }
    return std::nullopt;
}

namespace {
std::optional<QPixmap> loadImage(const QString& path, int size, qreal dpr) {
    // Whole device pixels, the fraction cut off: size 30 at ratio 1.25 gives 37.
    const int pixels = int(size * dpr);
    QPixmap pixmap;
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return std::nullopt;
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        pixmap = QPixmap::fromImage(image);
    } else {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) return std::nullopt;
        // Keeps the proportions, so a 200×100 image at size 30 and ratio 2 becomes 60×30, not a
        // square.
        pixmap = QPixmap::fromImage(image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Without the ratio the pixmap would be drawn larger than `size` on a dense screen.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}
} // namespace

std::optional<QPixmap> webSearchIconByTrigger(const QString& trigger, int size, qreal dpr) {
    const auto path = webSearchIconPath(trigger);
    if (!path) return std::nullopt;
    return loadImage(*path, size, dpr);
}

std::optional<QPixmap> webSearchSiteImage(const WebSearchSite& site, int size, qreal dpr) {
    // An image file that does not load is no failure: the trigger's icon is tried next.
    if (site.iconImagePath)
        if (auto own = loadImage(*site.iconImagePath, size, dpr)) return own;
    return webSearchIconByTrigger(site.trigger, size, dpr);
}

} // namespace PaletteResources
