#pragma once

#include "Platform/WindowControl.h"
#include "Platform/Workspace.h"

#include <QElapsedTimer>
#include <QRect>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Launches, focuses, hides and highlights applications and opens folders and web sites. `launchOrFocus` is the
// toggle behind every application shortcut: a press launches or brings the application forward; a press on the
// application already in front pulses around its focused window; a further press within 1.5 s hides it.
// Failures are logged; when nothing opened an address or folder the user is told (`reportFailure`). Main thread only.
class AppLaunchService {
public:
    struct Dependencies {
        std::function<std::shared_ptr<Workspace>()> workspace;
        std::function<std::optional<QRect>()> focusedWindowFrame; // outer frame of the focused window, on the desk
        std::function<std::optional<QRect>()> mainScreenFrame;    // the main screen's work area
        std::function<void(QRect, double)> pulse;                  // the highlight, rectangle and seconds
        std::function<std::optional<QString>()> defaultBrowser;    // the configured browser's desktop id
        std::function<qint64()> nowMs;                             // a monotonic clock
        std::function<void(const QString&)> reportFailure;         // tells the user (the HUD)
    };

    static constexpr qint64 hideWindowMs = 1500;
    static constexpr double pulseSeconds = 0.45;
    static constexpr int screenInset = 40;

    // The process-wide service over the installed platform, the configuration and the pulse window.
    static AppLaunchService& shared();
    explicit AppLaunchService(Dependencies dependencies);

    // The outer frame (title bar included) of the focused application's focused window; none when any step
    // cannot be read.
    static std::optional<QRect> focusedWindowFrame(WindowControl& control);

    // The installed application the identifier stands for here; none when no application answers to it.
    std::optional<InstalledApplication> installedApplication(const QString& bundleId) const;
    // What a launcher key of the application says while no application answers to it (the key is not grabbed and
    // reaches the window in front): "Key not active. No web browser is installed." for the desktop's own choices,
    // "Key not active. <name> is not installed." otherwise; none while one answers.
    std::optional<QString> inactiveKeyNote(const QString& bundleId, const QString& displayName) const;
    void launchOrFocus(const QString& bundleId);
    // Whether an application took the folder or address.
    bool openFolder(const QString& path);
    bool openWebsite(const QUrl& url);

private:
    struct ActivationState {
        std::optional<QString> lastActivatedBundleId;
        std::optional<qint64> lastActivationTime;
        bool wasAlreadyFocused = false;
    };
    enum class Purpose { launch, focus };
    void open(const QString& bundleId, Purpose purpose);
    bool failed(const QUrl& url);
    std::optional<QRect> highlightFrame();

    Dependencies m_deps;
    ActivationState m_state;
};
