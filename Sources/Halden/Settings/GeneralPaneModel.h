#pragma once

#include "Platform/ApplicationCatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Workspace;

// How the General pane asks about applications; tests pass their own answers.
struct ApplicationLookup {
    std::function<std::optional<InstalledApplication>(const QString& identifier)> find;
    std::function<std::optional<InstalledApplication>()> defaultWebBrowser;

    // The launcher's workspace (the registry's, unless one is given): desktop entries by id, with or without
    // ".desktop", and the desktop's handler of web addresses. Without a workspace nothing is found.
    static ApplicationLookup desktop(std::shared_ptr<Workspace> workspace = {});
};

// The General pane's view logic, kept apart from its widgets.
namespace GeneralPaneModel {

// The value of the browser menu's first entry: the system's default browser. Never stored.
inline const QString systemDefaultBrowserValue = QStringLiteral("__halden_system_default_browser__");

struct BrowserOption {
    QString bundleId;
    QString displayName;
    bool operator==(const BrowserOption&) const = default;
};

struct KnownBrowser {
    QString bundleId;
    QString fallbackName;
    QStringList linuxEntryNames; // desktop entries the browser installs here
};
const QList<KnownBrowser>& knownBrowsers();
// The desktop entry names a known application identifier has on this system.
QStringList linuxEntryNames(const QString& identifier);

// System default first, then the installed known browsers sorted by name, then the stored choice when it is
// none of those ("Unavailable (<id>)"). Browsers of the other system ("com.apple.") are not listed: the
// workspace answers for them with this desktop's handler, which the system default entry already is.
QList<BrowserOption> browserOptions(const ApplicationLookup& lookup, const std::optional<QString>& storedBrowser);

// The menu's selection for a stored browser, and what choosing an entry stores.
QString browserSelection(const std::optional<QString>& storedBrowser);
std::optional<QString> storedBrowser(const QString& selection);

// "Not Configured" (the fallback) for an empty identifier, the application's name, or "Unavailable (<id>)".
QString appDisplayName(const ApplicationLookup& lookup, const QString& identifier,
                       const QString& fallback = QStringLiteral("Not Configured"));

// "<short version> (<build>)"; without a build the version alone, "—" when the version is missing.
QString appVersionString(const QString& shortVersion, const std::optional<QString>& build);

} // namespace GeneralPaneModel
