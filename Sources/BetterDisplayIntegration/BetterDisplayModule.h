#pragma once

#include "BetterDisplayIntegration/DisplayScheduler.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/BetterDisplayConfig.h"
#include "Platform/DisplayUtility.h"

#include <QObject>

#include <functional>

class BetterDisplayClient;
class HaldenHUD;

// Display control in the palette and the tray menu: one item per display profile that can change something
// here, the pause and resume of the profile schedule, and, with a display tool, its Night Light and Dark Mode
// toggles (the desktop's own are the system settings' toggles); nothing at all without display control. Owns
// the scheduler, which it feeds from the "betterDisplay" section its row hands in. Outcomes are told through the heads-up
// display. Main thread.
class BetterDisplayModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("betterDisplay");

    struct Dependencies {
        BetterDisplayClient* client = nullptr;               // the shared client when none
        DisplayScheduler::Clock now;                          // the wall clock when empty
        HaldenHUD* hud = nullptr;                             // the shared display when none
        static Dependencies standard() { return {}; }
    };

    explicit BetterDisplayModule(Dependencies dependencies = Dependencies::standard(), QObject* parent = nullptr);

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Display"); }
    void activate() override { reloadConfig(); }
    // Stops the scheduler and lets display control go of the monitors until the next reload.
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override;
    void handleShortcut(const QString& id) override;

    // The section the items, profiles and schedule come from; the next reload hands it to the scheduler.
    void apply(const BetterDisplayConfig& section) { m_config = section; }
    const BetterDisplayConfig& config() const { return m_config; }
    // Hands the section's profiles and entries to the scheduler and runs it while scheduling is on and there are
    // entries. The first reload after a deactivation looks for display control (monitors included) afresh.
    void reloadConfig();
    // Called when the items may have changed without a configuration change (display control was looked for).
    std::function<void()> onItemsChanged;
    bool isPaused() const { return m_scheduler.isPaused(); }
    // The display its outcomes are shown on; the tray's confirmations go there too.
    HaldenHUD& hud() const { return *m_hud; }
    bool isPausedIndefinitely() const { return m_scheduler.isPausedIndefinitely(); }
    std::optional<QDateTime> pausedUntil() const { return m_scheduler.pausedUntil(); }
    // Below 1 pauses until resumed. Shows nothing.
    void pauseAutomations(int minutes);
    void resumeAutomations() { m_scheduler.resume(); }

    DisplayScheduler& scheduler() { return m_scheduler; }
    BetterDisplayClient& client() const { return *m_client; }

    // Whether what was found can change any setting the profile holds; true while that is not known.
    static bool canChangeAny(const DisplayProfile& profile, const std::optional<DisplayUtility::Reach>& reach);
    // The subtitle of a profile item ("Brightness 60% · Temp 4500K · Night Light on · Dark").
    static QString profileSummary(const DisplayProfile& profile);
    // The subtitle of the resume item for a pause that ends at `until`, seen at `now`.
    static QString pauseSubtitle(const std::optional<QDateTime>& until, const QDateTime& now);
    // The message after a pause of `minutes` from the palette ("Paused for 45min", "Paused for 2h").
    static QString pauseMessage(int minutes);
    // The message when no display utility was found.
    static QString notAvailableMessage();

private:
    void applyProfile(const QString& profileId);
    void pauseFromAction(const QString& rest);
    void toggle(const QString& key, const QString& name);
    QDateTime now() const;

    BetterDisplayClient* m_client;
    HaldenHUD* m_hud;
    BetterDisplayConfig m_config;
    DisplayScheduler::Clock m_now;
    DisplayScheduler m_scheduler;
    bool m_lookedForDisplays = false;
};
