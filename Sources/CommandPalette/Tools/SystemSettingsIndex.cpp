/*
 * Maps a fixed table of settings panes to palette entries and maps the entries' action ids back to
 * panes. loadItems() asks the desktop's settings application which panels exist and hands the
 * found panes with their search words to items(), which walks the table and builds one entry for
 * each. In the other direction, paneIdentifier() cuts the identifier out of an action id and
 * pane() finds its row. Nothing here keeps state apart from the constant table, so the results
 * depend on the arguments alone and, in loadItems(), on what the desktop reports.
 */
#include "CommandPalette/Tools/SystemSettingsIndex.h"

#include <QSet>

namespace SystemSettingsIndex {

// The columns follow Pane: identifier, title, underGeneral, alias, GNOME panel, KDE module. {}
// means no alias in the fourth column and no panel in the last two. Row order is the order of the
// entries in the palette. Panels may repeat: Appearance and Wallpaper both use GNOME's
// "background". The table is built on the first call and lives until the program ends, so pointers
// into it stay valid.
const QList<Pane>& panes() {
    static const QList<Pane> table{
        {QStringLiteral("com.apple.systempreferences.AppleIDSettings"), QStringLiteral("Apple Account"), false, {}, {}, {}},
        {QStringLiteral("com.apple.Family-Settings.extension"), QStringLiteral("Family"), false, {}, {}, {}},
        {QStringLiteral("com.apple.wifi-settings-extension"), QStringLiteral("Wi-Fi"), false, QStringLiteral("WiFi"), QStringLiteral("wifi"), QStringLiteral("networkmanagement")},
        {QStringLiteral("com.apple.BluetoothSettings"), QStringLiteral("Bluetooth"), false, {}, QStringLiteral("bluetooth"), QStringLiteral("bluetooth")},
        {QStringLiteral("com.apple.Network-Settings.extension"), QStringLiteral("Network"), false, {}, QStringLiteral("network"), QStringLiteral("networkmanagement")},
        {QStringLiteral("com.apple.NetworkExtensionSettingsUI.NESettingsUIExtension"), QStringLiteral("VPN"), false, {}, QStringLiteral("network"), QStringLiteral("networkmanagement")},
        {QStringLiteral("com.apple.Notifications-Settings.extension"), QStringLiteral("Notifications"), false, {}, QStringLiteral("notifications"), QStringLiteral("notifications")},
        {QStringLiteral("com.apple.Sound-Settings.extension"), QStringLiteral("Sound"), false, {}, QStringLiteral("sound"), QStringLiteral("pulseaudio")},
        {QStringLiteral("com.apple.Focus-Settings.extension"), QStringLiteral("Focus"), false, {}, {}, {}},
        {QStringLiteral("com.apple.Screen-Time-Settings.extension"), QStringLiteral("Screen Time"), false, {}, {}, {}},
        {generalPane, QStringLiteral("General"), false, {}, {}, {}},
        {QStringLiteral("com.apple.SystemProfiler.AboutExtension"), QStringLiteral("About"), true, {}, QStringLiteral("info-overview"), QStringLiteral("about-distro")},
        {QStringLiteral("com.apple.Software-Update-Settings.extension"), QStringLiteral("Software Update"), true, {}, {}, {}},
        {QStringLiteral("com.apple.settings.Storage"), QStringLiteral("Storage"), true, {}, {}, {}},
        {QStringLiteral("com.apple.Coverage-Settings.extension"), QStringLiteral("AppleCare & Warranty"), true, {}, {}, {}},
        {QStringLiteral("com.apple.AirDrop-Handoff-Settings.extension"), QStringLiteral("AirDrop & Continuity"), true, {}, {}, {}},
        {QStringLiteral("com.apple.LoginItems-Settings.extension"), QStringLiteral("Login Items & Extensions"), true, {}, {}, QStringLiteral("autostart")},
        {QStringLiteral("com.apple.Localization-Settings.extension"), QStringLiteral("Language & Region"), true, {}, QStringLiteral("region"), QStringLiteral("regionandlang")},
        {QStringLiteral("com.apple.Date-Time-Settings.extension"), QStringLiteral("Date & Time"), true, {}, QStringLiteral("datetime"), QStringLiteral("clock")},
        {QStringLiteral("com.apple.Sharing-Settings.extension"), QStringLiteral("Sharing"), true, {}, QStringLiteral("sharing"), {}},
        {QStringLiteral("com.apple.Time-Machine-Settings.extension"), QStringLiteral("Time Machine"), true, {}, {}, {}},
        {QStringLiteral("com.apple.Transfer-Reset-Settings.extension"), QStringLiteral("Transfer or Reset"), true, {}, {}, {}},
        {QStringLiteral("com.apple.Startup-Disk-Settings.extension"), QStringLiteral("Startup Disk"), true, {}, {}, {}},
        {QStringLiteral("com.apple.Profiles-Settings.extension"), QStringLiteral("Device Management"), true, {}, {}, {}},
        {QStringLiteral("com.apple.Appearance-Settings.extension"), QStringLiteral("Appearance"), false, {}, QStringLiteral("background"), QStringLiteral("lookandfeel")},
        {QStringLiteral("com.apple.Accessibility-Settings.extension"), QStringLiteral("Accessibility"), false, {}, QStringLiteral("universal-access"), QStringLiteral("access")},
        {QStringLiteral("com.apple.ControlCenter-Settings.extension"), QStringLiteral("Menu Bar"), false, {}, {}, {}},
        {QStringLiteral("com.apple.Siri-Settings.extension"), QStringLiteral("Siri"), false, {}, {}, {}},
        {QStringLiteral("com.apple.Spotlight-Settings.extension"), QStringLiteral("Search"), false, {}, QStringLiteral("search"), QStringLiteral("plasmasearch")},
        {QStringLiteral("com.apple.settings.PrivacySecurity.extension"), QStringLiteral("Privacy & Security"), false, {}, {}, {}},
        {QStringLiteral("com.apple.Desktop-Settings.extension"), QStringLiteral("Multitasking"), false, {}, QStringLiteral("multitasking"), QStringLiteral("kwin_virtualdesktops")},
        {QStringLiteral("com.apple.Displays-Settings.extension"), QStringLiteral("Displays"), false, {}, QStringLiteral("display"), QStringLiteral("kscreen")},
        {QStringLiteral("com.apple.Wallpaper-Settings.extension"), QStringLiteral("Wallpaper"), false, {}, QStringLiteral("background"), {}},
        {QStringLiteral("com.apple.Battery-Settings.extension"), QStringLiteral("Battery"), false, {}, QStringLiteral("power"), QStringLiteral("powerdevilprofilesconfig")},
        {QStringLiteral("com.apple.Lock-Screen-Settings.extension"), QStringLiteral("Lock Screen"), false, {}, QStringLiteral("screen"), QStringLiteral("screenlocker")},
        {QStringLiteral("com.apple.Touch-ID-Settings.extension"), QStringLiteral("Touch ID & Password"), false, {}, {}, {}},
        {QStringLiteral("com.apple.Users-Groups-Settings.extension"), QStringLiteral("Users & Groups"), false, {}, QStringLiteral("user-accounts"), QStringLiteral("users")},
        {QStringLiteral("com.apple.Internet-Accounts-Settings.extension"), QStringLiteral("Internet Accounts"), false, {}, QStringLiteral("online-accounts"), QStringLiteral("kaccounts")},
        {QStringLiteral("com.apple.Game-Center-Settings.extension"), QStringLiteral("Game Center"), false, {}, {}, {}},
        {QStringLiteral("com.apple.WalletSettingsExtension"), QStringLiteral("Wallet & Apple Pay"), false, {}, {}, {}},
        {QStringLiteral("com.apple.Keyboard-Settings.extension"), QStringLiteral("Keyboard"), false, {}, QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("com.apple.Mouse-Settings.extension"), QStringLiteral("Mouse"), false, {}, QStringLiteral("mouse"), QStringLiteral("mouse")},
        {QStringLiteral("com.apple.Trackpad-Settings.extension"), QStringLiteral("Touchpad"), false, {}, QStringLiteral("mouse"), QStringLiteral("touchpad")},
        {QStringLiteral("com.apple.Game-Controller-Settings.extension"), QStringLiteral("Game Controllers"), false, {}, {}, {}},
        {QStringLiteral("com.apple.Print-Scan-Settings.extension"), QStringLiteral("Printers & Scanners"), false, {}, QStringLiteral("printers"), QStringLiteral("printer_manager")},
    };
    return table;
}

// Returns a pointer into the static table, which the caller must not delete, or null for an
// identifier the table lacks. Identifiers are compared exactly, including case.
const Pane* pane(const QString& identifier) {
    for (const Pane& p : panes())
        if (p.identifier == identifier) return &p;
    return nullptr;
}

// Wi-Fi gives "wifi" for GNOME and "networkmanagement" for KDE, while Wallpaper gives "background"
// for GNOME and none for KDE. Callers must keep the empty string and none apart: the first is a
// valid target, the second means there is no panel.
std::optional<QString> panelName(const Pane& p, DesktopSettings::Application application) {
    // Must come before the look-up below, because General's panel columns are empty and would
    // otherwise turn into none.
    if (p.identifier == generalPane) return QString();
    // Application::none also ends up with an empty name here, and so with no panel.
    const QString name = application == DesktopSettings::Application::gnome ? p.gnomePanel
                         : application == DesktopSettings::Application::kde ? p.kdeModule
                                                                             : QString();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

QList<CommandItem> loadItems(DesktopSettings& settings) {
    // General goes in before anything is asked, so it is listed even when there is no settings
    // application.
    QHash<QString, QStringList> installed{{generalPane, {}}};
    const DesktopSettings::Application application = settings.application();
    if (application != DesktopSettings::Application::none) {
        // Holds failed look-ups too, so a panel that is not installed is asked for once and not
        // again for each pane that shares it. On KDE, Wi-Fi, Network and VPN all name
        // "networkmanagement": one call to panelKeywords() serves three panes.
        QHash<QString, std::optional<QStringList>> asked; // one look-up per panel (VPN and Network share one)
        for (const Pane& p : panes()) {
            const auto panel = panelName(p, application);
            // General's empty name is skipped as well: it names no panel to look up, and the pane
            // is already in the map.
            if (!panel || panel->isEmpty()) continue;
            if (!asked.contains(*panel)) asked.insert(*panel, settings.panelKeywords(*panel));
            // The test is whether the look-up gave a list, not whether the list has words: a panel
            // with an empty list still counts as installed and its pane is shown without keywords.
            if (const auto keywords = asked.value(*panel)) installed.insert(p.identifier, *keywords);
        }
    }
    return items(installed);
}

// Gives titles a common form for comparison: lower case, with the non-breaking hyphen U+2011
// turned into a plain one, so "Wi-Fi" matches whichever hyphen it was written with. The result is
// meant for comparing, not for display.
QString normalised(const QString& title) { return title.toLower().replace(QChar(0x2011), QLatin1Char('-')); }

// Compares in lower case but keeps the original text and order: "Sound", "audio", "sound" becomes
// "Sound", "audio".
QStringList unique(const QStringList& values) {
    QSet<QString> seen;
    QStringList kept;
    for (const QString& v : values) {
        const QString key = v.toLower();
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept.append(v);
    }
    return kept;
}

// Walks the table and not the hash, because a QHash has no dependable order; identifiers in the
// hash that the table lacks are therefore ignored.
QList<CommandItem> items(const QHash<QString, QStringList>& installed) {
    QList<CommandItem> result;
    for (const Pane& p : panes()) {
        if (!installed.contains(p.identifier)) continue;
        QStringList keywords;
        for (const QString& k : installed.value(p.identifier)) {
            // Trimming comes before unique(), so " Sound" and "sound" count as duplicates; words
            // that are blank after trimming are dropped.
            const QString trimmed = k.trimmed();
            if (!trimmed.isEmpty()) keywords.append(trimmed);
        }
        CommandItem item;
        item.id = QStringLiteral("systemSettings.") + p.identifier;
        item.title = p.title;
        item.subtitle = p.underGeneral ? QStringLiteral("Settings › General") : QStringLiteral("Settings");
        item.iconBundleId = QStringLiteral("com.apple.systempreferences");
        item.iconSystemName = QStringLiteral("gearshape");
        item.category = CommandItem::Category::system;
        item.moduleId = QStringLiteral("systemSettings");
        // paneIdentifier() reads this format back, and SystemSettingsModule::items() compares the
        // whole string to find the pane a switch belongs to, so the prefix and identifier must
        // stay in this form.
        item.actionId = openPrefix + p.identifier;
        item.alias = p.alias;
        item.keywords = unique(keywords);
        result.append(item);
    }
    return result;
}

// "systemSettings.open.com.apple.BluetoothSettings?x" gives "com.apple.BluetoothSettings". Whether
// such a pane exists is not checked here; pane() answers that.
std::optional<QString> paneIdentifier(const QString& actionId) {
    if (!actionId.startsWith(openPrefix)) return std::nullopt;
    QString rest = actionId.mid(openPrefix.size());
    const qsizetype anchor = rest.indexOf(QLatin1Char('?'));
    if (anchor >= 0) rest.truncate(anchor);
    // Covers an id that is just the prefix, and one where "?" follows the prefix directly.
    if (rest.isEmpty()) return std::nullopt;
    return rest;
}

} // namespace SystemSettingsIndex
