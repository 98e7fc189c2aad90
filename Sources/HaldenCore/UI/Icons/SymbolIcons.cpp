/*
 * Turns symbol names into tinted pixmaps. A name is mapped to a freedesktop icon name and looked
 * up as an SVG file in the current theme; failing that, the program's own drawing is used, and a
 * plain ring for unknown names. The lookups are cached in three layers: file paths in themeFile,
 * parsed renderers in rendererFor and finished pixmaps in QPixmapCache. Their keys all contain the
 * theme name, so setThemeName takes effect on the next call without any cache being cleared.
 */
#include "HaldenCore/UI/Icons/SymbolIcons.h"

#include "HaldenCore/UI/Icons/SymbolDrawings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <memory>

namespace SymbolIcons {

namespace {

// Symbol name -> freedesktop symbolic icon name.
const QHash<QString, QString>& table() {
    // The values carry no file extension, as themeFile adds ".svg" itself. Several symbols may
    // share an icon: "gearshape", "gearshape.fill" and "gear" all give "emblem-system-symbolic".
    // An entry takes effect only where the current theme has that file; elsewhere rendererFor goes
    // on to the own drawing of the same symbol name, so a symbol can usefully be both here and
    // among the drawings.
    static const QHash<QString, QString> t{
        {"gearshape", "emblem-system-symbolic"},
        {"rectangle.grid.2x2", "view-grid-symbolic"},
        {"square.dashed", "edit-select-all-symbolic"},
        {"arrow.up.forward.app", "window-new-symbolic"},
        {"key.fill", "dialog-password-symbolic"},
        {"person.crop.circle", "avatar-default-symbolic"},
        {"rectangle.portrait.and.arrow.right", "system-log-out-symbolic"},
        {"desktopcomputer", "computer-symbolic"},
        {"wind", "weather-windy-symbolic"},
        {"point.3.connected.trianglepath.dotted", "network-workgroup-symbolic"},
        {"clipboard", "edit-paste-symbolic"},
        {"gearshape.fill", "emblem-system-symbolic"},
        {"chevron.right", "go-next-symbolic"},
        {"chevron.left", "go-previous-symbolic"},
        {"chevron.down", "go-down-symbolic"},
        {"chevron.up", "go-up-symbolic"},
        {"checkmark", "object-select-symbolic"},
        {"eye", "view-reveal-symbolic"},
        {"eye.slash", "view-conceal-symbolic"},
        {"pencil", "document-edit-symbolic"},
        {"trash", "user-trash-symbolic"},
        {"plus", "list-add-symbolic"},
        {"minus", "list-remove-symbolic"},
        {"xmark", "window-close-symbolic"},
        {"exclamationmark.triangle", "dialog-warning-symbolic"},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
        {"magnifyingglass", "system-search-symbolic"},
        {"arrow.clockwise", "view-refresh-symbolic"},
        {"arrow.uturn.backward", "edit-undo-symbolic"},
        {"arrow.uturn.forward", "edit-redo-symbolic"},
        {"paperplane.fill", "mail-send-symbolic"},
        {"doc.on.doc", "edit-copy-symbolic"},
        {"link", "insert-link-symbolic"},
        {"bolt", "thunderbolt-symbolic"},
        {"exclamationmark.bubble", "chat-message-new-symbolic"},
        {"star", "non-starred-symbolic"},
        {"star.fill", "starred-symbolic"},
        {"play.fill", "media-playback-start-symbolic"},
        {"pause.fill", "media-playback-pause-symbolic"},
        {"stop.fill", "media-playback-stop-symbolic"},
        {"speaker.wave.2", "audio-volume-high-symbolic"},
        {"speaker.wave.1", "audio-volume-low-symbolic"},
        {"speaker.slash", "audio-volume-muted-symbolic"},
        {"mic", "audio-input-microphone-symbolic"},
        {"mic.fill", "audio-input-microphone-symbolic"},
        {"keyboard", "input-keyboard-symbolic"},
        {"computermouse", "input-mouse-symbolic"},
        {"lock", "changes-prevent-symbolic"},
        {"key", "dialog-password-symbolic"},
        {"bell", "preferences-system-notifications-symbolic"},
        {"clock", "preferences-system-time-symbolic"},
        {"calendar", "x-office-calendar-symbolic"},
        {"doc", "text-x-generic-symbolic"},
        {"doc.text", "text-x-generic-symbolic"},
        {"text.magnifyingglass", "edit-find-symbolic"},
        {"doc.plaintext", "x-office-document-symbolic"},
        {"photo", "image-x-generic-symbolic"},
        {"camera", "camera-photo-symbolic"},
        {"person", "avatar-default-symbolic"},
        {"person.2", "system-users-symbolic"},
        {"power", "system-shutdown-symbolic"},
        {"moon", "weather-clear-night-symbolic"},
        {"sun.max", "weather-clear-symbolic"},
        {"paintbrush", "applications-graphics-symbolic"},
        {"envelope", "mail-unread-symbolic"},
        {"square.and.arrow.down", "document-save-symbolic"},
        {"square.and.arrow.up", "document-send-symbolic"},
        {"paperplane", "mail-send-symbolic"},
        {"wifi", "network-wireless-symbolic"},
        {"list.bullet", "view-list-bullet-symbolic"},
        {"square.grid.2x2", "view-grid-symbolic"},
        {"printer", "printer-symbolic"},
        // Palette search sources and web sites.
        {"app.badge.checkmark", "view-app-grid-symbolic"},
        {"app.badge", "view-app-grid-symbolic"},
        {"terminal", "utilities-terminal-symbolic"},
        {"doc.on.clipboard", "edit-paste-symbolic"},
        // Clipboard history and Downloads rows.
        {"doc.richtext", "x-office-document-symbolic"},
        {"film", "video-x-generic-symbolic"},
        {"music.note", "audio-x-generic-symbolic"},
        {"app", "application-x-executable-symbolic"},
        {"delete.left", "edit-clear-symbolic"},
        {"textformat.abc", "insert-text-symbolic"},
        {"folder", "folder-symbolic"},
        {"folder.fill", "folder-symbolic"},
        {"archivebox", "package-x-generic-symbolic"},
        {"folder.badge.gearshape", "system-file-manager-symbolic"},
        {"wrench.and.screwdriver", "applications-engineering-symbolic"},
        {"macwindow.on.rectangle", "view-dual-symbolic"},
        {"puzzlepiece.extension", "application-x-addon-symbolic"},
        {"globe", "web-browser-symbolic"},
        {"safari", "web-browser-symbolic"},
        {"timer", "alarm-symbolic"},
        {"chevron.left.forwardslash.chevron.right", "applications-engineering-symbolic"},
        {"message", "chat-message-new-symbolic"},
        {"book.closed", "accessories-dictionary-symbolic"},
        {"house", "user-home-symbolic"},
        {"figure.wave", "system-users-symbolic"},
        {"display", "video-display-symbolic"},
        // Settings rows, palette items, integrations and presets.
        {"arrow.down.circle", "software-update-available-symbolic"},
        {"arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic"},
        {"bubble.left.and.bubble.right", "chat-message-new-symbolic"},
        {"checklist", "view-list-ordered-symbolic"},
        {"checkmark.circle", "emblem-ok-symbolic"},
        {"circle", "radio-symbolic"},
        {"clock.badge.checkmark", "task-due-symbolic"},
        {"command", "preferences-desktop-keyboard-shortcuts-symbolic"},
        {"computermouse.fill", "input-mouse-symbolic"},
        {"gear", "emblem-system-symbolic"},
        {"hammer.fill", "applications-engineering-symbolic"},
        {"hand.raised", "preferences-system-privacy-symbolic"},
        {"hand.raised.square", "security-high-symbolic"},
        {"house.fill", "user-home-symbolic"},
        {"keyboard.badge.ellipsis", "preferences-desktop-keyboard-symbolic"},
        {"keyboard.fill", "input-keyboard-symbolic"},
        {"list.bullet.rectangle", "view-list-bullet-symbolic"},
        {"map", "find-location-symbolic"},
        {"message.fill", "chat-message-new-symbolic"},
        {"moon.stars", "night-light-symbolic"},
        {"play.rectangle", "video-x-generic-symbolic"},
        {"questionmark.bubble", "help-faq-symbolic"},
        {"square.3.layers.3d", "view-paged-symbolic"},
        {"square.stack.3d.up", "view-continuous-symbolic"},
        {"sun.haze", "display-brightness-symbolic"},
        {"wand.and.sparkles", "tools-check-spelling-symbolic"},
        // The task panel and the Tasks pane.
        {"arrow.left", "go-previous-symbolic"},
        {"arrow.up.circle.fill", "mail-send-symbolic"},
        {"calendar.badge.checkmark", "x-office-calendar-symbolic"},
        {"exclamationmark.circle.fill", "emblem-important-symbolic"},
        {"externaldrive.connected.to.line.below", "network-wired-symbolic"},
        {"flag", "emoji-flags-symbolic"},
        {"flag.fill", "emoji-flags-symbolic"},
        {"hourglass", "document-open-recent-symbolic"},
        {"mic.badge.plus", "audio-input-microphone-symbolic"},
        {"network", "network-workgroup-symbolic"},
        {"rectangle.inset.filled.and.person.filled", "view-pin-symbolic"},
        {"server.rack", "network-server-symbolic"},
        {"tray.and.arrow.down", "document-save-symbolic"},
        // Palette tools and integrations.
        {"number.circle", "accessories-calculator-symbolic"},
        {"wifi.slash", "network-wireless-disabled-symbolic"},
        {"wifi.exclamationmark", "network-wireless-no-route-symbolic"},
        {"antenna.radiowaves.left.and.right", "bluetooth-active-symbolic"},
        {"stop.circle", "media-playback-stop-symbolic"},
        // Typing Simulator pane.
        {"lock.shield", "security-high-symbolic"},
        {"square.on.square", "edit-copy-symbolic"},
        {"waveform.path.ecg", "audio-x-generic-symbolic"},
        {"waveform.path", "microphone-sensitivity-medium-symbolic"},
        {"brain", "dialog-question-symbolic"},
        {"brain.head.profile", "preferences-system-time-symbolic"},
        {"record.circle", "media-record-symbolic"},
        {"clock.arrow.circlepath", "view-refresh-symbolic"},
        {"forward", "media-seek-forward-symbolic"},
        {"pause", "media-playback-pause-symbolic"},
        {"xmark.circle", "process-stop-symbolic"},
        {"macwindow", "focus-windows-symbolic"},
        {"macwindow.and.cursorarrow", "focus-windows-symbolic"},
        {"person.2.wave.2", "system-users-symbolic"},
        {"pencil.and.scribble", "document-edit-symbolic"},
        // Voice Transcription pane and the engine's pages.
        {"waveform", "microphone-sensitivity-high-symbolic"},
        {"text.book.closed", "accessories-dictionary-symbolic"},
        {"hand.raised.slash", "preferences-desktop-accessibility-symbolic"},
        {"rectangle.dashed.badge.record", "applets-screenshooter-symbolic"},
        {"speedometer", "power-profile-performance-symbolic"},
        {"text.word.spacing", "format-justify-fill-symbolic"},
        {"square.stack", "view-paged-symbolic"},
        {"lock.circle", "changes-prevent-symbolic"},
        {"lock.fill", "changes-prevent-symbolic"},
        {"lock.open", "changes-allow-symbolic"},
        {"arrow.up.circle", "go-up-symbolic"},
        {"speaker", "audio-speakers-symbolic"},
        {"speaker.wave.3.fill", "audio-volume-high-symbolic"},
        {"speaker.plus", "audio-volume-high-symbolic"},
        {"speaker.minus", "audio-volume-low-symbolic"},
        {"play.circle", "media-playback-start-symbolic"},
        {"pause.circle", "media-playback-pause-symbolic"},
        {"moon.circle", "weather-clear-night-symbolic"},
        {"moon.fill", "weather-clear-night-symbolic"},
        {"clock.arrow.2.circlepath", "document-open-recent-symbolic"},
        {"calendar.badge.clock", "appointment-soon-symbolic"},
        {"rectangle.stack", "view-paged-symbolic"},
        {"book", "accessories-dictionary-symbolic"},
        {"mic.slash", "microphone-disabled-symbolic"},
        {"waveform.and.mic", "audio-input-microphone-symbolic"},
        {"sunrise.fill", "daytime-sunrise-symbolic"},
        {"togglepower", "system-shutdown-symbolic"},
        {"exclamationmark.circle", "emblem-important-symbolic"},
        {"link.badge.plus", "insert-link-symbolic"},
        {"xmark.rectangle", "window-close-symbolic"},
        {"xmark.rectangle.portrait", "window-close-symbolic"},
        {"folder.documents", "folder-documents-symbolic"},
        {"folder.downloads", "folder-download-symbolic"},
        {"folder.home", "user-home-symbolic"},
        {"folder.applications", "view-app-grid-symbolic"},
        // The search, web search and integration store panes.
        {"arrow.counterclockwise", "object-rotate-left-symbolic"},
        {"photo.badge.plus", "insert-image-symbolic"},
        {"hammer", "applications-engineering-symbolic"},
        // The text clean-up pane.
        {"ellipsis", "view-more-horizontal-symbolic"},
        {"text.alignleft", "format-justify-left-symbolic"},
        // The mouse pane.
        {"paintpalette", "preferences-color-symbolic"},
        {"character.cursor.ibeam", "insert-text-symbolic"},
        // The routine pane.
        {"calendar.badge.exclamationmark", "appointment-missed-symbolic"},
        {"mappin.and.ellipse", "mark-location-symbolic"},
        {"sunrise", "daytime-sunrise-symbolic"},
        {"clock.arrow.circlepath", "document-open-recent-symbolic"},
    };
    return t;
}

// Merges the two sets of drawings once, on first use. The result is static, so iterators and
// references into it stay valid.
const QHash<QString, QByteArray>& ownDrawings() {
    static const QHash<QString, QByteArray> drawings = [] {
        // A copy, because all() returns a reference to a constant hash that must not be changed.
        QHash<QString, QByteArray> d = SymbolDrawings::all();
        // Inserting a whole hash replaces equal keys, so a numbered drawing wins over one of the
        // same name from all().
        d.insert(SymbolDrawings::numbered());
        return d;
    }();
    return drawings;
}

// A plain ring for names nobody knows.
const QByteArray fallbackDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="5.5" fill="none" stroke="#000" stroke-width="1.5"/><circle cx="8" cy="8" r="1.5" fill="#000"/></svg>)";

// Returns a reference so that setThemeName can assign through it. The caches read the name anew on
// each call to build their keys.
QString& currentThemeName() {
    static QString name = QStringLiteral("Adwaita");
    return name;
}

// The order is the precedence in themeFile: Qt's own icon search paths come first, then the
// "icons" folder of each generic data location.
QStringList themeRoots() {
    QStringList roots = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        roots << dir + QStringLiteral("/icons");
    // Keeps the first occurrence of a path, so the precedence stays as it was and no folder is
    // searched twice.
    roots.removeDuplicates();
    return roots;
}

// Gives the renderer to draw a symbol with, never null: the theme's file if it can be parsed, else
// the own drawing, else the ring. The shared pointer lets the cache and the caller hold the same
// parsed drawing.
std::shared_ptr<QSvgRenderer> rendererFor(const QString& symbol) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    // The theme name is part of the key because the same symbol may come from a theme file under
    // one theme and from an own drawing under another.
    const QString key = currentThemeName() + u'/' + symbol;
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    std::shared_ptr<QSvgRenderer> renderer;
    // A symbol missing from the table gives an empty icon name, for which themeFile returns an
    // empty path; the theme step is then skipped.
    const QString file = themeFile(freedesktopName(symbol));
    if (!file.isEmpty()) renderer = std::make_shared<QSvgRenderer>(file);
    // Catches both cases: no file was found, or the file is there but is not an SVG that Qt can
    // load.
    if (!renderer || !renderer->isValid()) {
        const auto own = ownDrawings().constFind(symbol);
        // The QByteArray constructor takes the SVG content itself, while the QString one above
        // takes a file path.
        renderer = std::make_shared<QSvgRenderer>(own != ownDrawings().constEnd() ? *own : fallbackDrawing);
    }
    // The fallback ring is cached like any other result, so an unknown name is searched for only
    // once per theme.
    cache.insert(key, renderer);
    return renderer;
}

} // namespace

