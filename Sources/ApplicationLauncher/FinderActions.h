#pragma once

#include "HaldenCore/Sections/FinderConfig.h"
#include "Platform/ApplicationCatalogue.h"
#include "Platform/Workspace.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The file manager actions: opening the configured terminal or editor in a folder and closing windows. This
// desktop's file manager cannot be asked for its selection or folder, so the actions that need them report that.
// Main thread only.
class HaldenHUD;

class FinderActions {
public:
    struct Dependencies {
        std::function<std::shared_ptr<Workspace>()> workspace;
        std::function<std::shared_ptr<ApplicationWindows>()> windows;
        std::function<FinderConfig()> finderConfig;
        // Whether the file manager's selection and folder can be read; this desktop has no way to (unset: no).
        std::function<bool()> canReadSelection;
        HaldenHUD* hud = nullptr; // what cannot be done; none: the shared display
    };
    static inline const QString fileManagerId = DesktopRoles::fileManager;
    static inline const QString selectionUnavailable =
        QStringLiteral("Reading the file manager's selection is not available on this system.");

    static FinderActions& shared();
    explicit FinderActions(Dependencies dependencies);

    bool isFinderFrontmost();
    bool canReadSelection() const { return m_deps.canReadSelection && m_deps.canReadSelection(); }
    // Empty and absent here; both report the missing facility.
    QStringList finderSelection();
    std::optional<QString> currentFinderFolder();

    void copySelectedPaths();
    void createSymlink();
    void createSymlinkFromCopied();
    void openTerminalHere();
    void openEditorHere();
    void openTerminal(const QString& directory);
    void openEditor(const QString& directory);
    void closeAllExceptFocused();
    void closeAllFinderWindows();

private:
    HaldenHUD& hud() const;
    void openFolderInApp(const QString& bundleId, const QString& directory, const QString& kind);
    std::optional<WorkspaceApplication> frontmost();

    Dependencies m_deps;
};
