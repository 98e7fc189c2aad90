#include "Modes/ModesModule.h"

#include "HaldenCore/Keyboard/KanataControlClient.h"
#include "HaldenCore/Keyboard/KanataService.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/ApplicationCatalogue.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/ProcessTable.h"
#include "Platform/Workspace.h"
#include "Platform/WorkspaceEvents.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcModes, "com.quorlin.app.Modes")

namespace {

quint16 installedKanataPort() {
    const auto definition = KanataService::installedDefinition();
    return definition ? definition->port : KanataService::port;
}

// The front application as the window system reports it, without the filters of the activation events.
FrontmostApp frontmostNow() {
    auto& registry = PlatformRegistry::shared();
    FrontmostApp front;
    const auto windows = registry.get<ActiveWindowInfo>();
    if (!windows) return front;
    const auto app = windows->frontmostApplication();
    if (const auto processes = registry.get<ProcessTable>(); processes && app && *app)
        front.executablePath = processes->executablePath(qint32((*app)->pid));
    // The desktop entry comes from the window's class, so a window of an unknown process still has one.
    const auto window = windows->activeWindow();
    const auto workspace = registry.get<Workspace>();
    if (window && *window && workspace)
        front.bundleId = workspace->applicationIdOf({(*window)->id, (*window)->applicationId, (*window)->classInstance, (*window)->className});
    return front;
}

// Runs on the main thread, after the module's own queued work.
template <class F> void onMain(F work) { QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection); }

} // namespace

ModesModule::Environment ModesModule::Environment::standard() {
    Environment e;
    e.workspaceEvents = PlatformRegistry::shared().get<WorkspaceEvents>();
    e.frontmost = frontmostNow;
    e.kanataPort = installedKanataPort;
    e.ownPid = QCoreApplication::applicationPid();
    return e;
}

ModesModule::ModesModule(DeviceProvider deviceProvider, Environment environment)
    : m_environment(std::move(environment)),
      m_mouse(std::make_unique<MouseProfileSwitcher>(std::move(deviceProvider), m_environment.mouseTiming)) {
    if (!m_environment.kanataPort) m_environment.kanataPort = installedKanataPort;
    m_keyboardQueue.setObjectName(QStringLiteral("com.quorlin.modes.keyboard"));
    m_keyboardQueue.setMaxThreadCount(1); // kanata conversations one at a time, in the order asked
}

ModesModule::~ModesModule() {
    m_listener.reset();
    if (m_environment.workspaceEvents) m_environment.workspaceEvents->stopObserving(this);
}

// --- activation -----------------------------------------------------------------------------------------------------

void ModesModule::activate() {
    if (m_isActive) return;
    m_isActive = true;
    if (m_environment.workspaceEvents) {
        QPointer<ModesModule> self = this;
        WorkspaceEvents::Handlers handlers;
        handlers.didActivate = [self](const RunningApplication& app) {
            if (self) self->frontmostDidChange(app);
        };
        (void)m_environment.workspaceEvents->observe(this, std::move(handlers));
    }
    m_frontmost = m_environment.frontmost ? m_environment.frontmost() : FrontmostApp{};
    updateListener();
    update(true);
}

void ModesModule::frontmostDidChange(const RunningApplication& app) {
    if (app.pid == m_environment.ownPid) return; // this application's own windows and panels
    if (!app.isRegular) return;                 // docks, panels, the desktop: the last application's mode stays
    if (!m_isActive) return;
    m_frontmost = {app.bundleId, app.executablePath};
    update(false);
}

void ModesModule::deactivate() {
    if (!m_isActive) return;
    m_isActive = false;
    if (m_environment.workspaceEvents) m_environment.workspaceEvents->stopObserving(this);
    auto group = std::make_shared<WorkGroup>();
    const auto modeLayer = m_keyboardMode ? ModeResolver::layerOf(*m_keyboardMode) : std::nullopt;
    if (m_currentLayer && m_savedLayer && modeLayer == m_currentLayer && *m_savedLayer != *m_currentLayer)
        changeLayer(*m_savedLayer, 0, group);
    const bool hadRequest = m_mouse->lastRequested().has_value();
    m_mouse->reset();
    if (hadRequest && m_config.defaultMouseProfile) m_mouse->restore(*m_config.defaultMouseProfile);
    m_mouse->finishWrites(group);
    updateListener();
    m_keyboardMode.reset();
    m_savedLayer.reset();
    if (!group->wait(m_environment.deactivationTimeoutMs))
        qCWarning(lcModes) << "Restoring the layer and mouse profile didn't finish in time";
}

void ModesModule::apply(const ModesConfig& config) {
    const std::optional<MouseProfileRef> oldDefault = m_config.defaultMouseProfile;
    const bool hadRequest = m_mouse->lastRequested().has_value();
    m_config = config;
    if (!m_isActive) return;
    update(false);
    if (!m_mouse->lastRequested() && hadRequest && oldDefault) m_mouse->restore(*oldDefault);
    updateListener();
}