// Empty for a symbol without an entry, as value() returns a default-constructed string; the
// callers here rely on that instead of testing for the entry.
QString freedesktopName(const QString& symbol) { return table().value(symbol); }

// Finds the SVG of an icon in the current theme by trying each context folder below "scalable",
// for example Adwaita/scalable/actions/go-next-symbolic.svg under a root. Only the current theme's
// own folder is searched, not themes it inherits from. The result is empty when there is no such
// file.
QString themeFile(const QString& iconName) {
    // Without this, an empty name would be looked up as a file called ".svg" in every context
    // folder.
    if (iconName.isEmpty()) return {};
    static QHash<QString, QString> cache;
    const QString key = currentThemeName() + u'/' + iconName;
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    QString found;
    for (const QString& root : themeRoots()) {
        const QDir scalable(root + u'/' + currentThemeName() + QStringLiteral("/scalable"));
        // Most roots need not hold the current theme; skipping them here saves listing a folder
        // that is not there.
        if (!scalable.exists()) continue;
        // QDir lists by name unless told otherwise, so if two contexts hold the same icon, the
        // alphabetically first one is used.
        for (const QString& context : scalable.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString candidate = scalable.filePath(context + u'/' + iconName + QStringLiteral(".svg"));
            if (QFileInfo::exists(candidate)) {
                found = candidate;
                // Leaves only the loop over contexts; the check after it ends the loop over roots,
                // so that a later root cannot replace the file found in an earlier one.
                break;
            }
        }
        if (!found.isEmpty()) break;
    }
    // Misses are stored too, as an empty path. That spares repeated disk searches, but an icon
    // installed while the program runs is not noticed for a name already looked up under this
    // theme.
    cache.insert(key, found);
    return found;
}

