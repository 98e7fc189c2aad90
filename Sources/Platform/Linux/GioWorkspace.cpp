/*
 * Turns an identifier into an installed desktop entry and joins entries to client windows in both
 * directions. Calls that take a bundleId start with resolve(); launches continue in
 * launchDesktop(), window actions in windowsOf(), which compares lower-cased window names with
 * windowKeys(). The way back from a window to its entry goes through WindowEntryIndex, built anew
 * for each call. The window supplier may be empty or return null: queries then give empty results,
 * while activate() and hide() report that windows are not available.
 */
#include "Platform/Linux/GioWorkspace.h"

#include "Platform/Linux/DesktopEntryIndex.h"
#include "Platform/Linux/ProcProcessTable.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <unistd.h>

// GLib's headers use the name "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {
const QString launchFeature = QStringLiteral("Launching applications");
const QString windowFeature = QStringLiteral("Application window");
const QString openFeature = QStringLiteral("Opening addresses");

// Copies the string, so the result outlives the GObject that lent it. Null becomes an empty
// string.
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Owns one GObject reference.
struct AppInfo {
    // Null when GIO knows no handler; id() is then empty.
    GAppInfo* info = nullptr;
    explicit AppInfo(GAppInfo* i = nullptr) : info(i) {}
    // A copy would release the same reference twice.
    AppInfo(const AppInfo&) = delete;
    AppInfo& operator=(const AppInfo&) = delete;
    ~AppInfo() {
        if (info) g_object_unref(info);
    }
    QString id() const { return info ? text(g_app_info_get_id(info)) : QString(); }
};

// Takes over the error and frees it, so the caller must not touch it afterwards.
QString errorText(GError* error) {
    if (!error) return {};
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

// The temporary lives until the end of the full expression, so the id is copied before the
// reference is dropped.
QString defaultForScheme(const char* scheme) { return AppInfo(g_app_info_get_default_for_uri_scheme(scheme)).id(); }
QString defaultForType(const char* type) { return AppInfo(g_app_info_get_default_for_type(type, FALSE)).id(); }

// Takes the first match in the index's order; no preferred terminal is looked up.
QString firstTerminal() {
    for (const DesktopEntryInfo& e : *DesktopEntryIndex::entries())
        if (e.shown && e.categories.contains(QLatin1String("TerminalEmulator"))) return e.id;
    return {};
}

// The order of the ids is the order of preference. If the first two are not installed and the
// third is, the third is returned. The info object merely proves that the entry exists.
QString firstInstalled(std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
        GDesktopAppInfo* info = g_desktop_app_info_new(id);
        if (!info) continue;
        g_object_unref(info);
        return QString::fromUtf8(id);
    }
    return {};
}

// The caller owns the result. Null covers both an empty id and an entry that GIO cannot load.
GDesktopAppInfo* desktopInfo(const QString& desktopId) {
    return desktopId.isEmpty() ? nullptr : g_desktop_app_info_new(desktopId.toUtf8().constData());
}

// "/usr/bin/Foo" becomes "foo", the form in which window names are compared.
QString execProgram(GAppInfo* info) {
    const QString program = QFileInfo(text(g_app_info_get_executable(info))).fileName();
    return program.toLower();
}

// _exit() skips the exit handlers and buffered output that the child inherited from the parent,
// which exit() would run a second time.
void changeFolder(gpointer folder) {
    // Runs in the child between fork and exec: chdir is safe there.
    if (chdir(static_cast<const char*>(folder)) != 0) _exit(127);
}

// A null folder keeps the current working directory. Otherwise the string must stay valid until
// this returns, because the child reads it.
Result<void, PlatformError> launchDesktop(const QString& desktopId, const QList<QUrl>& urls, const char* folder) {
    GDesktopAppInfo* info = desktopInfo(desktopId);
    if (!info) return failure(PlatformError::failed(launchFeature, QStringLiteral("no application %1").arg(desktopId)));
    GList* uris = nullptr;
    // The GList stores bare pointers, so the encoded addresses have to live here until the launch
    // call is done. g_list_free() then frees the nodes alone.
    QList<QByteArray> keep;
    for (const QUrl& url : urls) keep.append(url.toEncoded());
    for (const QByteArray& uri : keep) uris = g_list_append(uris, const_cast<char*>(uri.constData()));
    GError* error = nullptr;
    // This variant accepts a function to run in the child, which is how the folder gets applied.
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, uris, nullptr, G_SPAWN_SEARCH_PATH, folder ? changeFolder : nullptr, const_cast<char*>(folder), nullptr,
        nullptr, &error);
    g_list_free(uris);
    g_object_unref(info);
    if (launched) return {};
    return failure(PlatformError::failed(launchFeature, errorText(error)));
}
} // namespace