void ModesModule::mouseDevicesDidChange() {
    if (m_isActive) update(true);
}

// --- evaluation -----------------------------------------------------------------------------------------------------

void ModesModule::update(bool forceMouse) {
    ++m_evaluations;
    const std::optional<AppMode> app = ModeResolver::appMode(m_config, m_frontmost);
    if (m_currentLayer && app != m_keyboardMode) {
        // The old mode's layer is given back only while kanata is still on it; a layer the user chose stands.
        const auto oldLayer = m_keyboardMode ? ModeResolver::layerOf(*m_keyboardMode) : std::nullopt;
        const std::optional<QString> restoreLayer = oldLayer && oldLayer == m_currentLayer ? m_savedLayer : std::nullopt;
        const std::optional<QString> wanted = app ? ModeResolver::layerOf(*app) : std::nullopt;
        std::optional<QString> target;
        std::optional<QString> saved;
        if (wanted) {
            if (*wanted != *m_currentLayer) {
                target = wanted;
                saved = restoreLayer ? restoreLayer : m_currentLayer;
            } else {
                saved = restoreLayer;
            }
        } else if (restoreLayer && *restoreLayer != *m_currentLayer) {
            target = restoreLayer;
        }
        m_keyboardMode = app;
        m_savedLayer = saved;
        if (target) switchLayer(*target);
    }
    m_mouse->request(ModeResolver::mouseTarget(m_config, app, m_currentLayer), forceMouse);
}

void ModesModule::updateListener() {
    const bool needed = m_isActive && std::any_of(m_config.modes.begin(), m_config.modes.end(), [](const AppMode& m) {
                            return ModeResolver::layerOf(m).has_value();
                        });
    if (needed && !m_listener) {
        QPointer<ModesModule> self = this;
        m_listener = std::make_unique<KanataLayerListener>(
            [self](const std::optional<QString>& layer) {
                onMain([self, layer] {
                    if (self) self->layerDidChange(layer, true);
                });
            },
            m_environment.kanataPort);
        m_listener->start();
    } else if (!needed && m_listener) {
        m_listener->stop();
        m_listener.reset();
        m_currentLayer.reset();
        m_pendingLayers.clear();
    }
}

void ModesModule::layerDidChange(const std::optional<QString>& layer, bool confirmsRequest) {
    if (!m_isActive) return;
    if (confirmsRequest && layer) {
        const qsizetype at = m_pendingLayers.indexOf(*layer);
        if (at >= 0) {
            m_pendingLayers.remove(0, at + 1); // the echo of one of our own switches
            return;
        }
    }
    m_pendingLayers.clear();
    if (layer == m_currentLayer) return;
    const std::optional<QString> old = std::exchange(m_currentLayer, layer);
    // kanata has just (re)connected: the mode in force gets its layer back once.
    if (!old && layer && m_keyboardMode) {
        const auto modeLayer = ModeResolver::layerOf(*m_keyboardMode);
        if (modeLayer && *modeLayer != *layer && m_keyboardMode == ModeResolver::appMode(m_config, m_frontmost))
            switchLayer(*modeLayer);
    }
    update(false);
}

// --- kanata ---------------------------------------------------------------------------------------------------------

void ModesModule::switchLayer(const QString& layer) {
    m_currentLayer = layer; // optimistic, until the listener says otherwise
    m_pendingLayers.append(layer);
    ++m_layerRequest;
    changeLayer(layer, m_layerRequest, nullptr);
}

void ModesModule::changeLayer(const QString& layer, qint64 request, const std::shared_ptr<WorkGroup>& group) {
    if (group) group->enter();
    QPointer<ModesModule> self = this;
    m_keyboardQueue.start([self, layer, request, group, port = m_environment.kanataPort] {
        const quint16 p = port();
        auto failed = [&](const KanataReloadError& e) {
            qCWarning(lcModes).noquote() << QStringLiteral("Couldn't switch Kanata to layer %1: %2").arg(layer, e.description());
        };
        if (const auto changed = KanataControlClient::changeLayer(layer, p); !changed) {
            failed(changed.error());
        } else {
            qCInfo(lcModes).noquote() << QStringLiteral("Switched Kanata to layer %1").arg(layer);
            const auto current = KanataControlClient::currentLayerName(p);
            if (!current) {
                failed(current.error());
            } else if (*current != layer) {
                qCWarning(lcModes).noquote() << QStringLiteral("Kanata stayed on layer %1 instead of %2").arg(*current, layer);
                onMain([self, reported = *current, request] {
                    if (self && self->m_layerRequest == request) self->layerDidChange(reported, false);
                });
            }
        }
        if (group) group->leave();
    });
}
