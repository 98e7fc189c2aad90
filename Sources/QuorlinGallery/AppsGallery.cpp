/*
 * Shows the application and clipboard settings with made-up data in place of the machine's own. A
 * page function first makes sure a workspace is registered, then hands its widget the sample scan
 * and, apart from the picker, the shared sample settings. The workspace and the scan draw on the
 * same list of four applications, so an id offered by the scan can be looked up for its name and
 * icon. A few ids are left out of that list deliberately, to show how missing applications look.
 */
#include "AppsGallery.h"

#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/Apps/ApplicationsPane.h"
#include "Halden/Settings/Apps/EditAppSheet.h"
#include "Halden/Settings/Features/ClipboardPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Workspace.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Installed applications with icons of the system's theme; nothing else of a workspace is asked for here.
class SampleWorkspace : public Workspace {
public:
    // The id already ends in .desktop, so gvim.desktop becomes
    // /usr/share/applications/gvim.desktop. The disk is not consulted: an id from the sample list
    // gets a path whether or not the file is there, and another id gets none.
    std::optional<QString> applicationLocation(const QString& id) override {
        if (!find(id)) return std::nullopt;
        return QStringLiteral("/usr/share/applications/") + id;
    }
    std::optional<InstalledApplication> application(const QString& id) override { return find(id); }
    QList<WorkspaceApplication> runningApplications() override { return {}; }
    Result<void, PlatformError> openApplication(const QString&, const QList<QUrl>&) override { return {}; }
    Result<void, PlatformError> openApplicationInFolder(const QString&, const QString&) override { return {}; }
    QList<quint64> windows(const QString&) override { return {}; }
    Result<void, PlatformError> activate(const QString&) override { return {}; }
    Result<void, PlatformError> hide(const QString&) override { return {}; }
    Result<void, PlatformError> open(const QUrl&) override { return {}; }
    QList<InstalledApplication> applicationsForFile(const QString&) override { return {}; }

    // The single source of the sample applications: find() and sampleScan() both read it, so an
    // application added here appears in the lookup and in the scan. A new list is built on each
    // call.
    static QList<InstalledApplication> all() {
        return {{"debian-xterm.desktop", "XTerm", "mini.xterm", "XTerm"},
                {"gvim.desktop", "GVim", "gvim", {}},
                {"com.github.hluk.copyq.desktop", "CopyQ", "copyq", {}},
                {"debian-uxterm.desktop", "UXTerm", "xterm-color", {}}};
    }

private:
    // The list from all() is a temporary that lives until the loop ends, so the match is returned
    // as a copy and not as a reference into it.
    static std::optional<InstalledApplication> find(const QString& id) {
        for (const InstalledApplication& app : all())
            if (app.id == id) return app;
        return std::nullopt;
    }
};

// Registers the sample only when there is no workspace yet, so one that is already registered
// stays in use, and repeated calls do not replace the first sample. Call it before building a
// widget that may look up applications.
void useSampleWorkspace() {
    if (!PlatformRegistry::shared().get<Workspace>()) PlatformRegistry::shared().set<Workspace>(std::make_shared<SampleWorkspace>());
}

// Gives five items: one for each of the four sample applications and one extra. The item id is the
// application id with a prefix, such as app.gvim.desktop, while iconBundleId keeps the bare id.
QList<CommandItem> sampleScan() {
    QList<CommandItem> items;
    for (const InstalledApplication& app : SampleWorkspace::all()) {
        CommandItem item;
        item.id = QStringLiteral("app.") + app.id;
        item.title = app.name;
        item.iconBundleId = app.id;
        // GVim gets a state as its subtitle and the others their id, so both kinds of second line
        // can be seen.
        item.subtitle = app.id == QLatin1String("gvim.desktop") ? QStringLiteral("Running") : app.id;
        items << item;
    }
    // This id is not in SampleWorkspace::all(), so the sample workspace finds no application for
    // it and the row has to do without an icon.
    CommandItem gone;
    gone.id = QStringLiteral("app.org.example.NoIcon.desktop");
    gone.title = QStringLiteral("No Icon");
    gone.iconBundleId = QStringLiteral("org.example.NoIcon.desktop");
    gone.subtitle = gone.iconBundleId;
    items << gone;
    return items;
}

// Settings shared by the pages of this file. The statics are set up in order on the first call:
// the folder, the config stored in it, then the fill, which runs once however often this is
// called. Later calls return the same object, with changes made in the meantime.
ConfigManager& sampleConfig() {
    static QTemporaryDir dir;
    static ConfigManager config(dir.path());
    static const bool filled = [] {
        config.updateConfig([](HaldenConfig& c) {
            const ModifierSet ctrlAltSuper = ModifierSet::control | ModifierSet::option | ModifierSet::command;
            // Three cases: a shortcut with the extra text "term", a shortcut alone, and an entry
            // without a key whose application is not in the sample list.
            c.applicationLauncher.bindings = {
                AppLauncherBinding::make("A1", KeyCode::x, ctrlAltSuper, "debian-xterm.desktop", "XTerm", std::nullopt, std::nullopt,
                                         std::nullopt, "term"),
                AppLauncherBinding::make("A2", KeyCode::g, ctrlAltSuper, "gvim.desktop", "GVim"),
                AppLauncherBinding::make("A3", std::nullopt, ModifierSet(), "org.example.Gone.desktop", "Removed App"),
            };
            // One excluded application is in the sample list and one is not, so a resolved and an
            // unresolved row stand side by side.
            c.clipboard.excludedApps = {"com.github.hluk.copyq.desktop", "org.example.Vault.desktop"};
        });
        return true;
    }();
    (void)filled;
    return config;
}

// The layout makes the content a child of the page, so the caller owns just the page. Without
// margins the content fills it completely.
QWidget* onBackdrop(QWidget* content) {
    auto* page = new Backdrop;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    return page;
}

// The environment must carry its scan function before the pane is constructed from it.
QWidget* applicationsPane() {
    useSampleWorkspace();
    ApplicationsPane::Environment env;
    env.picker.scan = sampleScan;
    return new ApplicationsPane(sampleConfig(), env);
}

QWidget* editSheet() {
    useSampleWorkspace();
    AppPickerSheet::Environment picker;
    picker.scan = sampleScan;
    // "A1" is the id of the first binding in sampleConfig(); renaming it there means renaming it
    // here.
    return onBackdrop(new EditAppSheet(sampleConfig(), {0, "A1"}, picker));
}

QWidget* picker() {
    useSampleWorkspace();
    AppPickerSheet::Environment env;
    env.scan = sampleScan;
    // The callback ignores both strings it is given, so choosing an application here changes
    // nothing.
    return onBackdrop(new AppPickerSheet([](const QString&, const QString&) {}, env));
}

QWidget* clipboardPane() {
    useSampleWorkspace();
    ClipboardPane::Environment env;
    env.picker.scan = sampleScan;
    auto* pane = new ClipboardPane(sampleConfig(), nullptr, env);
    // toggle() flips the state, so calling it without the check would close a section that is
    // already open.
    if (!pane->advanced()->isExpanded()) pane->advanced()->toggle();
    return pane;
}

} // namespace

QList<GallerySection> appsGallerySections() {
    return {
        {QStringLiteral("apps-pane"), QSize(760, 560), applicationsPane},
        {QStringLiteral("apps-edit-sheet"), QSize(420, 380), editSheet},
        {QStringLiteral("shell-apppicker"), QSize(460, 540), picker},
        {QStringLiteral("clipboard-pane"), QSize(760, 1500), clipboardPane},
    };
}
