/*
 * Supplies the starting values of the finder section and converts the section and its filters to
 * and from JSON. Both default lists are built on first use, kept in function-local statics and
 * returned as copies, which the member initialisers of a new FinderConfig receive. deriveAlias
 * reduces free text to the form an alias takes; fromJson itself does not call it.
 */
#include "HaldenCore/Sections/FinderConfig.h"

#include "HaldenCore/Shortcuts/KeyCode.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

QString CustomFileTypeFilter::deriveAlias(const QString& text) {
    const QString lower = text.toLower();
    QString alias;
    // Whole user-perceived characters, judged by their base character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    // `start` trails one boundary behind `end`. Empty text has no next boundary, so the loop is
    // skipped and the alias is empty.
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(lower).mid(start, end - start);
        // toUcs4 joins surrogate pairs, so a letter stored as two UTF-16 units is judged as one
        // code point.
        const char32_t base = cluster.toUcs4().value(0);
        // A cluster is kept or dropped whole, so a letter keeps its combining accents. "My-Docs 2"
        // gives "mydocs2".
        if (QChar::isLetterOrNumber(base)) alias += cluster;
        start = end;
    }
    return alias;
}

CustomFileTypeFilter CustomFileTypeFilter::fromJson(const Json::Value& v) { return Json::readFields<CustomFileTypeFilter>(v); }

QJsonValue CustomFileTypeFilter::toJson() const { return Json::writeFields(*this); }

QList<CustomFileTypeFilter> FinderConfig::defaultFileTypeFilters() {
    static const QList<CustomFileTypeFilter> filters = [] {
        const auto filter = [](const QString& alias, const QString& name, const QString& icon, const QString& exts) {
            // "image" gets the id "builtin.image". The extensions are split at each single space,
            // so a doubled space would add an empty one.
            return CustomFileTypeFilter{u"builtin."_s + alias, alias, name, exts.split(u' '), icon};
        };
        return QList<CustomFileTypeFilter>{
            filter(u"image"_s, u"Images"_s, u"photo"_s, u"png jpg jpeg gif heic webp tiff svg bmp ico raw"_s),
            filter(u"video"_s, u"Videos"_s, u"film"_s, u"mp4 mov avi mkv m4v wmv webm"_s),
            filter(u"audio"_s, u"Audio"_s, u"music.note"_s, u"mp3 m4a wav flac aac ogg wma aiff"_s),
            filter(u"doc"_s, u"Documents"_s, u"doc.text"_s,
                   u"pdf doc docx xls xlsx ppt pptx rtf txt md pages numbers keynote csv"_s),
            filter(u"code"_s, u"Code"_s, u"chevron.left.forwardslash.chevron.right"_s,
                   u"swift py js ts go rs c cpp h rb java kt html css json yaml yml xml sh"_s),
            filter(u"archive"_s, u"Archives"_s, u"archivebox"_s, u"zip tar gz rar 7z dmg iso pkg"_s),
        };
    }();
    return filters;
}

QList<AppLauncherBinding> FinderConfig::defaultFolderShortcuts() {
    // The tilde is stored as written. Since folderDepths is keyed by the stored path, depths saved
    // under an old path would not match a changed one.
    static const QList<AppLauncherBinding> shortcuts = [] {
        const auto folder = [](const QString& id, quint16 keyCode, const QString& path, const QString& name) {
            // make() takes the name before the path, the reverse of this lambda's order.
            return AppLauncherBinding::make(id, keyCode, std::nullopt, QString(), name, path);
        };
        return QList<AppLauncherBinding>{
            folder(u"folder.home"_s, KeyCode::h, u"~"_s, u"Home"_s),
            folder(u"folder.desktop"_s, KeyCode::d, u"~/Desktop"_s, u"Desktop"_s),
            folder(u"folder.downloads"_s, KeyCode::l, u"~/Downloads"_s, u"Downloads"_s),
            folder(u"folder.documents"_s, KeyCode::f, u"~/Documents"_s, u"Documents"_s),
            // Where the desktop's applications are listed; the system has no /Applications folder.
            folder(u"folder.applications"_s, KeyCode::a, u"/usr/share/applications"_s, u"Applications"_s),
        };
    }();
    return shortcuts;
}

FinderConfig FinderConfig::fromJson(const Json::Value& v) { return Json::readFields<FinderConfig>(v); }

QJsonValue FinderConfig::toJson() const { return Json::writeFields(*this); }
