/*
 * Turns the binding list and a fixed table of file manager actions into shortcuts and palette
 * rows, and sends an id that comes back to the service that acts on it. The shortcut id ties these
 * together: registerShortcuts hands it out, commandPaletteItems repeats it as actionId, and
 * handleShortcut compares against it. Both lists apply the same availability tests, so a key and
 * its row come and go together. Nothing is cached, so each call reflects the bindings and the
 * installed applications of that moment.
 */
#include "ApplicationLauncher/ApplicationLauncherModule.h"

#include "ApplicationLauncher/AppLaunchService.h"
#include "ApplicationLauncher/FinderActions.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Web/WebURL.h"

#include <QDir>
#include <QUrl>

QList<ApplicationLauncherModule::FinderAction> ApplicationLauncherModule::finderActions() {
    const ModifierSet command = ModifierSet::command, option = ModifierSet::option, shift = ModifierSet::shift;
    // The ids are written out again in handleShortcut and are what overrides are matched by, so a
    // change of id must be made there as well. The two closing actions leave readsSelection false,
    // which keeps them available where the selection cannot be read.
    return {
        {QStringLiteral("finder.copyPath"), QStringLiteral("Copy Path from File Manager"), 8, command | option,
         QStringLiteral("doc.on.clipboard"), true},
        {QStringLiteral("finder.createSymlink"), QStringLiteral("Create Symlink from File Manager"), 37, option | command,
         QStringLiteral("link"), true},
        {QStringLiteral("finder.openTerminal"), QStringLiteral("Open Terminal Here"), 47, command,
         QStringLiteral("terminal"), true},
        {QStringLiteral("finder.openEditor"), QStringLiteral("Open Editor Here"), 39, command,
         QStringLiteral("chevron.left.forwardslash.chevron.right"), true},
        {QStringLiteral("finder.closeAllExceptFocused"), QStringLiteral("Close All Except Focused"), 13,
         command | shift, QStringLiteral("xmark.rectangle")},
        {QStringLiteral("finder.closeAllFinderWindows"), QStringLiteral("Close All File Manager Windows"), 7,
         shift | command, QStringLiteral("xmark.rectangle.portrait")},
        {QStringLiteral("finder.createSymlinkFromCopied"), QStringLiteral("Create Symlink from Copied Path"), 40,
         command | option, QStringLiteral("link.badge.plus"), true},
    };
}

// The overrides are handed over as a function, not a list, so an override changed later shows up
// the next time the palette rows are built.
ApplicationLauncherModule::ApplicationLauncherModule(QList<AppBinding> list)
    : ApplicationLauncherModule(std::move(list), AppLaunchService::shared(), FinderActions::shared(),
                                [] { return ConfigManager::shared().shortcutOverrides(); }, QDir::homePath()) {}

ApplicationLauncherModule::ApplicationLauncherModule(QList<AppBinding> list, AppLaunchService& launchService,
                                                     FinderActions& finder,
                                                     std::function<QList<ShortcutBinding>()> shortcutOverrides,
                                                     QString homePath)
    : bindings(std::move(list)), m_launch(launchService), m_finder(finder), m_overrides(std::move(shortcutOverrides)),
      m_home(std::move(homePath)) {
    setEnabled(true);
}

QList<ShortcutBinding> ApplicationLauncherModule::registerShortcuts() {
    QList<ShortcutBinding> result;
    // These are the bindings' own keys; overrides are not consulted here. A binding without a key
    // is still listed, with its key code left empty.
    for (const AppBinding& b : bindings)
        if (isAvailable(b))
            result.append({b.shortcutId(), moduleId, b.displayName, b.keyCode, b.effectiveModifiers().sideNormalized(),
                           ModifierMatchStrategy::sideAgnostic});
    for (const FinderAction& a : availableFinderActions())
        result.append({a.id, moduleId, a.displayName, a.keyCode, a.modifiers.sideNormalized(),
                       ModifierMatchStrategy::sideAgnostic});
    return result;
}

QList<ApplicationLauncherModule::FinderAction> ApplicationLauncherModule::availableFinderActions() const {
    QList<FinderAction> out;
    for (const FinderAction& a : finderActions())
        if (!a.readsSelection || m_finder.canReadSelection()) out.append(a);
    return out;
}

bool ApplicationLauncherModule::isAvailable(const AppBinding& b) const {
    // Folders and web sites are settled first, so the installed applications are searched only for
    // a binding that is neither.
    return b.isFolder() || b.isWebsite() || m_launch.installedApplication(b.bundleId).has_value();
}

std::pair<std::optional<quint16>, ModifierSet> ApplicationLauncherModule::effectiveBinding(const FinderAction& a) const {
    // The first override with the action's id wins as a whole. One that has no key is returned
    // without a key and does not fall back to the default.
    for (const ShortcutBinding& o : m_overrides ? m_overrides() : QList<ShortcutBinding>())
        if (o.id == a.id) return {o.keyCode, o.modifiers};
    return {a.keyCode, a.modifiers.sideNormalized()};
}

