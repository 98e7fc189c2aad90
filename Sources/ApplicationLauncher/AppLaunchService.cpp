/*
 * Carries out a launcher press: looks up whether the application runs and is in front, then
 * launches, focuses, pulses or hides it, and opens folders and addresses through the same
 * workspace. The desktop is reached through the dependency functions, asked again at each call,
 * which shared() binds to the platform, the configuration and the display. launchOrFocus remembers
 * its last pulse in m_state, and that memory tells the press that hides from the press that
 * pulses. Trouble with launching, focusing or hiding goes to the log alone, while a folder or
 * address that nothing opened also goes to reportFailure.
 */
#include "ApplicationLauncher/AppLaunchService.h"

#include "ApplicationLauncher/FocusPulseWindow.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/OpenFailure.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/ScreenLayout.h"

#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QScreen>

Q_LOGGING_CATEGORY(lcAppLaunchService, "com.quorlin.ApplicationLauncher.AppLaunchService")

AppLaunchService& AppLaunchService::shared() {
    static AppLaunchService service([] {
        Dependencies d;
        d.workspace = [] { return PlatformRegistry::shared().get<Workspace>(); };
        d.focusedWindowFrame = []() -> std::optional<QRect> {
            auto control = PlatformRegistry::shared().get<WindowControl>();
            const std::optional<QRect> frame = control ? focusedWindowFrame(*control) : std::nullopt;
            const auto layout = PlatformRegistry::shared().get<ScreenLayout>();
            // The window system's rectangle has to be turned into toolkit coordinates before one
            // of our windows can be placed on it; with no layout installed the frame is passed on
            // unconverted.
            if (frame && layout) return layout->toolkitRect(*frame); // the highlight is one of our windows
            return frame;
        };
        d.mainScreenFrame = []() -> std::optional<QRect> {
            if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
            return std::nullopt;
        };
        d.pulse = [](QRect frame, double seconds) { FocusPulseWindow::pulse(frame, seconds); };
        d.defaultBrowser = [] { return ConfigManager::shared().config().general.defaultBrowserBundleId; };
        d.nowMs = [] {
            // The clock starts at the first call, so a value means nothing by itself;
            // launchOrFocus only uses differences between two of them.
            static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
            return clock.elapsed();
        };
        d.reportFailure = [](const QString& message) { HaldenHUD::shared().showError(message); };
        return d;
    }());
    return service;
}

