/*
 * Carries out the file manager actions on top of the workspace and the window list. Actions that
 * need a selection or folder ask finderSelection or currentFinderFolder first; these show a
 * message and return nothing, and the action ends there. openTerminal and openEditor take a folder
 * directly, check the configured application and share openFolderInApp. The closing actions need
 * no selection and work on window numbers.
 */
#include "ApplicationLauncher/FinderActions.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFinderActions, "com.quorlin.ApplicationLauncher.FinderActions")

FinderActions& FinderActions::shared() {
    // The last entry leaves the display unset, which makes hud() use the shared one.
    static FinderActions actions({
        [] { return PlatformRegistry::shared().get<Workspace>(); },
        [] { return PlatformRegistry::shared().get<ApplicationWindows>(); },
        [] { return ConfigManager::shared().config().finder; },
        {},
    });
    return actions;
}

FinderActions::FinderActions(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

HaldenHUD& FinderActions::hud() const { return m_deps.hud ? *m_deps.hud : HaldenHUD::shared(); }

std::optional<WorkspaceApplication> FinderActions::frontmost() {
    auto workspace = m_deps.workspace();
    if (!workspace) return std::nullopt;
    // The first active entry wins; with no workspace or nothing active the result is empty, and
    // callers treat both alike.
    for (const WorkspaceApplication& app : workspace->runningApplications())
        if (app.isActive) return app;
    return std::nullopt;
}

// The file manager is whichever entry handles folders; compare desktop files, not names.
bool FinderActions::isFinderFrontmost() {
    auto app = frontmost();
    if (!app || app->bundleId.isEmpty()) return false;
    auto workspace = m_deps.workspace();
    const auto fileManager = workspace->applicationLocation(fileManagerId);
    // An identifier can be a role or a desktop id, so both are resolved to a location before they
    // are compared. The test of fileManager matters: without it two identifiers that resolve to
    // nothing would count as equal.
    return fileManager && workspace->applicationLocation(app->bundleId) == fileManager;
}

QStringList FinderActions::finderSelection() {
    hud().showError(selectionUnavailable);
    return {};
}

std::optional<QString> FinderActions::currentFinderFolder() {
    hud().showError(selectionUnavailable);
    return std::nullopt;
}

void FinderActions::copySelectedPaths() {
    if (finderSelection().isEmpty()) qCCritical(lcFinderActions, "No Finder selection or folder to copy");
}

void FinderActions::createSymlink() {
    if (finderSelection().isEmpty()) qCCritical(lcFinderActions, "No Finder selection for symlink");
}

void FinderActions::createSymlinkFromCopied() { (void)currentFinderFolder(); }

void FinderActions::openTerminalHere() {
    if (auto folder = currentFinderFolder()) openTerminal(*folder);
    else qCCritical(lcFinderActions, "Could not determine current Finder folder");
}

void FinderActions::openEditorHere() {
    if (auto folder = currentFinderFolder()) openEditor(*folder);
    else qCCritical(lcFinderActions, "Could not determine current Finder folder");
}

void FinderActions::openTerminal(const QString& directory) {
    // Read at each call, so a changed setting applies to the next press. A setting that is empty
    // and one whose application cannot be located get different messages, the first pointing to
    // the settings.
    const QString bundleId = m_deps.finderConfig().terminalBundleId;
    if (bundleId.isEmpty()) {
        hud().showError(QStringLiteral("No terminal app configured.\nSet one in Settings → Default Apps."));
        return;
    }
    auto workspace = m_deps.workspace();
    if (!workspace || !workspace->applicationLocation(bundleId)) {
        hud().showError(QStringLiteral("Configured terminal app is not installed."));
        return;
    }
    openFolderInApp(bundleId, directory, QStringLiteral("terminal"));
}

void FinderActions::openEditor(const QString& directory) {
    const QString bundleId = m_deps.finderConfig().editorBundleId;
    if (bundleId.isEmpty()) {
        hud().showError(QStringLiteral("No editor app configured.\nSet one in Settings → Default Apps."));
        return;
    }
    auto workspace = m_deps.workspace();
    // A missing workspace gets the same message as a missing application, as in openTerminal.
    if (!workspace || !workspace->applicationLocation(bundleId)) {
        hud().showError(QStringLiteral("Configured editor app is not installed."));
        return;
    }
    openFolderInApp(bundleId, directory, QStringLiteral("editor"));
}

void FinderActions::openFolderInApp(const QString& bundleId, const QString& directory, const QString& kind) {
    auto workspace = m_deps.workspace();
    if (!workspace->applicationLocation(bundleId)) {
        qCCritical(lcFinderActions, "No application found for bundle ID: %s", qUtf8Printable(bundleId));
        return;
    }
    // The word in kind serves the log lines only. A failure to start is logged and, unlike the
    // checks before it, not shown on the display.
    if (auto started = workspace->openApplicationInFolder(bundleId, directory); !started) {
        qCCritical(lcFinderActions, "Failed to launch %s: %s", qUtf8Printable(kind),
                   qUtf8Printable(started.error().description()));
        return;
    }
    qCInfo(lcFinderActions, "Opened %s %s at: %s", qUtf8Printable(kind), qUtf8Printable(bundleId),
           qUtf8Printable(directory));
}

void FinderActions::closeAllExceptFocused() {
    auto app = frontmost();
    auto windows = m_deps.windows();
    if (!app || !windows) return;
    // Applies to whichever application is in front, not just the file manager. With windows 11, 12
    // and 13 and the focus on 12, it asks 11 and 13 to close and counts 2.
    const std::optional<quint64> focused = windows->focusedClientWindow();
    qsizetype count = 0;
    for (quint64 window : m_deps.workspace()->windows(app->bundleId)) {
        if (focused && *focused == window) continue;
        (void)windows->close(window);
        ++count;
    }
    qCInfo(lcFinderActions, "Closed %lld window(s), kept focused window", qint64(count));
}

void FinderActions::closeAllFinderWindows() {
    auto workspace = m_deps.workspace();
    auto windows = m_deps.windows();
    if (!workspace || !windows) return;
    const auto fileManager = workspace->applicationLocation(fileManagerId);
    // Stops here because applications without a location would otherwise match a file manager
    // without one.
    if (!fileManager) return;
    for (const WorkspaceApplication& app : workspace->runningApplications()) {
        if (workspace->applicationLocation(app.bundleId) != fileManager) continue;
        // The list is taken before the first close, so the loop and the logged count do not depend
        // on windows disappearing meanwhile.
        const QList<quint64> list = workspace->windows(app.bundleId);
        for (quint64 window : list) (void)windows->close(window);
        qCInfo(lcFinderActions, "Closed %lld Finder window(s)", qint64(list.size()));
        // Windows are looked up by identifier, not by process, so one matching entry is enough and
        // a second process with the same identifier does not cause its windows to be closed twice.
        return;
    }
}