QString ApplicationLauncherModule::abbreviated(const QString& path) const {
    // Only whole folder names: "/home/annex" is not inside "/home/ann".
    if (m_home.isEmpty() || !path.startsWith(m_home)) return path;
    // The length is compared first because at() needs a character beyond the home path. With the
    // home "/home/ann", the path "/home/ann" becomes "~" and "/home/ann/docs" becomes "~/docs",
    // while "/home/annex" has an "e" at that place and stays whole.
    if (path.size() == m_home.size() || path.at(m_home.size()) == QLatin1Char('/') || m_home.endsWith(QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(m_home.size());
    return path;
}

QList<CommandItem> ApplicationLauncherModule::commandPaletteItems() {
    QList<CommandItem> items;
    for (const AppBinding& b : bindings) {
        if (!isAvailable(b)) continue;
        CommandItem item;
        // The row's own id carries a prefix that actionId does not: the binding "notes" gets the
        // row "palette.appLauncher.notes" and the action "appLauncher.notes", which is the form
        // handleShortcut compares with.
        item.id = QStringLiteral("palette.") + b.shortcutId();
        item.title = b.displayName;
        if (b.isFolder()) {
            item.subtitle = abbreviated(*b.folderPath);
            item.iconSystemName = QStringLiteral("folder.fill");
            item.category = CommandItem::Category::command;
            item.filePath = b.folderPath;
        } else if (b.isWebsite()) {
            item.subtitle = *b.websiteURL;
            // A stored logo takes the place of the globe; it is attached as imagePreview after the
            // branches.
            if (!b.logoData) item.iconSystemName = QStringLiteral("globe");
            item.category = CommandItem::Category::app;
        } else {
            // The desktop id of the application that answers (a role such as the web browser names none itself),
            // so the row joins the installed application's own row.
            const auto app = m_launch.installedApplication(b.bundleId);
            // Read without a test because isAvailable has already found an application for this
            // binding at the top of the loop.
            item.subtitle = app->name;
            item.iconBundleId = app->id;
            item.category = CommandItem::Category::app;
        }
        item.imagePreview = b.logoData;
        item.shortcutHint = b.shortcutHint();
        item.moduleId = moduleId;
        item.actionId = b.shortcutId();
        item.alias = b.alias;
        items.append(item);
    }
    for (const FinderAction& a : availableFinderActions()) {
        CommandItem item;
        item.id = QStringLiteral("palette.") + a.id;
        item.title = a.displayName;
        item.iconSystemName = a.iconSystemName;
        item.category = CommandItem::Category::command;
        // File manager rows show an override's key if there is one, unlike the binding rows above,
        // whose hint comes from the binding itself.
        const auto [key, modifiers] = effectiveBinding(a);
        item.shortcutHint = ShortcutBinding{a.id, moduleId, a.displayName, key, modifiers,
                                            ModifierMatchStrategy::sideAgnostic}
                                .shortcutHintString();
        item.moduleId = moduleId;
        item.actionId = a.id;
        items.append(item);
    }
    return items;
}

void ApplicationLauncherModule::handleShortcut(const QString& id) {
    if (id == QLatin1String("finder.copyPath")) {
        // This action applies only while the file manager is in front. Elsewhere the key press is
        // handed on to the application there, or dropped when forwardShortcut is not set.
        if (m_finder.isFinderFrontmost()) m_finder.copySelectedPaths();
        else if (forwardShortcut) forwardShortcut(id);
        return;
    }
    if (id == QLatin1String("finder.createSymlink")) return m_finder.createSymlink();
    if (id == QLatin1String("finder.openTerminal")) return m_finder.openTerminalHere();
    if (id == QLatin1String("finder.openEditor")) return m_finder.openEditorHere();
    if (id == QLatin1String("finder.closeAllExceptFocused")) return m_finder.closeAllExceptFocused();
    if (id == QLatin1String("finder.closeAllFinderWindows")) return m_finder.closeAllFinderWindows();
    if (id == QLatin1String("finder.createSymlinkFromCopied")) return m_finder.createSymlinkFromCopied();

    for (const AppBinding& b : bindings) {
        if (b.shortcutId() != id) continue;
        // The folder is tested before the web site, in the same order as isFolder and isWebsite,
        // so a binding that has both opens its folder and its palette row matches.
        if (b.folderPath) {
            m_launch.openFolder(*b.folderPath);
            return;
        }
        if (b.websiteURL) {
            const QUrl url(*b.websiteURL, QUrl::StrictMode);
            // An address that does not parse strictly, or is empty, is not opened; control goes on
            // to the application launch below.
            if (url.isValid() && !url.isEmpty()) {
                // Configurations can be imported: a web-site shortcut must not run file: or custom handlers.
                if (const auto refusal = WebURL::siteAddressRefusal(url)) return (hud ? *hud : HaldenHUD::shared()).showError(*refusal);
                m_launch.openWebsite(url);
                return;
            }
        }
        // Reached by plain application bindings. An id that matches no action and no binding
        // leaves the loop without any effect.
        return m_launch.launchOrFocus(b.bundleId);
    }
}
