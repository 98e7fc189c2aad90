#pragma once

#include "HaldenCore/Keyboard/KanataLayerListener.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/ModesConfig.h"
#include "Modes/ModeResolver.h"
#include "Modes/MouseProfileSwitcher.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

class WorkspaceEvents;
struct RunningApplication;

// The "modes" module: when another application comes to the front it switches kanata's layer and the mouse's
// onboard profile to what that application's mode asks for, and puts both back when the mode is left or the
// module is switched off, only where this module changed them and the user has not moved them since. Talks to
// kanata on the serial worker "com.quorlin.modes.keyboard"; follows kanata's layer through the layer listener.
// No shortcuts and no palette items. Main thread.
class ModesModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("modes");
    using DeviceProvider = MouseProfileSwitcher::DeviceProvider;

    struct Environment {
        std::shared_ptr<WorkspaceEvents> workspaceEvents; // applications coming to the front
        std::function<FrontmostApp()> frontmost;         // the application in front now, unfiltered
        std::function<quint16()> kanataPort;             // asked for every request: the installed service's, else 7878
        qint64 ownPid = 0;                               // this process's windows change nothing
        int deactivationTimeoutMs = 2000;
        MouseProfileSwitcher::Timing mouseTiming;
        static Environment standard();
    };

    explicit ModesModule(DeviceProvider deviceProvider, Environment environment = Environment::standard());
    ~ModesModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Modes"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override { return {}; }
    void handleShortcut(const QString&) override {}

    // The effective modes section (mouse profiles cleared while the mouse integration is off).
    void apply(const ModesConfig& config);
    // A mouse came or went: the wanted profile is written again.
    void mouseDevicesDidChange();

    bool isActive() const { return m_isActive; }
    const ModesConfig& config() const { return m_config; }
    const std::optional<QString>& currentLayer() const { return m_currentLayer; }
    const std::optional<QString>& savedLayer() const { return m_savedLayer; }
    const QStringList& pendingLayers() const { return m_pendingLayers; }
    bool isListening() const { return bool(m_listener); }
    // How often the mode and the mouse target were worked out again.
    int evaluations() const { return m_evaluations; }
    const MouseProfileSwitcher& mouse() const { return *m_mouse; }

private:
    void frontmostDidChange(const RunningApplication& app);
    void update(bool forceMouse);
    void updateListener();
    void layerDidChange(const std::optional<QString>& layer, bool confirmsRequest);
    void switchLayer(const QString& layer);
    void changeLayer(const QString& layer, qint64 request, const std::shared_ptr<WorkGroup>& group);

    Environment m_environment;
    ModesConfig m_config;
    bool m_isActive = false;
    std::unique_ptr<KanataLayerListener> m_listener;
    FrontmostApp m_frontmost;
    std::optional<QString> m_currentLayer;
    std::optional<AppMode> m_keyboardMode;
    std::optional<QString> m_savedLayer;
    QStringList m_pendingLayers;
    qint64 m_layerRequest = 0;
    int m_evaluations = 0;
    std::unique_ptr<MouseProfileSwitcher> m_mouse;
    QThreadPool m_keyboardQueue; // last: destroyed first, so its blocks end before the rest goes
};