GioWorkspace::GioWorkspace(std::function<std::shared_ptr<ApplicationWindows>()> windows)
    : m_windows(std::move(windows)) {}

std::optional<QString> GioWorkspace::resolve(const QString& bundleId) {
    QString id;
    // Roles, and the identifiers older configurations stored for them.
    const auto is = [&](const QString& role, const char* stored) { return bundleId == role || bundleId == QLatin1String(stored); };
    // The known identifiers must be tested before the prefix check further down, which turns away
    // whatever else begins with "com.apple." or "desktop-role.".
    if (is(DesktopRoles::webBrowser, "com.apple.Safari")) id = defaultForScheme("https");
    else if (is(DesktopRoles::fileManager, "com.apple.finder")) id = defaultForType("inode/directory");
    else if (is(DesktopRoles::terminal, "com.apple.Terminal")) id = firstTerminal();
    else if (is(DesktopRoles::mail, "com.apple.mail")) id = defaultForScheme("mailto");
    else if (is(DesktopRoles::calendar, "com.apple.iCal")) id = defaultForType("text/calendar");
    else if (is(DesktopRoles::textEditor, "com.apple.TextEdit")) id = defaultForType("text/plain");
    else if (is(DesktopRoles::settings, "com.apple.systempreferences"))
        id = firstInstalled({"org.gnome.Settings.desktop", "gnome-control-center.desktop", "systemsettings.desktop",
                             "kdesystemsettings.desktop", "xfce-settings-manager.desktop",
                             "xfce4-settings-manager.desktop"});
    else if (bundleId.startsWith(QLatin1String("com.apple.")) || bundleId.startsWith(QLatin1String("desktop-role.")))
        return std::nullopt; // Notes, Messages: none here
    else {
        // The id is tried as given, then with the suffix: "foo" finds nothing, "foo.desktop" does.
        for (const QString& candidate : {bundleId, bundleId + QStringLiteral(".desktop")}) {
            // A desktop id is a name, not a path. Both candidates would contain the slash, so the
            // search ends and the id stays empty.
            if (candidate.contains(QLatin1Char('/'))) break;
            if (GDesktopAppInfo* info = desktopInfo(candidate)) {
                g_object_unref(info);
                id = candidate;
                break;
            }
        }
    }
    // Reached with an empty id when there is no default handler, no terminal, no settings
    // application or no such entry.
    if (id.isEmpty()) return std::nullopt;
    return id;
}

std::optional<QString> GioWorkspace::applicationLocation(const QString& bundleId) {
    const auto id = resolve(bundleId);
    if (!id) return std::nullopt;
    // The id can come from the entry index or from an earlier GIO lookup, so loading the entry may
    // still fail here.
    GDesktopAppInfo* info = desktopInfo(*id);
    if (!info) return std::nullopt;
    const QString file = text(g_desktop_app_info_get_filename(info));
    g_object_unref(info);
    return file;
}

std::optional<InstalledApplication> GioWorkspace::application(const QString& bundleId) {
    const auto id = resolve(bundleId);
    if (!id) return std::nullopt;
    // Does not look at the shown flag, so an entry hidden from the menus is found as well.
    for (const DesktopEntryInfo& e : *DesktopEntryIndex::entries())
        if (e.id == *id) return InstalledApplication{e.id, e.name, e.iconName, e.startupWMClass};
    // Known to GIO but not in the listing yet (a moment after it was installed).
    GDesktopAppInfo* info = desktopInfo(*id);
    if (!info) return std::nullopt;
    // The icon name stays empty on this path.
    InstalledApplication app{*id, text(g_app_info_get_name(G_APP_INFO(info))), {},
                             text(g_desktop_app_info_get_startup_wm_class(info))};
    g_object_unref(info);
    return app;
}

// "org.example.Files.desktop" with the program "files" and no StartupWMClass gives
// "org.example.files" and "files". An entry that cannot be loaded gives no keys.
QStringList GioWorkspace::windowKeys(const QString& desktopId) {
    QStringList keys;
    GDesktopAppInfo* info = desktopInfo(desktopId);
    if (!info) return keys;
    const QString wmClass = text(g_desktop_app_info_get_startup_wm_class(info)).toLower();
    // An empty key would match windows that lack a class, an instance or an application id.
    if (!wmClass.isEmpty()) keys.append(wmClass);
    QString bare = desktopId;
    if (bare.endsWith(QLatin1String(".desktop"))) bare.chop(8);
    keys.append(bare.toLower());
    const QString program = execProgram(G_APP_INFO(info));
    if (!program.isEmpty()) keys.append(program);
    g_object_unref(info);
    return keys;
}

