#pragma once

#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/WindowManagementConfig.h"
#include "Platform/WindowControl.h"
#include "WindowManagement/ScreenGeometry.h"
#include "WindowManagement/SnapOverlayWindow.h"
#include "WindowManagement/WindowAction.h"
#include "WindowManagement/WindowHistoryManager.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class AccessibilityWindow;

// Snaps the focused window of any application to halves, quarters, thirds and two-thirds of its screen, centres
// it, fills the screen with it and restores its earlier frames; a repeated half goes on to the neighbouring
// screen, or flashes the window's edge when there is none. Also places the first window of a newly launched
// application beside the window the user just left (smart open). Main thread only.
class WindowManagementModule : public HaldenModuleBase {
public:
    static inline const QString moduleId = QStringLiteral("windowManagement");
    // Ctrl+Alt+Super: the desktops keep Super+arrows (tiling) and Ctrl+Alt+arrows (workspaces) for themselves.
    static constexpr ModifierSet defaultModifiers = ModifierSet::control | ModifierSet::option | ModifierSet::command;

    // What the module shows outside the window-control interfaces; tests replace it.
    struct Environment {
        std::function<void(SnapOverlayWindow::ScreenEdge, const QRectF&)> flashBoundary; // the edge flash
        static Environment standard();
    };

    explicit WindowManagementModule(Environment environment = Environment::standard());
    ~WindowManagementModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Window Management"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override;
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    // The "windowManagement" section, handed in at start and on each change; smart open follows it.
    void apply(const WindowManagementConfig& section) { m_config = section; }
    const WindowManagementConfig& config() const { return m_config; }

    void executeAction(WindowAction action);

    WindowHistoryManager& historyManager() { return m_historyManager; }

    static constexpr int maxSmartOpenAttempts = 12;
    static constexpr int smartOpenAttemptDelayMs = 200;

private:
    struct Continuation {
        ScreenGeometry::ScreenDirection direction;
        WindowAction targetAction;
        SnapOverlayWindow::ScreenEdge edge;
    };
    static std::optional<Continuation> continuation(WindowAction action);
    void performContinuation(AccessibilityWindow& window, const QRectF& currentFrame, const Continuation& continuation);

    // Smart open.
    struct SmartOpenPlacement {
        enum class Kind { leftHalfOnScreen, rightHalfOnScreen, closestHalfOnOtherScreen };
        Kind kind;
        int screenIndex; // the screen itself, or the one to move away from for closestHalfOnOtherScreen
    };
    bool smartOpenEnabled() const;
    static bool isOwnApplication(const RunningApplication& app);
    bool isPending(const RunningApplication& app) const;
    void handleAppDidDeactivate(const RunningApplication& app);
    void handleAppDidLaunch(const RunningApplication& app);
    void handleAppDidActivate(const RunningApplication& app);
    void scheduleSmartOpenAttempt();
    void applySmartOpenIfPossible();
    void clearPendingSmartOpen();
    std::optional<SmartOpenPlacement> placementOpposite(const QRectF& focusedFrame, int screenIndex) const;
    std::optional<QRectF> targetFrameForPendingPlacement(const QRectF& currentFrame) const;
    static bool isFullscreen(const QRectF& frame, int screenIndex);
    static std::optional<QRectF> usableFrameAX(int screenIndex);
    static std::optional<int> closestOtherScreenIndex(int from);
    static WindowAction halfClosestToSource(int sourceScreenIndex, int targetScreenIndex);

    Environment m_environment;
    WindowManagementConfig m_config;
    WindowHistoryManager m_historyManager;
    std::unique_ptr<QObject> m_observerContext; // set while the workspace is observed
    std::optional<SmartOpenPlacement> m_armedSmartOpenPlacement;
    std::optional<QString> m_pendingSmartOpenBundleId;
    std::optional<qint32> m_pendingSmartOpenPID;
    std::optional<SmartOpenPlacement> m_pendingSmartOpenPlacement;
    int m_smartOpenAttemptCount = 0;
    std::unique_ptr<QObject> m_lifetime; // the context of pending attempts, gone with the module
};
