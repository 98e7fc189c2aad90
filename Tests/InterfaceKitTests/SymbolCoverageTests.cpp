/*
 * Guards against symbol names that have no glyph behind them. One test scans the program's source
 * text for names passed as literals, the other asks the integration, search source and web site
 * catalogues for theirs at run time. Both send each name through the same check, which accepts a
 * theme icon or one of the kit's own drawings.
 */
#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Config/SearchSources.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Sections/SearchConfig.h"
#include "HaldenCore/Sections/WebSearchConfig.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every symbol name the sources hand to the kit, found where it is handed over: the icon argument of the
// settings rows and buttons, the glyph of SymbolIcons calls and the icon fields of palette items and presets.
QMap<QString, QString> symbolNamesInSources() {
    // Each pattern has exactly one capture group, the symbol name, because the loop below reads
    // captured(1). The second skips a first literal and takes the next; the last takes eye from
    // both icon = u"eye" and icon = QStringLiteral("eye"). A new helper whose calls fit none of
    // these needs its own pattern, or its names go unchecked.
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral(
            R"re(\b(?:QNSettings(?:Row|Toggle|StatusRow|Picker|Stepper|Slider|TextField|SecureField|NavigationRow)|QNSymbolButton|SymbolButton|appRow)\(\s*QStringLiteral\("([^"]+)"\))re")),
        QRegularExpression(QString::fromUtf8(R"re(\b(?:shortcutRow|QNSettingsAccentButton)\(\s*QStringLiteral\("[^"]*"\)\s*,\s*QStringLiteral\("([^"]+)"\))re")),
        QRegularExpression(QString::fromUtf8(R"re(SymbolIcons::(?:pixmap|paint)\([^;]*?QStringLiteral\("([^"]+)"\))re")),
        QRegularExpression(QString::fromUtf8(R"re(\b(?:iconSystemName|iconName|systemImage|icon)\s*=\s*(?:QStringLiteral\(|u)"([^"]+)")re")),
    };
    QMap<QString, QString> found; // name -> first file using it
    QDirIterator files(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Sources"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression& pattern : patterns)
            for (auto it = pattern.globalMatch(text); it.hasNext();) {
                const QString name = it.next().captured(1);
                // The file only serves the failure message, so one place per name is enough.
                if (!found.contains(name)) found.insert(name, file.fileName());
            }
    }
    return found;
}

// Pixels would not do as a test here: SymbolIcons::pixmap paints a fallback for unknown names too.
bool drawsARealGlyph(const QString& name) { return SymbolIcons::isFromTheme(name) || SymbolIcons::hasOwnDrawing(name); }

TEST(SymbolCoverage, EveryNameTheSourcesUseHasARealGlyph) {
    const QMap<QString, QString> names = symbolNamesInSources();
    // An empty scan would let the loop below pass without checking anything, so at least 21
    // distinct names must turn up first.
    ASSERT_GT(names.size(), 20) << "the scan finds the names the sources use";
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        EXPECT_TRUE(drawsARealGlyph(it.key())) << it.key().toStdString() << " (" << it.value().toStdString() << ")";
}

TEST(SymbolCoverage, CataloguesUseRealGlyphs) {
    QStringList names;
    for (const IntegrationDescriptor& d : HaldenConfig::integrations()) names << d.icon;
    for (const GeneralSearchSourceEntry& s : HaldenConfig::searchSources()) names << iconName(s.source);
    for (const WebSearchSite& site : WebSearchConfig::defaultSites()) names << site.iconName;
    for (const QString& name : names) EXPECT_TRUE(drawsARealGlyph(name)) << name.toStdString();
}

} // namespace