namespace {
// One equal name is enough. The window's names are lower-cased here; the keys must be already.
bool windowMatches(const ClientWindow& window, const QStringList& keys) {
    for (const QString& key : keys)
        if (window.wmClass.toLower() == key || window.wmInstance.toLower() == key ||
            window.applicationId.toLower() == key)
            return true;
    return false;
}
} // namespace

// Keeps the order of the client list, on which activate() relies when it takes the last window.
QList<quint64> GioWorkspace::windowsOf(const QString& desktopId) {
    QList<quint64> found;
    // Calling an empty std::function would throw, hence the test before the call.
    auto windows = m_windows ? m_windows() : nullptr;
    if (!windows) return found;
    const QStringList keys = windowKeys(desktopId);
    for (const ClientWindow& window : windows->clientWindows())
        if (windowMatches(window, keys)) found.append(window.window);
    return found;
}

namespace {

// Window names to desktop entries: StartupWMClass first, then the desktop id (without ".desktop") or the Exec
// program; the first entry per name wins.
struct WindowEntryIndex {
    struct Entry {
        QString id;
        QString name;
    };
    // Kept apart so that a StartupWMClass match can beat a match by id or program, whatever the
    // order of the entries.
    QHash<QString, Entry> byClass, byOther;

    WindowEntryIndex() {
        for (const DesktopEntryInfo& e : *DesktopEntryIndex::entries()) {
            const Entry entry{e.id, e.name};
            const QString wmClass = e.startupWMClass.toLower();
            if (!wmClass.isEmpty() && !byClass.contains(wmClass)) byClass.insert(wmClass, entry);
            QString bare = entry.id;
            if (bare.endsWith(QLatin1String(".desktop"))) bare.chop(8);
            // Ids and programs share one table: if "a.desktop" runs "foo" and is listed before
            // "foo.desktop", the name "foo" belongs to "a.desktop".
            if (!byOther.contains(bare.toLower())) byOther.insert(bare.toLower(), entry);
            // entryOf() looks up lower-cased names, so a program matches only if the index
            // delivers it in lower case.
            if (!e.program.isEmpty() && !byOther.contains(e.program)) byOther.insert(e.program, entry);
        }
    }

    // Tries all three names by class before any by id or program. For a window with class "foo"
    // and application id "bar", an entry whose StartupWMClass is "bar" wins over "foo.desktop".
    std::optional<Entry> entryOf(const ClientWindow& window) const {
        const QStringList names{window.wmClass.toLower(), window.wmInstance.toLower(), window.applicationId.toLower()};
        for (const QString& n : names)
            if (!n.isEmpty() && byClass.contains(n)) return byClass.value(n);
        for (const QString& n : names)
            if (!n.isEmpty() && byOther.contains(n)) return byOther.value(n);
        return std::nullopt;
    }
};

} // namespace

std::optional<QString> GioWorkspace::applicationIdOf(const ClientWindow& window) {
    // Builds the whole index for one window; a loop over windows should build it once, as
    // runningApplications() does.
    const auto entry = WindowEntryIndex().entryOf(window);
    if (!entry) return std::nullopt;
    return entry->id;
}

// Folds the client windows into one item per process, or one per desktop entry for windows without
// a process id. Two windows of process 40 and one without a process give two items.
QList<WorkspaceApplication> GioWorkspace::runningApplications() {
    QList<WorkspaceApplication> running;
    auto windows = m_windows ? m_windows() : nullptr;
    if (!windows) return running;
    const QList<ClientWindow> clients = windows->clientWindows();
    if (clients.isEmpty()) return running;
    const std::optional<quint64> active = windows->focusedClientWindow();

    const WindowEntryIndex index;
    ProcProcessTable processes;
    for (const ClientWindow& window : clients) {
        const std::optional<WindowEntryIndex::Entry> entry = index.entryOf(window);
        // A window without a process groups by its entry; one with neither stands for nothing.
        if (!entry && window.pid <= 0) continue;
        const bool isActive = active && *active == window.window;
        // Using entry in the second case relies on the check above, which skipped windows that
        // have neither an entry nor a process.
        auto existing = std::find_if(running.begin(), running.end(), [&](const WorkspaceApplication& a) {
            return window.pid > 0 ? a.pid == window.pid : (a.pid <= 0 && a.bundleId == entry->id);
        });
        if (existing == running.end()) {
            WorkspaceApplication app;
            // Zero stands for an unknown process, even if the window reported a negative number.
            app.pid = window.pid > 0 ? window.pid : 0;
            // Looked up once, when the process first appears; empty if the path cannot be read.
            if (app.pid) app.executablePath = processes.executablePath(qint32(app.pid)).value_or(QString());
            app.isRegular = false;
            running.append(app);
            // Appending may move the list's storage, so the old iterator cannot be used any more.
            existing = running.end() - 1;
        }
        // The first window with a known entry names the process; later windows do not rename it.
        if (entry && existing->bundleId.isEmpty()) {
            existing->bundleId = entry->id;
            existing->name = entry->name;
        }
        existing->isActive = existing->isActive || isActive;
        // Must run before isRegular is updated, or a regular window could never replace the first
        // one. With windows 7 (not regular), 8 and 9 (both regular), 7 is taken, 8 replaces it and
        // 9 changes nothing.
        if (!existing->window || (window.isRegular && !existing->isRegular)) existing->window = window.window;
        existing->isRegular = existing->isRegular || window.isRegular;
    }
    return running;
}

