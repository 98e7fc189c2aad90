/*
 * Turns stored application identifiers into the text and menu entries the General pane shows,
 * without touching a widget. Questions about installed applications go through an
 * ApplicationLookup; desktop() builds one that asks the platform workspace. The table of known
 * browsers serves twice: it maps identifiers to desktop entry names for the lookup, and it
 * supplies the candidates for the browser menu. browserSelection and storedBrowser convert between
 * the stored value and the menu's value.
 */
#include "Halden/Settings/GeneralPaneModel.h"

#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QCollator>

ApplicationLookup ApplicationLookup::desktop(std::shared_ptr<Workspace> workspace) {
    if (!workspace) workspace = PlatformRegistry::shared().get<Workspace>();
    ApplicationLookup lookup;
    // Both lambdas hold the shared pointer by value, so the workspace lives as long as any copy of
    // the lookup does.
    lookup.find = [workspace](const QString& identifier) -> std::optional<InstalledApplication> {
        if (!workspace || identifier.isEmpty()) return std::nullopt;
        // The identifier itself is tried first, then its desktop entries in table order, and the
        // first hit wins: "org.mozilla.firefox", then "firefox.desktop", then
        // "firefox-esr.desktop".
        for (const QString& id : QStringList{identifier} + GeneralPaneModel::linuxEntryNames(identifier))
            if (auto app = workspace->application(id)) return app;
        return std::nullopt;
    };
    lookup.defaultWebBrowser = [workspace]() -> std::optional<InstalledApplication> {
        // The workspace resolves the other system's browser identifier to the handler of https addresses.
        return workspace ? workspace->application(QStringLiteral("com.apple.Safari")) : std::nullopt;
    };
    return lookup;
}

namespace GeneralPaneModel {

const QList<KnownBrowser>& knownBrowsers() {
    static const QList<KnownBrowser> browsers{
        {QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), {}},
        {QStringLiteral("com.google.Chrome"), QStringLiteral("Google Chrome"), {QStringLiteral("google-chrome.desktop")}},
        {QStringLiteral("com.google.Chrome.canary"), QStringLiteral("Google Chrome Canary"), {QStringLiteral("google-chrome-unstable.desktop")}},
        {QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), {QStringLiteral("firefox.desktop"), QStringLiteral("firefox-esr.desktop")}},
        {QStringLiteral("org.mozilla.firefoxdeveloperedition"), QStringLiteral("Firefox Developer Edition"), {QStringLiteral("firefox-developer-edition.desktop")}},
        {QStringLiteral("com.microsoft.edgemac"), QStringLiteral("Microsoft Edge"), {QStringLiteral("microsoft-edge.desktop")}},
        {QStringLiteral("com.brave.Browser"), QStringLiteral("Brave"), {QStringLiteral("brave-browser.desktop")}},
        {QStringLiteral("company.thebrowser.Browser"), QStringLiteral("Arc"), {}},
        {QStringLiteral("com.operasoftware.Opera"), QStringLiteral("Opera"), {QStringLiteral("opera.desktop")}},
        {QStringLiteral("com.operasoftware.OperaGX"), QStringLiteral("Opera GX"), {}},
        {QStringLiteral("com.vivaldi.Vivaldi"), QStringLiteral("Vivaldi"), {QStringLiteral("vivaldi-stable.desktop")}},
    };
    return browsers;
}

QStringList linuxEntryNames(const QString& identifier) {
    for (const KnownBrowser& b : knownBrowsers())
        if (b.bundleId == identifier) return b.linuxEntryNames;
    // An identifier outside the table gives an empty list, so the lookup then tries the identifier
    // alone.
    return {};
}

QList<BrowserOption> browserOptions(const ApplicationLookup& lookup, const std::optional<QString>& storedBrowser) {
    QString systemLabel = QStringLiteral("System Default");
    // defaultWebBrowser may be left unset, which gives the plain label. find is called without
    // such a check and must be set.
    if (auto app = lookup.defaultWebBrowser ? lookup.defaultWebBrowser() : std::nullopt; app && !app->name.isEmpty())
        systemLabel = QStringLiteral("System Default (") + app->name + QLatin1Char(')');

    QList<BrowserOption> installed;
    for (const KnownBrowser& b : knownBrowsers()) {
        if (b.bundleId.startsWith(QLatin1String("com.apple."))) continue;
        const auto app = lookup.find(b.bundleId);
        if (!app) continue;
        installed.append({b.bundleId, app->name.isEmpty() ? b.fallbackName : app->name});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The comparison ignores case, and names that compare equal keep their order in the table.
    std::stable_sort(installed.begin(), installed.end(), [&](const BrowserOption& a, const BrowserOption& b) {
        return collator.compare(a.displayName, b.displayName) < 0;
    });

    QList<BrowserOption> options{{systemDefaultBrowserValue, systemLabel}};
    options += installed;
    // Checked after the installed browsers are added, so an installed choice is not listed twice.
    // Appending after the sort keeps the unavailable entry last, and the menu still has an entry
    // matching its selection.
    if (storedBrowser && std::none_of(options.begin(), options.end(), [&](const BrowserOption& o) { return o.bundleId == *storedBrowser; }))
        options.append({*storedBrowser, QStringLiteral("Unavailable (") + *storedBrowser + QLatin1Char(')')});
    return options;
}

QString browserSelection(const std::optional<QString>& storedBrowser) {
    return storedBrowser.value_or(systemDefaultBrowserValue);
}

// The inverse of browserSelection: no stored browser becomes the marker value, and the marker
// becomes no stored browser again. Other values pass through unchanged.
std::optional<QString> storedBrowser(const QString& selection) {
    if (selection == systemDefaultBrowserValue) return std::nullopt;
    return selection;
}

QString appDisplayName(const ApplicationLookup& lookup, const QString& identifier, const QString& fallback) {
    if (identifier.isEmpty()) return fallback;
    if (auto app = lookup.find(identifier)) return app->name;
    return QStringLiteral("Unavailable (") + identifier + QLatin1Char(')');
}

// An empty build counts as no build. "1.4" with "27" gives "1.4 (27)", "1.4" with an empty build
// gives "1.4", and an empty version with "27" gives "— (27)".
QString appVersionString(const QString& shortVersion, const std::optional<QString>& build) {
    const QString version = shortVersion.isEmpty() ? QStringLiteral("\u2014") : shortVersion;
    if (!build || build->isEmpty()) return version;
    return version + QStringLiteral(" (") + *build + QLatin1Char(')');
}

} // namespace GeneralPaneModel