// Tells whether a file exists, not whether it can be drawn: for a file that does not parse,
// rendererFor still uses the own drawing.
bool isFromTheme(const QString& symbol) { return !themeFile(freedesktopName(symbol)).isEmpty(); }

// Says nothing about what is shown, as a theme file takes precedence over the own drawing.
bool hasOwnDrawing(const QString& symbol) { return ownDrawings().contains(symbol); }

QStringList knownSymbols() {
    // The two key lists are simply joined, so a name found in both is listed twice.
    QStringList names = table().keys() + ownDrawings().keys();
    // QHash has no defined key order; sorting makes the list the same on each run.
    names.sort();
    return names;
}

// Renders a symbol into a square pixmap of `size` logical units in one colour. The drawing serves
// only as a shape: its own colours are replaced and its transparency is kept.
QPixmap pixmap(const QString& symbol, qreal size, const QColor& color, qreal devicePixelRatio) {
    // The square's side in device pixels: size 16 gives 32 at a ratio of 2 and 20 at 1.25. The
    // minimum of 1 avoids a null image, which could not be painted on.
    const int px = qMax(1, qRound(size * devicePixelRatio));
    // Holds what decides the pixels: theme, symbol, side length and colour with its alpha. The
    // prefix keeps these entries apart from others in the application-wide QPixmapCache.
    const QString key = QStringLiteral("qnsym:%1:%2:%3:%4").arg(currentThemeName(), symbol).arg(px).arg(color.rgba(), 8, 16);
    QPixmap cached;
    // QPixmapCache may drop entries when it is full; the pixmap is then drawn again from the
    // renderer kept in rendererFor.
    if (QPixmapCache::find(key, &cached)) return cached;

    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content. It must start out transparent, because the tinting below
    // colours whatever has alpha.
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is converted.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        auto renderer = rendererFor(symbol);
        // Keep the drawing's aspect ratio inside the square.
        QSizeF natural = renderer->defaultSize();
        // An empty size has no aspect ratio to keep; 16 x 16 makes the drawing fill the square.
        if (natural.isEmpty()) natural = QSizeF(16, 16);
        // A 16 x 8 drawing in a 32 pixel square becomes 32 x 16 and is then placed at (0, 8),
        // centred between the free strips.
        QSizeF fitted = natural.scaled(px, px, Qt::KeepAspectRatio);
        renderer->render(&p, QRectF(QPointF((px - fitted.width()) / 2, (px - fitted.height()) / 2), fitted));
        // SourceIn keeps the colour only where the image already has alpha, in proportion to it.
        // Smoothed edges stay smooth and empty parts stay empty, so this must follow the
        // rendering.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(image);
    // Makes Qt treat the pixmap in logical units: 32 pixels at a ratio of 2 count as 16.
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

// Draws the symbol as a square of `size` centred in `rect`. The rectangle gives only the position
// and does not clip or scale: size 16 in a 40 x 20 rectangle at the origin is drawn at (12, 2),
// and a larger size reaches over the edges.
void paint(QPainter& painter, const QRectF& rect, const QString& symbol, qreal size, const QColor& color) {
    // Rendering at the target's own pixel ratio keeps the symbol sharp on scaled displays; without
    // a device the ratio is taken as 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(symbol, size, color, dpr);
    const QRectF target(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    // The source rectangle is in the pixmap's device pixels, the target in the painter's units, so
    // the whole pixmap is fitted into the target even where the pixel size was rounded.
    painter.drawPixmap(target, pm, QRectF(pm.rect()));
}

// Only changes the name used by later lookups; widgets already on screen keep their old symbols
// until they repaint. Results for the previous theme stay cached and are used again on switching
// back.
void setThemeName(const QString& name) { currentThemeName() = name; }

} // namespace SymbolIcons