Result<void, PlatformError> GioWorkspace::openApplication(const QString& bundleId, const QList<QUrl>& urls) {
    const auto id = resolve(bundleId);
    if (!id) return failure(PlatformError::failed(launchFeature, QStringLiteral("no application %1").arg(bundleId)));
    return launchDesktop(*id, urls, nullptr);
}

Result<void, PlatformError> GioWorkspace::openApplicationInFolder(const QString& bundleId, const QString& folder) {
    const auto id = resolve(bundleId);
    if (!id) return failure(PlatformError::failed(launchFeature, QStringLiteral("no application %1").arg(bundleId)));
    // Held in a local because launchDesktop() receives a bare pointer into it.
    const QByteArray path = QFile::encodeName(folder);
    return launchDesktop(*id, {}, path.constData());
}

QList<quint64> GioWorkspace::windows(const QString& bundleId) {
    const auto id = resolve(bundleId);
    return id ? windowsOf(*id) : QList<quint64>();
}

Result<void, PlatformError> GioWorkspace::activate(const QString& bundleId) {
    const auto id = resolve(bundleId);
    auto windows = m_windows ? m_windows() : nullptr;
    if (!windows) return failure(PlatformError::notAvailable(windowFeature));
    // An unresolved identifier counts as having no windows and fails with the same message.
    const QList<quint64> own = id ? windowsOf(*id) : QList<quint64>();
    if (own.isEmpty()) return failure(PlatformError::failed(windowFeature, QStringLiteral("no window of %1").arg(bundleId)));
    return windows->activate(own.last()); // the client list is oldest first: the newest stands for the topmost
}

Result<void, PlatformError> GioWorkspace::hide(const QString& bundleId) {
    const auto id = resolve(bundleId);
    auto windows = m_windows ? m_windows() : nullptr;
    if (!windows) return failure(PlatformError::notAvailable(windowFeature));
    // Stops at the first failure and leaves the windows before it iconified. Unlike activate(),
    // having no window counts as success.
    for (quint64 window : id ? windowsOf(*id) : QList<quint64>())
        if (auto done = windows->iconify(window); !done) return done;
    return {};
}

Result<void, PlatformError> GioWorkspace::open(const QUrl& url) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.toEncoded().constData(), nullptr, &error)) return {};
    return failure(PlatformError::failed(openFeature, errorText(error)));
}

// Puts the default application first and the others after it in GIO's order. A file that cannot be
// queried or has no content type gives an empty list.
QList<InstalledApplication> GioWorkspace::applicationsForFile(const QString& path) {
    QList<InstalledApplication> apps;
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (!info) return apps;
    // Borrowed from info, which therefore must outlive the last use of the type below.
    const char* type = g_file_info_get_content_type(info);
    const QString defaultId = type ? AppInfo(g_app_info_get_default_for_type(type, FALSE)).id() : QString();
    GList* all = type ? g_app_info_get_all_for_type(type) : nullptr;
    for (GList* it = all; it; it = it->next) {
        GAppInfo* app = G_APP_INFO(it->data);
        InstalledApplication entry;
        entry.id = text(g_app_info_get_id(app));
        entry.name = text(g_app_info_get_name(app));
        if (GIcon* icon = g_app_info_get_icon(app)) {
            // The icon is borrowed, but its string form is a new allocation that has to be freed.
            // It may be null, which both text() and g_free() accept.
            gchar* name = g_icon_to_string(icon);
            entry.iconName = text(name);
            g_free(name);
        }
        // Must precede the comparison below: without a default application defaultId is empty too
        // and would match.
        if (entry.id.isEmpty()) continue;
        if (entry.id == defaultId) apps.prepend(entry);
        else apps.append(entry);
    }
    // Releases the applications along with the list nodes.
    g_list_free_full(all, g_object_unref);
    g_object_unref(info);
    return apps;
}