AppLaunchService::AppLaunchService(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

std::optional<QRect> AppLaunchService::focusedWindowFrame(WindowControl& control) {
    const auto pid = control.focusedApplication();
    if (!pid) return std::nullopt;
    const auto window = control.focusedWindow(*pid);
    if (!window) return std::nullopt;
    const auto position = control.position(*window);
    const auto size = control.size(*window);
    if (!position || !size) return std::nullopt;
    // Rounds outwards so that the whole window stays inside: a left edge of 10.4 and a width of
    // 100.2 end at 110.6 and become 10 to 111, a width of 101.
    return QRectF(*position, *size).toAlignedRect();
}

std::optional<InstalledApplication> AppLaunchService::installedApplication(const QString& bundleId) const {
    // An unset function counts as no workspace, and then no application is found, so
    // inactiveKeyNote gives its note for every identifier.
    const auto workspace = m_deps.workspace ? m_deps.workspace() : nullptr;
    if (!workspace) return std::nullopt;
    return workspace->application(bundleId);
}

std::optional<QString> AppLaunchService::inactiveKeyNote(const QString& bundleId, const QString& displayName) const {
    if (installedApplication(bundleId)) return std::nullopt;
    // The keys are roles, not desktop ids, so the note can name the kind of program. Any other
    // identifier is reported by its display name, or by itself when that name is empty.
    static const QHash<QString, QString> roles{
        {DesktopRoles::webBrowser, QStringLiteral("web browser")},   {DesktopRoles::fileManager, QStringLiteral("file manager")},
        {DesktopRoles::textEditor, QStringLiteral("text editor")},   {DesktopRoles::terminal, QStringLiteral("terminal")},
        {DesktopRoles::mail, QStringLiteral("mail program")},        {DesktopRoles::calendar, QStringLiteral("calendar program")},
        {DesktopRoles::settings, QStringLiteral("settings program")},
    };
    const QString why = roles.contains(bundleId)
                            ? QStringLiteral("No %1 is installed.").arg(roles.value(bundleId))
                            : QStringLiteral("%1 is not installed.").arg(displayName.isEmpty() ? bundleId : displayName);
    return QStringLiteral("Key not active. ") + why;
}

void AppLaunchService::launchOrFocus(const QString& bundleId) {
    auto workspace = m_deps.workspace();
    if (!workspace) return;
    // Several processes can run one application; it is in front when any of them is.
    std::optional<WorkspaceApplication> running;
    for (const WorkspaceApplication& app : workspace->runningApplications()) {
        // An empty identifier matches nothing here, otherwise it would pick up running
        // applications that report no identifier.
        if (bundleId.isEmpty() || app.bundleId != bundleId) continue;
        if (!running) running = app;
        // The first match supplies the record and later ones only add to its active flag: with two
        // processes of which the second is in front, the first one's record is kept, marked
        // active.
        running->isActive = running->isActive || app.isActive;
    }

    if (!running) {
        // Forgetting the last pulse here and in the focus branch makes the first press after the
        // application has come forward a pulse, never a hide.
        m_state = {};
        open(bundleId, Purpose::launch);
        return;
    }
    if (!running->isActive) {
        m_state = {};
        open(bundleId, Purpose::focus);
        return;
    }
    const qint64 now = m_deps.nowMs();
    // The time counts from the last pulse. After a pulse at 10000 ms, a press at 11499 hides the
    // application, while one at 11500 is too late, pulses again and starts a new 1500 ms. The test
    // for a stored time must come before it is read.
    if (m_state.lastActivatedBundleId == bundleId && m_state.wasAlreadyFocused && m_state.lastActivationTime &&
        now - *m_state.lastActivationTime < hideWindowMs) {
        // Cleared before the outcome is known, so after a failed hide the next press pulses again
        // instead of repeating the hide.
        m_state = {};
        if (auto hidden = workspace->hide(bundleId); !hidden)
            qCCritical(lcAppLaunchService).noquote() << "Failed to hide" << bundleId << hidden.error().description();
        else qCInfo(lcAppLaunchService, "Hidden: %s", qUtf8Printable(bundleId));
        return;
    }
    // Stored before the highlight is looked for: the press counts even when there is no rectangle
    // to pulse, and the next one can still hide.
    m_state = {bundleId, now, true};
    if (auto frame = highlightFrame()) m_deps.pulse(*frame, pulseSeconds);
    qCInfo(lcAppLaunchService, "Pulsed (already focused): %s", qUtf8Printable(bundleId));
}

std::optional<QRect> AppLaunchService::highlightFrame() {
    if (auto frame = m_deps.focusedWindowFrame ? m_deps.focusedWindowFrame() : std::nullopt) return frame;
    // Without a readable window the highlight runs just inside the work area: 1920 x 1080 at 0,0
    // gives 1840 x 1000 at 40,40.
    if (auto screen = m_deps.mainScreenFrame ? m_deps.mainScreenFrame() : std::nullopt)
        return screen->adjusted(screenInset, screenInset, -screenInset, -screenInset);
    return std::nullopt;
}

// Launching and focusing share one procedure: the workspace starts the application when it has no window and
// otherwise the window manager brings its topmost window forward.
void AppLaunchService::open(const QString& bundleId, Purpose purpose) {
    auto workspace = m_deps.workspace();
    // Runs after launchOrFocus has found a workspace. An identifier without a location stops here,
    // before anything is started.
    if (!workspace->applicationLocation(bundleId)) {
        qCCritical(lcAppLaunchService, "No application found for bundle ID: %s", qUtf8Printable(bundleId));
        return;
    }
    const bool launching = purpose == Purpose::launch;
    auto result = launching ? workspace->openApplication(bundleId, {}) : workspace->activate(bundleId);
    if (!result) {
        qCCritical(lcAppLaunchService, launching ? "Failed to launch %s: %s" : "Failed to focus %s: %s",
                   qUtf8Printable(bundleId), qUtf8Printable(result.error().description()));
        return;
    }
    qCInfo(lcAppLaunchService, launching ? "Launched: %s" : "Focused: %s", qUtf8Printable(bundleId));
}

bool AppLaunchService::failed(const QUrl& url) {
    // The constant false lets openFolder and openWebsite report the failure and return their
    // result in one statement.
    if (m_deps.reportFailure) m_deps.reportFailure(OpenFailure::message(url));
    return false;
}

bool AppLaunchService::openFolder(const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    auto workspace = m_deps.workspace();
    if (!workspace) return failed(url);
    if (auto opened = workspace->open(url); !opened) {
        qCCritical(lcAppLaunchService).noquote() << "Failed to open folder" << path << opened.error().description();
        return failed(url);
    }
    qCInfo(lcAppLaunchService, "Opened folder: %s", qUtf8Printable(path));
    return true;
}

bool AppLaunchService::openWebsite(const QUrl& url) {
    auto workspace = m_deps.workspace();
    if (!workspace) return failed(url);
    const QString text = url.toString();
    const QString scheme = url.scheme().toLower();
    const std::optional<QString> browser = m_deps.defaultBrowser ? m_deps.defaultBrowser() : std::nullopt;
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // Only http and https addresses go to the configured browser. Other schemes, an empty setting
    // and a browser that cannot be located fall through to the default handler below.
    if (web && browser && !browser->isEmpty() && workspace->applicationLocation(*browser)) {
        if (auto opened = workspace->openApplication(*browser, {url}); opened) {
            qCInfo(lcAppLaunchService, "Opened website in configured browser (%s): %s", qUtf8Printable(*browser),
                   qUtf8Printable(text));
            return true;
        } else {
            // Logged but not yet reported to the user, because the default handler still gets its
            // turn; reportFailure is called only when that fails too.
            qCCritical(lcAppLaunchService, "Failed to open %s with %s: %s", qUtf8Printable(text),
                       qUtf8Printable(*browser), qUtf8Printable(opened.error().description()));
        }
    }
    // The desktop's default handler, also after the configured browser failed.
    if (auto opened = workspace->open(url); !opened) {
        qCCritical(lcAppLaunchService).noquote() << "Opening addresses failed:" << text << opened.error().description();
        return failed(url);
    }
    qCInfo(lcAppLaunchService, web ? "Opened website in system browser: %s" : "Opened URL: %s", qUtf8Printable(text));
    return true;
}
